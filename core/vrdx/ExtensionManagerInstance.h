//===- core/vrdx/ExtensionManagerInstance.h - Withdrawing the manager -----===//
#ifndef VRD_CORE_VRDX_EXTENSIONMANAGERINSTANCE_H
#define VRD_CORE_VRDX_EXTENSIONMANAGERINSTANCE_H

namespace vrdx {

class ExtensionManager;

/// Clears the published manager when it is \p manager; a manager published
/// in its place stays.
void withdrawExtensionManagerInstance(const ExtensionManager* manager);

} // namespace vrdx

#endif // VRD_CORE_VRDX_EXTENSIONMANAGERINSTANCE_H
