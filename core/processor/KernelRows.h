//===- core/processor/KernelRows.h - Builtin rows over the value kernels --===//
#ifndef VRD_CORE_PROCESSOR_KERNELROWS_H
#define VRD_CORE_PROCESSOR_KERNELROWS_H

#include "core/processor/BuiltinDispatch.h"

#include <array>

/// Puts the handlers of the value kernels into \p rows (once, when the table
/// is made).
void installKernelRows(std::array<BuiltinHandler, kBuiltinCount>& rows);

#endif // VRD_CORE_PROCESSOR_KERNELROWS_H
