//===- tests/adaptors/AdaptorsLoadingTest.cpp - The plug-in loaded by start-up ===//
//
// Host-like: the shared core started on the plug-in folder loads the built
// adaptors plug-in, lists its factories, and does so again after a restart.
//
//===----------------------------------------------------------------------===//
#include "util/StringConversion.h"
#include "vrd/Init.h"
#include "vrd/Log.h"
#include "vrd/LogHandler.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace {

class RecordingHandler : public vrd::LogHandler {
public:
  void handleLogEvent(const wchar_t* msg, vrd::LogLevel) override {
    std::lock_guard<std::mutex> lock(mMutex);
    mLines.emplace_back(msg);
  }
  const vrd::LogLevel* getLevels(size_t* count) override {
    *count = vrd::LogHandler::ALL_COUNT;
    return vrd::LogHandler::ALL;
  }
  void getFormat(bool* dateTime, bool* level) override {
    *dateTime = false;
    *level = false;
  }
  std::vector<std::wstring> adaptorLines() {
    std::lock_guard<std::mutex> lock(mMutex);
    std::vector<std::wstring> found;
    for (const auto& line : mLines)
      if (line.find(L"com.ostrell.vrd.adaptors.") != std::wstring::npos)
        found.push_back(line);
    mLines.clear();
    return found;
  }

private:
  std::mutex mMutex;
  std::vector<std::wstring> mLines;
};

// Test that start-up loads the plug-in and lists its five factories with
// their merits, and that a start after a full shut-down lists them again.
TEST(AdaptorsLoading, StartUpListsTheFactoriesEveryTime) {
  RecordingHandler handler;
  ASSERT_EQ(vrd::STATUS_OK, vrd::addLogHandler(&handler));
  const std::wstring folder = util::toUTF16FromOSNarrow(VRD_PLUGIN_DIR);
  const wchar_t* paths[] = {folder.c_str()};
  for (int round = 0; round < 2; ++round) {
    vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
    const vrd::Object* handle = vrd::init(paths, 1, vrd::LOG_INFO, &status);
    ASSERT_NE(nullptr, handle) << round;
    EXPECT_EQ(vrd::STATUS_OK, status);
    const std::vector<std::wstring> lines = handler.adaptorLines();
    ASSERT_EQ(5u, lines.size()) << round;
    size_t sevenZip = 0;
    for (const auto& line : lines)
      if (line.find(L"SevenZip") != std::wstring::npos) {
        ++sevenZip;
        EXPECT_NE(std::wstring::npos, line.find(L"(2.0)")) << std::string(line.begin(), line.end());
      } else {
        EXPECT_NE(std::wstring::npos, line.find(L"(1.0)")) << std::string(line.begin(), line.end());
      }
    EXPECT_EQ(2u, sevenZip);
    handle->destroy();
  }
  EXPECT_EQ(vrd::STATUS_OK, vrd::removeLogHandler(&handler));
}

} // namespace
