//===- core/entrypoints/BuiltinFactories.h - The core's own factories -----===//
#ifndef VRD_CORE_ENTRYPOINTS_BUILTINFACTORIES_H
#define VRD_CORE_ENTRYPOINTS_BUILTINFACTORIES_H

namespace vrdx {

class ExtensionManager;

/// Registers the factories of the extensions built into the core with
/// \p manager, in their fixed order. The start-up hands it to the manager it
/// makes, which calls it at its first init.
void registerBuiltinFactories(ExtensionManager& manager);

} // namespace vrdx

#endif // VRD_CORE_ENTRYPOINTS_BUILTINFACTORIES_H
