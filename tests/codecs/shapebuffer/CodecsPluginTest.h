//===- tests/codecs/shapebuffer/CodecsPluginTest.h - The runtime with the built codecs plug-in ===//
#ifndef VRD_TESTS_CODECS_SHAPEBUFFER_CODECSPLUGINTEST_H
#define VRD_TESTS_CODECS_SHAPEBUFFER_CODECSPLUGINTEST_H

#include "FakeJpgaEncoder.h"
#include "core/logging/RecordingLogHandler.h"

#include "util/StringConversion.h"
#include "vrd/EncoderInfo.h"
#include "vrd/Init.h"
#include "vrd/Log.h"
#include "vrdx/VRDUtils.h"

#include "support/BuildTree.h"

#include <gtest/gtest.h>

#include <string>

namespace sbtest {

const wchar_t* const ENCODER_ID = L"com.ostrell.vrd.codecs.ShapeBufferEncoder";

/// Starts the core on the built plug-in folder at debug level with every
/// record kept, and registers the counting JPGA stand-in when the codecs
/// plug-in brings no JPGA encoder and the test does not ask for the real one.
class CodecsPluginTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(vrd::STATUS_OK, vrd::addLogHandler(&mLog));
    const std::wstring dir = util::toUTF16FromOSNarrow(vrdtest::pluginFolder());
    const wchar_t* paths[] = {dir.c_str()};
    vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
    mHandle = vrd::init(paths, 1, vrd::LOG_DEBUG, &status);
    ASSERT_EQ(vrd::STATUS_OK, status);
    // A factory registered over the plug-in's own would leave that one
    // undeleted, so the stand-in comes only where the plug-in has none.
    const vrdx::VRDUtils::ObjectPtr<const vrd::EncoderInfo> jpga(vrd::createEncoderInfo(JPGA_ID));
    if (!useRealJpga() && !jpga)
      registerFakeJpga();
    mLog.clear();
  }
  void TearDown() override {
    if (mHandle != nullptr)
      mHandle->destroy();
    (void)vrd::removeLogHandler(&mLog);
  }
  virtual bool useRealJpga() const { return false; }

  /// The texts of the records at \p level.
  std::vector<std::wstring> records(vrd::LogLevel level) const {
    std::vector<std::wstring> out;
    for (const auto& record : mLog.records())
      if (record.level == level)
        out.push_back(record.text);
    return out;
  }

  vrdtest::RecordingLogHandler mLog;
  const vrd::Object* mHandle = nullptr;
};

} // namespace sbtest

#endif // VRD_TESTS_CODECS_SHAPEBUFFER_CODECSPLUGINTEST_H
