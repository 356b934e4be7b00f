//===- tests/codecs/common/RecordingExtensionManager.h - A manager that records factories ===//
#ifndef VRD_TESTS_CODECS_COMMON_RECORDINGEXTENSIONMANAGER_H
#define VRD_TESTS_CODECS_COMMON_RECORDINGEXTENSIONMANAGER_H

#include "support/UnusedExtensionManager.h"

#include "vrdx/ExtensionFactory.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace vrdtest {

// Records every factory handed to it, owns each distinct one as the real
// manager does, and can fail the n-th call.
class RecordingExtensionManager : public UnusedExtensionManager {
public:
  ~RecordingExtensionManager() override {
    for (vrdx::ExtensionFactory* factory : mOwned)
      delete factory;
  }
  void addFactory(vrdx::ExtensionFactory* factory) override {
    const size_t call = mCalls++;
    if (mFailAt == call && mFailure)
      mFailure();
    mAdded.push_back(factory);
    if (std::find(mOwned.begin(), mOwned.end(), factory) == mOwned.end())
      mOwned.push_back(factory);
  }

  size_t mCalls = 0;
  size_t mFailAt = static_cast<size_t>(-1);
  std::function<void()> mFailure;
  std::vector<vrdx::ExtensionFactory*> mAdded;
  std::vector<vrdx::ExtensionFactory*> mOwned;
};

} // namespace vrdtest

#endif // VRD_TESTS_CODECS_COMMON_RECORDINGEXTENSIONMANAGER_H
