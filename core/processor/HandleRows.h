//===- core/processor/HandleRows.h - Builtin rows of handles and setters --===//
#ifndef VRD_CORE_PROCESSOR_HANDLEROWS_H
#define VRD_CORE_PROCESSOR_HANDLEROWS_H

#include "core/processor/BuiltinDispatch.h"

#include <array>

/// Puts the handlers of the attribute handles, peeks, style selectors, array
/// setters and the propagation of user-set attributes into \p rows (once,
/// when the table is made).
void installHandleRows(std::array<BuiltinHandler, kBuiltinCount>& rows);

#endif // VRD_CORE_PROCESSOR_HANDLEROWS_H
