//===- tests/codecs/citygml/CityGMLPluginTest.cpp - Entry points and factories ===//
#include "codecs/citygml/CityGMLPlugin.h"
#include "codecs/citygml/CityGMLEncoderInfo.h"

#include "codecs/common/RecordingExtensionManager.h"
#include "core/logging/RecordingLogHandler.h"

#include "vrd/DecoderInfo.h"
#include "vrd/Log.h"
#include "vrdx/Decoder.h"
#include "vrdx/DecoderFactory.h"
#include "vrdx/EncoderFactory.h"
#include "vrdx/ExtensionFactory.h"
#include "vrdx/StatusException.h"
#include "vrdx/URI.h"
#include "vrdx/VRDUtils.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using RecordingManager = vrdtest::RecordingExtensionManager;

int gBuilds = 0;
enum class Failure { NONE, STANDARD, UNKNOWN } gFailure = Failure::NONE;

void countBuild() {
  ++gBuilds;
  if (gFailure == Failure::STANDARD)
    throw std::runtime_error("x");
  if (gFailure == Failure::UNKNOWN)
    throw 7;
}

class CityGMLPlugin : public ::testing::Test {
protected:
  void SetUp() override {
    gBuilds = 0;
    gFailure = Failure::NONE;
    citygml::setEncoderInfoBuildHook(&countBuild);
    ASSERT_EQ(vrd::STATUS_OK, vrd::addLogHandler(&mLog));
  }
  void TearDown() override {
    EXPECT_EQ(vrd::STATUS_OK, vrd::removeLogHandler(&mLog));
    citygml::setEncoderInfoBuildHook(nullptr);
  }

  std::vector<std::wstring> errors() const {
    std::vector<std::wstring> texts;
    for (const auto& record : mLog.records())
      if (record.level >= vrd::LOG_ERROR)
        texts.push_back(record.text);
    return texts;
  }

  static std::vector<std::wstring> ids(const RecordingManager& manager) {
    std::vector<std::wstring> result;
    for (const vrdx::ExtensionFactory* factory : manager.mAdded)
      result.push_back(factory->getID());
    return result;
  }

  vrdtest::RecordingLogHandler mLog;
};

const std::wstring DECODER = L"com.ostrell.vrd.codecs.CityGMLDecoder";
const std::wstring ENCODER = L"com.ostrell.vrd.codecs.CityGMLEncoder";

} // namespace

// Test that both version functions answer 3 and unregistering changes
// nothing.
TEST_F(CityGMLPlugin, Versions) {
  EXPECT_EQ(3, getVersionMajor());
  EXPECT_EQ(3, getVersionMinor());
  RecordingManager manager;
  registerExtensionFactories(&manager);
  unregisterExtensionFactories(&manager);
  EXPECT_EQ(2u, manager.mOwned.size());
}

// Test that the decoder factory is added before the encoder factory, and that
// a second registration adds the same two objects and builds nothing new.
TEST_F(CityGMLPlugin, DecoderThenEncoderOnceEach) {
  RecordingManager manager;
  registerExtensionFactories(&manager);
  registerExtensionFactories(&manager);
  EXPECT_EQ((std::vector<std::wstring>{DECODER, ENCODER, DECODER, ENCODER}), ids(manager));
  EXPECT_EQ(manager.mAdded[0], manager.mAdded[2]);
  EXPECT_EQ(manager.mAdded[1], manager.mAdded[3]);
  EXPECT_EQ(2u, manager.mOwned.size());
  EXPECT_EQ(1, gBuilds);
  EXPECT_TRUE(errors().empty());
}

// Test the decoder factory: texts, kind, type, merit, and the choice by the
// lower-cased file extension (".gml" only, not a ".gml.zip").
TEST_F(CityGMLPlugin, TheDecoderFactory) {
  RecordingManager manager;
  registerExtensionFactories(&manager);
  ASSERT_EQ(2u, manager.mAdded.size());
  const auto* decoder = dynamic_cast<const vrdx::DecoderFactory*>(manager.mAdded[0]);
  ASSERT_NE(nullptr, decoder);
  EXPECT_EQ(L"CityGML Decoder", decoder->getName());
  EXPECT_EQ(L"Decoder for the CityGML format", decoder->getDescription());
  EXPECT_EQ(vrd::CT_GEOMETRY, decoder->getContentType());
  EXPECT_EQ(vrdx::Extension::ET_DECODER, decoder->getExtensionType());
  EXPECT_EQ(1.0f, decoder->getMerit());
  const struct {
    const wchar_t* uri;
    bool handled;
  } cases[] = {
      {L"file:/d/a.GML", true},
      {L"file:/d/a.gml", true},
      {L"file:/d/a.xml", false},
      {L"file:/d/a.gml.zip", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.handled, decoder->canHandleURI(vrdx::URI::create(c.uri))) << std::wstring(c.uri).size();
  const auto* encoder = dynamic_cast<const vrdx::EncoderFactory*>(manager.mAdded[1]);
  ASSERT_NE(nullptr, encoder);
  EXPECT_EQ(L"CityGML", encoder->getName());
  EXPECT_EQ(vrdx::Extension::ET_ENCODER, encoder->getExtensionType());
}

// Test the registration guard: one error record with the exception's text
// (or the unknown-exception text), nothing escapes, and the decoder factory,
// added before the failing encoder factory, stays registered.
TEST_F(CityGMLPlugin, FailuresAreLoggedAndContained) {
  const struct {
    Failure failure;
    const wchar_t* text;
  } cases[] = {
      {Failure::STANDARD, L"caught exception during CityGML extension registration: x"},
      {Failure::UNKNOWN, L"caught unknown exception during CityGML extension registration"},
  };
  for (const auto& c : cases) {
    mLog.clear();
    RecordingManager manager;
    gFailure = c.failure;
    EXPECT_NO_THROW(registerExtensionFactories(&manager));
    EXPECT_EQ(std::vector<std::wstring>{c.text}, errors());
    EXPECT_EQ(std::vector<std::wstring>{DECODER}, ids(manager));
    // Once the build succeeds, the encoder factory follows.
    gFailure = Failure::NONE;
    registerExtensionFactories(&manager);
    EXPECT_EQ((std::vector<std::wstring>{DECODER, DECODER, ENCODER}), ids(manager));
  }
}

// Test the decoder factory's description (no embedded resources) and that
// its decoders decode.
TEST_F(CityGMLPlugin, CreatesWorkingDecoders) {
  RecordingManager manager;
  registerExtensionFactories(&manager);
  const auto* factory = dynamic_cast<const vrdx::DecoderFactory*>(manager.mAdded.at(0));
  ASSERT_NE(nullptr, factory);
  const vrdx::VRDUtils::ObjectPtr<vrd::DecoderInfo> info(factory->createDecoderInfo());
  vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
  EXPECT_FALSE(info->canHandleEmbeddedResources(&status));
  EXPECT_EQ(vrd::STATUS_OK, status);
  std::unique_ptr<vrdx::Extension> extension(factory->create());
  auto* decoder = dynamic_cast<vrdx::Decoder*>(extension.get());
  ASSERT_NE(nullptr, decoder);
  std::vector<std::shared_ptr<vrdx::Content>> results;
  std::istringstream stream("<CityModel/>");
  std::wstring warnings;
  // Well-formed, but no CityGML: nothing to decode and nothing to warn.
  decoder->decode(results, stream, nullptr, L"a.gml", nullptr, warnings);
  EXPECT_TRUE(results.empty());
  EXPECT_EQ(L"", warnings);
}
