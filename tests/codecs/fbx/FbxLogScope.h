//===- tests/codecs/fbx/FbxLogScope.h - A recording handler for a scope ----===//
#ifndef VRD_TESTS_CODECS_FBX_FBXLOGSCOPE_H
#define VRD_TESTS_CODECS_FBX_FBXLOGSCOPE_H

#include "core/logging/RecordingLogHandler.h"

#include "vrd/Log.h"

namespace fbxtest {

/// Registers the handler with every level let through, and restores the
/// level afterwards. Before the first setLogLevel the process has no global
/// filter (getLogLevel answers 1000); setting 1000 back would filter out
/// everything for later tests, so that case restores the open trace level.
class LogScope {
public:
  explicit LogScope(vrdtest::RecordingLogHandler& handler) : mHandler(handler), mSaved(vrd::getLogLevel()) {
    vrd::setLogLevel(vrd::LOG_TRACE);
    mAdded = vrd::addLogHandler(&mHandler) == vrd::STATUS_OK;
  }
  ~LogScope() {
    if (mAdded)
      (void)vrd::removeLogHandler(&mHandler);
    vrd::setLogLevel(static_cast<int>(mSaved) == 1000 ? vrd::LOG_TRACE : mSaved);
  }
  LogScope(const LogScope&) = delete;
  LogScope& operator=(const LogScope&) = delete;

private:
  vrdtest::RecordingLogHandler& mHandler;
  vrd::LogLevel mSaved;
  bool mAdded = false;
};

} // namespace fbxtest

#endif
