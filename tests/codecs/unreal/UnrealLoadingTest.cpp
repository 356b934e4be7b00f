//===- tests/codecs/unreal/UnrealLoadingTest.cpp - The built plug-in ------===//
//
// The plug-in as the core's start-up loads it from a folder of its own, start
// after start.
//
//===----------------------------------------------------------------------===//
#include "codecs/unreal/ThreadCount.h"
#include "support/BuildTree.h"
#include "support/PluginVersions.h"
#include "support/PythonOracle.h"
#include "support/TestFiles.h"

#include "util/StringConversion.h"

#include "vrd/ContentType.h"
#include "vrd/EncoderInfo.h"
#include "vrd/Init.h"
#include "vrdx/VRDUtils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// The icon through PIL: a 64 x 64 RGBA image.
void expectIconDecodes(const vrd::EncoderInfo& info) {
  size_t count = 0;
  const char* const* icons = info.getIcons(&count);
  ASSERT_EQ(1u, count);
  ASSERT_NE(nullptr, icons);
  VRD_REQUIRE_PYTHON_MODULE("PIL", "python3-pil");
  EXPECT_EQ("(64, 64) RGBA\n", vrdtest::runPython("import base64, io, sys\nfrom PIL import Image\n"
                                                   "im = Image.open(io.BytesIO(base64.b64decode(sys.stdin.read())))\n"
                                                   "im.load()\nprint(im.size, im.mode)\n",
                                                   icons[0]));
}

} // namespace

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
      EXPECT_STREQ(L"Encodes geometry into the Datasmith (vrd-datasmith-scene 1) format.", info->getDescription());
      EXPECT_EQ(vrd::CT_GEOMETRY, info->getType());
      if (start == 0)
        expectIconDecodes(*info);
    }
    EXPECT_EQ(before, vrdtest::threadCount());
  }
}

// Test that both version functions of the built file answer 3.
TEST(UnrealLoading, VersionFunctionsAnswerThree) {
  vrdtest::expectVersionFunctionsAnswerThree(std::string(vrdtest::pluginFolder()) + "/com.ostrell.vrd.unreal.so");
}
