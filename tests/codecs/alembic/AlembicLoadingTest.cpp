//===- tests/codecs/alembic/AlembicLoadingTest.cpp - The built plug-in in the runtime
//
// The plug-in as the core's start-up loads it from the build's plug-in
// folder, beside the other plug-ins, as a host does.
//
//===----------------------------------------------------------------------===//
#include "support/BuildTree.h"
#include "support/IconChecks.h"
#include "support/PluginVersions.h"

#include "util/StringConversion.h"
#include "vrd/EncoderInfo.h"
#include "vrd/Init.h"
#include "vrd/Object.h"
#include "vrd/Status.h"
#include "vrdx/VRDUtils.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const wchar_t* const ALEMBIC_ENCODER = L"com.ostrell.vrd.codecs.AlembicEncoder";

// Test that both version functions of the built file answer 3.
TEST(AlembicLoading, VersionFunctionsAnswerThree) {
  vrdtest::expectVersionFunctionsAnswerThree(std::string(vrdtest::pluginFolder()) + "/com.ostrell.vrd.alembic.so");
}

// Test the description the host sees, through a start-up, a shut-down and a
// second start-up in one process: the second manager gets a fresh factory
// (nothing freed is used; the sanitizer runs check it).
TEST(AlembicLoading, DescriptionSurvivesARestart) {
  const std::wstring dir = util::toUTF16FromOSNarrow(vrdtest::pluginFolder());
  const wchar_t* paths[] = {dir.c_str()};
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
    const vrd::Object* handle = vrd::init(paths, 1, vrd::LOG_WARNING, &status);
    ASSERT_EQ(vrd::STATUS_OK, status);
    {
      const vrdx::VRDUtils::ObjectPtr<const vrd::EncoderInfo> info(vrd::createEncoderInfo(ALEMBIC_ENCODER, &status));
      ASSERT_EQ(vrd::STATUS_OK, status);
      EXPECT_STREQ(L"ALEMBIC (deprecated)", info->getName());
      EXPECT_STREQ(L".abc;", info->getExtensions());
      EXPECT_EQ(vrd::CT_GEOMETRY, info->getType());
      size_t count = 0;
      info->getDefaultOptionKeys(&count);
      EXPECT_EQ(15u, count);
      if (round == 0) {
        size_t icons = 0;
        const char* const* icon = info->getIcons(&icons);
        ASSERT_EQ(1u, icons);
        vrdtest::expectPngIcon64(icon[0]);
      }
    }
    handle->destroy();
  }
}

} // namespace
