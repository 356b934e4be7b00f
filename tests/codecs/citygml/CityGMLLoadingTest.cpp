//===- tests/codecs/citygml/CityGMLLoadingTest.cpp - The built plug-in in the runtime
//
// The plug-in as the core's start-up loads it from the build's plug-in
// folder, beside the other plug-ins, as a host does.
//
//===----------------------------------------------------------------------===//
#include "core/logging/RecordingLogHandler.h"
#include "support/BuildTree.h"
#include "support/IconChecks.h"
#include "support/PluginVersions.h"

#include "util/StringConversion.h"
#include "vrd/EncoderInfo.h"
#include "vrd/Init.h"
#include "vrd/Log.h"
#include "vrd/Object.h"
#include "vrd/Status.h"
#include "vrdx/VRDUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const wchar_t* const CITYGML_ENCODER = L"com.ostrell.vrd.codecs.CityGMLEncoder";

// Test that both version functions of the built file answer 3.
TEST(CityGMLLoading, VersionFunctionsAnswerThree) {
  vrdtest::expectVersionFunctionsAnswerThree(std::string(vrdtest::pluginFolder()) + "/com.ostrell.vrd.citygml.so");
}

// Test what the host sees through a start-up, a shut-down and a second
// start-up in one process: the listing names both factories, decoder first,
// and the second manager gets fresh factories whose description is built
// again (nothing freed is used; the sanitizer runs check it).
TEST(CityGMLLoading, RegisteredAcrossARestart) {
  const std::wstring dir = util::toUTF16FromOSNarrow(vrdtest::pluginFolder());
  const wchar_t* paths[] = {dir.c_str()};
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    vrdtest::RecordingLogHandler log;
    ASSERT_EQ(vrd::STATUS_OK, vrd::addLogHandler(&log));
    vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
    const vrd::Object* handle = vrd::init(paths, 1, vrd::LOG_INFO, &status);
    ASSERT_EQ(vrd::STATUS_OK, status);
    std::vector<std::wstring> citygmlLines;
    bool listed = false;
    for (const auto& record : log.records()) {
      listed = listed || record.text == L"Available Extensions:";
      if (record.text.find(L"CityGML") != std::wstring::npos)
        citygmlLines.push_back(record.text);
    }
    EXPECT_TRUE(listed);
    ASSERT_EQ(2u, citygmlLines.size());
    EXPECT_NE(std::wstring::npos, citygmlLines[0].find(L"com.ostrell.vrd.codecs.CityGMLDecoder"));
    EXPECT_NE(std::wstring::npos, citygmlLines[0].find(L"Decoder for the CityGML format"));
    EXPECT_NE(std::wstring::npos, citygmlLines[1].find(L"com.ostrell.vrd.codecs.CityGMLEncoder"));
    EXPECT_NE(std::wstring::npos, citygmlLines[1].find(L"Encodes geometry into the CityGML format"));
    {
      const vrdx::VRDUtils::ObjectPtr<const vrd::EncoderInfo> info(vrd::createEncoderInfo(CITYGML_ENCODER, &status));
      ASSERT_EQ(vrd::STATUS_OK, status);
      EXPECT_STREQ(L"CityGML", info->getName());
      EXPECT_STREQ(L".gml;", info->getExtensions());
      size_t count = 0;
      info->getDefaultOptionKeys(&count);
      EXPECT_EQ(7u, count);
      if (round == 0) {
        size_t icons = 0;
        const char* const* icon = info->getIcons(&icons);
        ASSERT_EQ(1u, icons);
        vrdtest::expectPngIcon64(icon[0]);
      }
    }
    handle->destroy();
    EXPECT_EQ(vrd::STATUS_OK, vrd::removeLogHandler(&log));
  }
}

} // namespace
