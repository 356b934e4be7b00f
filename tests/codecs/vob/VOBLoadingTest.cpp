//===- tests/codecs/vob/VOBLoadingTest.cpp - The built plug-in in the runtime ===//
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

#include <string>
#include <vector>

namespace {

const wchar_t* const VOB_ENCODER = L"com.ostrell.vrd.codecs.VOBEncoder";

std::wstring listingLine() {
  std::wstring id = VOB_ENCODER;
  id.resize(std::max<size_t>(id.size(), 45), L' ');
  return L"    " + id + L" (1.0) " + L"Encodes geometry into the E-On Software Vue VOB format.";
}

} // namespace

// Test that every start lists the encoder once in the listing's form, and
// that a start after a shut-down gets a working factory again (the manager
// deleted the first one; the plug-in must not hand out the freed object).
TEST(VOBLoading, EveryStartListsAFreshFactory) {
  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start);
    objtest::expectListedOnceAtStartup({listingLine()});
  }
  const std::wstring dir = util::toUTF16FromOSNarrow(vrdtest::pluginFolder());
  const wchar_t* paths[] = {dir.c_str()};
  vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
  const vrdx::VRDUtils::ObjectPtr<const vrd::Object> handle(vrd::init(paths, 1, vrd::LOG_WARNING, &status));
  ASSERT_EQ(vrd::STATUS_OK, status);
  const vrdx::VRDUtils::ObjectPtr<const vrd::EncoderInfo> info(vrd::createEncoderInfo(VOB_ENCODER, &status));
  ASSERT_EQ(vrd::STATUS_OK, status);
  size_t count = 0;
  info->getDefaultOptionKeys(&count);
  EXPECT_EQ(29u, count);
  EXPECT_STREQ(L".vob;", info->getExtensions());
}

// Test that both version functions of the built file answer 3.
TEST(VOBLoading, VersionFunctionsAnswerThree) {
  vrdtest::expectVersionFunctionsAnswerThree(std::string(vrdtest::pluginFolder()) + "/com.ostrell.vrd.vob.so");
}
