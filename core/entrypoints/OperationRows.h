//===- core/entrypoints/OperationRows.h - Start-up list of builtin rows ---===//
#ifndef VRD_CORE_ENTRYPOINTS_OPERATIONROWS_H
#define VRD_CORE_ENTRYPOINTS_OPERATIONROWS_H

namespace vrd {

/// Installs, once per process, the builtin rows of every operation
/// component above the processor. vrd::init calls it before any rule runs.
void installOperationRows();

} // namespace vrd

#endif // VRD_CORE_ENTRYPOINTS_OPERATIONROWS_H
