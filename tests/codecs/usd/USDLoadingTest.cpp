//===- tests/codecs/usd/USDLoadingTest.cpp - The built plug-in in the runtime ===//
//
// The plug-in as the core's start-up loads it from the build's plug-in folder,
// with the codecs and adaptors plug-ins beside it.
//
//===----------------------------------------------------------------------===//
#include "codecs/obj/ObjTestSupport.h"
#include "support/PluginVersions.h"

#include "vrd/EncoderInfo.h"
#include "vrd/Init.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::wstring listingLine(const wchar_t* id, const wchar_t* merit, const wchar_t* description) {
  std::wstring text = id;
  text.resize(std::max<size_t>(text.size(), 45), L' ');
  return L"    " + text + L" (" + merit + L") " + description;
}

} // namespace

// Test that every start lists the four factories once in the listing's form, and that a start after a shut-down
// gets working factories again (the manager deleted the first ones; the plug-in must not hand out freed
// objects): the encoder's description still answers its ten options.
TEST(USDLoading, EveryStartListsFreshFactories) {
  const std::vector<std::wstring> lines = {
      listingLine(L"com.ostrell.vrd.codecs.USDEncoder", L"1.0",
                  L"Encodes geometry into the Universal Scene Description."),
      listingLine(L"com.ostrell.vrd.codecs.USDDecoder", L"1.0",
                  L"Decodes geometry from the Universal Scene Description."),
      listingLine(L"com.ostrell.vrd.codecs.USDResolveMapProvider", L"1.0",
                  L"Resolves URIs for embedded files in USD/USDZ archives."),
      listingLine(L"com.ostrell.vrd.codecs.USDAdaptor", L"2.0", L"Resolves embedded resources within USD archives."),
  };
  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start);
    objtest::expectListedOnceAtStartup(lines);
    const std::wstring dir = util::toUTF16FromOSNarrow(vrdtest::pluginFolder());
    const wchar_t* paths[] = {dir.c_str()};
    vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
    const vrdx::VRDUtils::ObjectPtr<const vrd::Object> handle(vrd::init(paths, 1, vrd::LOG_WARNING, &status));
    ASSERT_EQ(vrd::STATUS_OK, status);
    const vrdx::VRDUtils::ObjectPtr<const vrd::EncoderInfo> info(
        vrd::createEncoderInfo(L"com.ostrell.vrd.codecs.USDEncoder", &status));
    ASSERT_EQ(vrd::STATUS_OK, status);
    size_t count = 0;
    info->getDefaultOptionKeys(&count);
    EXPECT_EQ(10u, count);
    EXPECT_STREQ(L".usdc;.usdz;", info->getExtensions());
  }
}

// Test that both version functions of the built file answer 3.
TEST(USDLoading, VersionFunctionsAnswerThree) {
  vrdtest::expectVersionFunctionsAnswerThree(std::string(vrdtest::pluginFolder()) + "/com.ostrell.vrd.usd.so");
}
