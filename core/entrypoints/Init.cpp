//===- core/entrypoints/Init.cpp - Start-up, library handles, shut-down ---===//
#include "vrd/Init.h"

#include "core/entrypoints/OperationRows.h"
#include "core/entrypoints/Runtime.h"
#include "core/errorframe/ErrorFrame.h"
#include "core/extensions/ExtensionManagerImpl.h"
#include "core/hostobjects/StringBuffer.h"
#include "core/logging/LogCore.h"
#include "core/materials/PlenwickShader.h"
#include "core/resolvemap/NestedResolveMaps.h"
#include "util/predicates/PredicateConstants.h"
#include "util/threads/ThreadedExecutorPool.h"

#include "vrd/Version.h"
#include "vrdx/ExtensionManager.h"
#include "vrdx/LogFwd.h"

#include <cstdint>
#include <mutex>
#include <utility>

namespace vrd {

namespace {

constexpr int32_t kNeverStarted = 0;
constexpr int32_t kUp = 1;
constexpr int32_t kShutDown = 2;

/// Whether the runtime is up: 0 never started in this process, 1 up, 2 shut
/// down.
class VRDInitMonitor {
public:
  virtual ~VRDInitMonitor() = default;

  int32_t getState() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mState;
  }
  void setState(int32_t state) {
    std::lock_guard<std::mutex> lock(mMutex);
    mState = state;
  }

private:
  mutable std::mutex mMutex;
  int32_t mState = kNeverStarted;
};

/// Lock order: mInitMutex before the monitor's mutex. The pool and the
/// manager are written only under mInitMutex.
struct RuntimeState {
  std::mutex mInitMutex;
  uint64_t mInitCount = 0;
  VRDInitMonitor mMonitor;
  // Plain pointers: deleting them at unload would join worker threads and
  // call into plug-ins from a static destructor.
  util::ThreadedExecutorPool* mPool = nullptr;
  vrdx::ExtensionManager* mManager = nullptr;
  std::function<std::unique_ptr<vrdx::ExtensionManager>()> mManagerMaker;
  std::function<void()> mStartUpHook;
};

RuntimeState& runtimeState() {
  // Never destroyed, for the same reason.
  static RuntimeState* state = new RuntimeState();
  return *state;
}

/// What vrd::init answers; destroying the last one shuts the runtime down.
class LibraryHandle final : public Object {
public:
  char* toXML(char* result, size_t* resultSize, Status* stat) const override;

protected:
  ~LibraryHandle() override;
};

} // namespace

static void logBanner() {
  const Version* version = getVersion();
  vrdx::LogFwd<1, LOG_INFO, vrdx::LogFormatter>("%s") % version->productName;
  vrdx::LogFwd<1, LOG_INFO, vrdx::LogFormatter>(
      "Version: %d.%d.%d | Build Date: %s | Build Config: %s %s | OS: %s | ARCH: %s") %
      version->versionMajor % version->versionMinor % version->buildNumber % version->buildTimestamp %
      version->buildConfiguration % version->buildToolchain % version->buildSystem % version->buildArchitecture;
}

static void startUp(RuntimeState& state, const wchar_t* const* pluginPaths, size_t pluginPathCount) {
  // A start that failed earlier may have left a pool and a manager behind.
  auto* pool = new util::ThreadedExecutorPool();
  delete std::exchange(state.mPool, pool);

  logBanner();

  std::unique_ptr<vrdx::ExtensionManager> manager =
      state.mManagerMaker ? state.mManagerMaker() : makeExtensionManager();
  vrdx::ExtensionManager::setInstance(manager.get());
  delete std::exchange(state.mManager, manager.release());

  installNestedResolveMapServices(
      [](const std::wstring& extension) {
        const auto* manager = dynamic_cast<const vrdx::ExtensionManagerImpl*>(getExtensionManager());
        return manager != nullptr && manager->isEmbeddedResourceExtension(extension);
      },
      [](const std::wstring& value, Status* stat) { return createResolveMap(value.c_str(), nullptr, stat); });

  if (state.mStartUpHook)
    state.mStartUpHook();
  state.mManager->init(pluginPaths, pluginPathCount);

  // After a shut-down the shader of the first start is still there.
  if (state.mMonitor.getState() < kUp)
    definePlenwickShader();
  util::predicates::computePredicateConstants();
  installOperationRows();
  state.mMonitor.setState(kUp);
}

const Object* init(const wchar_t* const* pluginPaths, size_t pluginPathCount, LogLevel level, Status* stat) {
  try {
    RuntimeState& state = runtimeState();
    std::lock_guard<std::mutex> lock(state.mInitMutex);
    LogImpl::setLogLevel(level);
    if (state.mInitCount == 0)
      startUp(state, pluginPaths, pluginPathCount);
    else
      state.mManager->init(pluginPaths, pluginPathCount);
    // Made before counting, so that a failure cannot leave a count without
    // its handle.
    const LibraryHandle* handle = new LibraryHandle();
    ++state.mInitCount;
    if (stat != nullptr)
      *stat = STATUS_OK;
    return handle;
  } catch (...) {
    statusFromCurrentException("vrd::init", stat);
    return nullptr;
  }
}

char* LibraryHandle::toXML(char* result, size_t* resultSize, Status* stat) const {
  try {
    return copyToStringBuffer("<LibraryHandle />", result, resultSize, stat);
  } catch (...) {
    statusFromCurrentException("`anonymous-namespace'::LibraryHandle::toXML", stat);
    return result;
  }
}

LibraryHandle::~LibraryHandle() {
  RuntimeState& state = runtimeState();
  std::lock_guard<std::mutex> lock(state.mInitMutex);
  if (--state.mInitCount == 0) {
    installNestedResolveMapServices(nullptr, nullptr);
    delete std::exchange(state.mPool, nullptr);
    delete std::exchange(state.mManager, nullptr);
    vrdx::ExtensionManager::setInstance(nullptr);
    state.mMonitor.setState(kShutDown);
  }
}

bool isInitialized() {
  return runtimeState().mMonitor.getState() == kUp;
}

util::ThreadedExecutorPool* getExecutorPool() {
  return runtimeState().mPool;
}

vrdx::ExtensionManager* getExtensionManager() {
  return runtimeState().mManager;
}

void setExtensionManagerMakerForTesting(std::function<std::unique_ptr<vrdx::ExtensionManager>()> maker) {
  RuntimeState& state = runtimeState();
  std::lock_guard<std::mutex> lock(state.mInitMutex);
  state.mManagerMaker = std::move(maker);
}

void setStartUpHookForTesting(std::function<void()> hook) {
  RuntimeState& state = runtimeState();
  std::lock_guard<std::mutex> lock(state.mInitMutex);
  state.mStartUpHook = std::move(hook);
}

} // namespace vrd
