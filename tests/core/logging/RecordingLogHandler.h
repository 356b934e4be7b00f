//===- tests/core/logging/RecordingLogHandler.h - A host handler for tests ===//
#ifndef VRD_TESTS_CORE_LOGGING_RECORDINGLOGHANDLER_H
#define VRD_TESTS_CORE_LOGGING_RECORDINGLOGHANDLER_H

#include "vrd/Log.h"
#include "vrd/LogHandler.h"

#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace vrdtest {

/// A host log handler that keeps every record it receives.
class RecordingLogHandler : public vrd::LogHandler {
public:
  struct Record {
    std::wstring text;
    vrd::LogLevel level;
  };

  explicit RecordingLogHandler(std::vector<vrd::LogLevel> levels = {vrd::LogHandler::ALL,
                                                                    vrd::LogHandler::ALL + vrd::LogHandler::ALL_COUNT},
                               bool dateTime = false, bool level = false)
      : mLevels(std::move(levels)), mDateTime(dateTime), mLevel(level) {}

  void handleLogEvent(const wchar_t* msg, vrd::LogLevel level) override {
    std::lock_guard<std::mutex> lock(mMutex);
    mRecords.push_back({msg, level});
  }
  const vrd::LogLevel* getLevels(size_t* count) override {
    *count = mLevels.size();
    return mLevels.data();
  }
  void getFormat(bool* dateTime, bool* level) override {
    *dateTime = mDateTime;
    *level = mLevel;
  }

  std::vector<Record> records() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mRecords;
  }
  std::vector<std::wstring> texts() const {
    std::vector<std::wstring> result;
    for (const Record& r : records())
      result.push_back(r.text);
    return result;
  }
  /// The texts that begin with \p prefix, in arrival order.
  std::vector<std::wstring> textsStartingWith(const std::wstring& prefix) const {
    std::vector<std::wstring> result;
    for (const Record& r : records())
      if (r.text.rfind(prefix, 0) == 0)
        result.push_back(r.text);
    return result;
  }
  void clear() {
    std::lock_guard<std::mutex> lock(mMutex);
    mRecords.clear();
  }

  /// The level array handed out by getLevels (tests change it afterwards).
  std::vector<vrd::LogLevel> mLevels;

private:
  bool mDateTime;
  bool mLevel;
  mutable std::mutex mMutex;
  std::vector<Record> mRecords;
};

/// Registers a handler for the scope and sets the global level; restores the
/// previous level and removes the handler at the end.
class ScopedLogHandler {
public:
  ScopedLogHandler(vrd::LogHandler& handler, vrd::LogLevel globalLevel = vrd::LOG_TRACE)
      : mHandler(handler), mSavedLevel(vrd::getLogLevel()) {
    vrd::setLogLevel(globalLevel);
    mAdded = vrd::addLogHandler(&mHandler) == vrd::STATUS_OK;
  }
  ~ScopedLogHandler() {
    if (mAdded)
      (void)vrd::removeLogHandler(&mHandler);
    vrd::setLogLevel(mSavedLevel);
  }
  ScopedLogHandler(const ScopedLogHandler&) = delete;
  ScopedLogHandler& operator=(const ScopedLogHandler&) = delete;

private:
  vrd::LogHandler& mHandler;
  vrd::LogLevel mSavedLevel;
  bool mAdded = false;
};

} // namespace vrdtest

#endif // VRD_TESTS_CORE_LOGGING_RECORDINGLOGHANDLER_H
