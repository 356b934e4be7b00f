//===- core/extensions/BuiltinFactories.h - The core's own factories ------===//
#ifndef VRD_CORE_EXTENSIONS_BUILTINFACTORIES_H
#define VRD_CORE_EXTENSIONS_BUILTINFACTORIES_H

namespace vrdx {

class ExtensionManager;

/// Registers the factories of the extensions built into the core with
/// \p manager, in their fixed order. Called once by the manager's first init.
void registerBuiltinFactories(ExtensionManager& manager);

} // namespace vrdx

#endif // VRD_CORE_EXTENSIONS_BUILTINFACTORIES_H
