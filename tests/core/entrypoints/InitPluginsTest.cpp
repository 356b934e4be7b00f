//===- tests/core/entrypoints/InitPluginsTest.cpp - Start-up loads real plug-ins ===//
//
// Host-like: links the shared core and starts it with folders holding real
// plug-ins (linked against the shared core) that record every registration.
//
//===----------------------------------------------------------------------===//
#include "util/StringConversion.h"
#include "vrd/Init.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

class InitPlugins : public ::testing::Test {
protected:
  void SetUp() override {
    char path[] = "/tmp/vrd-plugin-log-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    mLog = path;
    setenv("VRD_TEST_PLUGIN_LOG", mLog.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("VRD_TEST_PLUGIN_LOG");
    std::remove(mLog.c_str());
  }

  std::vector<std::string> registrations() const {
    std::ifstream in(mLog);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
      lines.push_back(line);
    return lines;
  }

  static const vrd::Object* start(const std::vector<std::wstring>& folders) {
    std::vector<const wchar_t*> paths;
    for (const auto& f : folders)
      paths.push_back(f.c_str());
    vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
    const vrd::Object* handle = vrd::init(paths.data(), paths.size(), vrd::LOG_FATAL, &status);
    EXPECT_EQ(vrd::STATUS_OK, status);
    return handle;
  }

  const std::wstring mFolderA = util::toUTF16FromOSNarrow(VRD_TEST_PLUGIN_FOLDER_A);
  const std::wstring mFolderB = util::toUTF16FromOSNarrow(VRD_TEST_PLUGIN_FOLDER_B);
  std::string mLog;
};

// Test that a start after a full shut-down loads and registers the plug-in again.
TEST_F(InitPlugins, RestartRegistersThePluginAgain) {
  const vrd::Object* handle = start({mFolderA});
  ASSERT_NE(nullptr, handle);
  EXPECT_EQ(std::vector<std::string>{"a"}, registrations());
  handle->destroy();
  handle = start({mFolderA});
  ASSERT_NE(nullptr, handle);
  EXPECT_EQ((std::vector<std::string>{"a", "a"}), registrations());
  handle->destroy();
}

// Test that a second start while running loads only what the new folder holds,
// and that a folder already loaded registers nothing twice.
TEST_F(InitPlugins, SecondStartLoadsOnlyNewPlugins) {
  const vrd::Object* first = start({mFolderA});
  ASSERT_NE(nullptr, first);
  const vrd::Object* second = start({mFolderB});
  ASSERT_NE(nullptr, second);
  EXPECT_EQ((std::vector<std::string>{"a", "b"}), registrations());
  const vrd::Object* third = start({mFolderA, mFolderB});
  ASSERT_NE(nullptr, third);
  EXPECT_EQ((std::vector<std::string>{"a", "b"}), registrations());
  third->destroy();
  second->destroy();
  first->destroy();
}

} // namespace
