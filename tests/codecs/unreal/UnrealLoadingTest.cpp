//===- tests/codecs/unreal/UnrealLoadingTest.cpp - The built plug-in ------===//
//
// The plug-in as the core's start-up loads it from a folder of its own, start
// after start.
//
//===----------------------------------------------------------------------===//
#include "codecs/unreal/ThreadCount.h"
#include "support/BuildTree.h"
#include "support/PluginVersions.h"
#include "support/TestFiles.h"

#include "util/StringConversion.h"

#include "vrd/EncoderInfo.h"
#include "vrd/Init.h"
#include "vrdx/VRDUtils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

// Test that every start describes the encoder and starts the plug-in's
// worker, and that every shut-down stops it again.
TEST(UnrealLoading, EveryStartGetsAFreshFactory) {
  const vrdtest::TempFolder folder;
  const std::filesystem::path plugin = std::filesystem::path(vrdtest::pluginFolder()) / "com.ostrell.vrd.unreal.so";
  std::filesystem::copy_file(plugin, folder.path() / plugin.filename());
  const std::wstring dir = util::toUTF16FromOSNarrow(folder.path().string());
  const wchar_t* paths[] = {dir.c_str()};
  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start);
    const std::size_t before = vrdtest::threadCount();
    {
      vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
      const vrdx::VRDUtils::ObjectPtr<const vrd::Object> handle(vrd::init(paths, 1, vrd::LOG_WARNING, &status));
      ASSERT_EQ(vrd::STATUS_OK, status);
      EXPECT_LT(before, vrdtest::threadCount());
      const vrdx::VRDUtils::ObjectPtr<const vrd::EncoderInfo> info(
          vrd::createEncoderInfo(L"com.ostrell.vrd.unreal.encoder", &status));
      ASSERT_EQ(vrd::STATUS_OK, status);
      EXPECT_STREQ(L"com.ostrell.vrd.unreal.encoder", info->getID());
      EXPECT_STREQ(L"Unreal Engine", info->getName());
      EXPECT_STREQ(L".udatasmith;", info->getExtensions());
    }
    EXPECT_EQ(before, vrdtest::threadCount());
  }
}

// Test that both version functions of the built file answer 3.
TEST(UnrealLoading, VersionFunctionsAnswerThree) {
  vrdtest::expectVersionFunctionsAnswerThree(std::string(vrdtest::pluginFolder()) + "/com.ostrell.vrd.unreal.so");
}
