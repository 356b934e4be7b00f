//===- tests/adaptors/AdaptorsLoadingTest.cpp - The plug-in loaded by start-up ===//
//
// Host-like: the shared core started on the plug-in folder loads the built
// adaptors plug-in, lists its factories, and does so again after a restart.
//
//===----------------------------------------------------------------------===//
#include "core/logging/RecordingLogHandler.h"
#include "util/StringConversion.h"
#include "vrd/Init.h"
#include "vrd/Log.h"
#include "vrd/LogHandler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The factory lines of the start-up listing, taken out of the recorded lines.
std::vector<std::wstring> adaptorLines(vrdtest::RecordingLogHandler& handler) {
  std::vector<std::wstring> found;
  for (const auto& line : handler.texts())
    if (line.find(L"com.ostrell.vrd.adaptors.") != std::wstring::npos)
      found.push_back(line);
  handler.clear();
  return found;
}

// Test that start-up loads the plug-in and lists its five factories with
// their merits, and that a start after a full shut-down lists them again.
TEST(AdaptorsLoading, StartUpListsTheFactoriesEveryTime) {
  vrdtest::RecordingLogHandler handler;
  ASSERT_EQ(vrd::STATUS_OK, vrd::addLogHandler(&handler));
  const std::wstring folder = util::toUTF16FromOSNarrow(VRD_PLUGIN_DIR);
  const wchar_t* paths[] = {folder.c_str()};
  for (int round = 0; round < 2; ++round) {
    vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
    const vrd::Object* handle = vrd::init(paths, 1, vrd::LOG_INFO, &status);
    ASSERT_NE(nullptr, handle) << round;
    EXPECT_EQ(vrd::STATUS_OK, status);
    const std::vector<std::wstring> lines = adaptorLines(handler);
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
