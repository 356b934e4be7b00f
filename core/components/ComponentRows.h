//===- core/components/ComponentRows.h - Builtin rows of components ------===//
#ifndef VRD_CORE_COMPONENTS_COMPONENTROWS_H
#define VRD_CORE_COMPONENTS_COMPONENTROWS_H

namespace components {

/// Binds the component operations' rows to the builtin dispatch. Meant for
/// start-up, before any rule runs; calling it again installs the same.
void installComponentRows();

} // namespace components

#endif // VRD_CORE_COMPONENTS_COMPONENTROWS_H
