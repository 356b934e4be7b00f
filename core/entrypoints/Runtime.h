//===- core/entrypoints/Runtime.h - Whether the runtime is up, and its parts ===//
//
// vrd::init starts the runtime and the last library handle stops it. Entry
// points test isInitialized() once, at their start, and then use the pool
// and the manager without a lock: the host keeps a handle alive meanwhile.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_ENTRYPOINTS_RUNTIME_H
#define VRD_CORE_ENTRYPOINTS_RUNTIME_H

#include <functional>
#include <memory>

namespace util {
class ThreadedExecutorPool;
}

namespace vrdx {
class ExtensionManager;
}

namespace vrd {

/// Whether the runtime is up (started and not shut down).
bool isInitialized();

/// The executor pool of the running runtime; null while it is down.
util::ThreadedExecutorPool* getExecutorPool();

/// The extension manager of the running runtime; null while it is down.
vrdx::ExtensionManager* getExtensionManager();

/// Makes the extension manager of a start-up.
std::unique_ptr<vrdx::ExtensionManager> makeExtensionManager();

/// Test seams. The manager maker replaces makeExtensionManager() at the next
/// start-up (an empty function restores it); the start-up hook runs inside a
/// start-up, just before the manager loads the plug-ins (empty: none).
void setExtensionManagerMakerForTesting(std::function<std::unique_ptr<vrdx::ExtensionManager>()> maker);
void setStartUpHookForTesting(std::function<void()> hook);

} // namespace vrd

#endif // VRD_CORE_ENTRYPOINTS_RUNTIME_H
