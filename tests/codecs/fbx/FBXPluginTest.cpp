//===- tests/codecs/fbx/FBXPluginTest.cpp - Entry points and factories ----===//
#include "codecs/fbx/FBXPlugin.h"
#include "codecs/fbx/FBXEncoderInfo.h"
#include "codecs/fbx/FBXURITests.h"

#include "codecs/common/RecordingExtensionManager.h"
#include "core/logging/RecordingLogHandler.h"
#include "support/OptionTexts.h"

#include "vrd/DecoderInfo.h"
#include "vrd/EncoderInfo.h"
#include "vrd/Log.h"
#include "vrdx/DecoderFactory.h"
#include "vrdx/EncoderFactory.h"
#include "vrdx/ExtensionFactory.h"
#include "vrdx/URI.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using RecordingManager = vrdtest::RecordingExtensionManager;

int gBuilds = 0;
bool gFailBuild = false;

void countBuild() {
  ++gBuilds;
  if (gFailBuild)
    throw std::runtime_error("no description");
}

class FBXPlugin : public ::testing::Test {
protected:
  void SetUp() override {
    gBuilds = 0;
    gFailBuild = false;
    fbx::setEncoderInfoBuildHook(&countBuild);
    ASSERT_EQ(vrd::STATUS_OK, vrd::addLogHandler(&mLog));
  }
  void TearDown() override {
    EXPECT_EQ(vrd::STATUS_OK, vrd::removeLogHandler(&mLog));
    fbx::setEncoderInfoBuildHook(nullptr);
  }

  std::vector<std::wstring> errors() const {
    std::vector<std::wstring> texts;
    for (const auto& record : mLog.records())
      if (record.level >= vrd::LOG_ERROR)
        texts.push_back(record.text);
    return texts;
  }

  vrdtest::RecordingLogHandler mLog;
};

std::vector<std::wstring> idsOf(const std::vector<vrdx::ExtensionFactory*>& factories) {
  std::vector<std::wstring> ids;
  for (const vrdx::ExtensionFactory* factory : factories)
    ids.push_back(factory->getID());
  return ids;
}

const std::vector<std::wstring> allIds = {L"com.ostrell.vrd.codecs.FBXAdaptor", L"com.ostrell.vrd.codecs.FBXDecoder",
                                          L"com.ostrell.vrd.codecs.FBXEncoder",
                                          L"com.ostrell.vrd.codecs.FBXResolveMapProvider"};

} // namespace

// Test that both version functions answer 3 and unregistering changes nothing.
TEST_F(FBXPlugin, Versions) {
  EXPECT_EQ(3, getVersionMajor());
  EXPECT_EQ(3, getVersionMinor());
  RecordingManager manager;
  registerExtensionFactories(&manager);
  unregisterExtensionFactories(&manager);
  EXPECT_EQ(4u, manager.mOwned.size());
}

// Test that the four factories come in registration order with their ids, names, descriptions, kinds, types,
// merits and extensions.
TEST_F(FBXPlugin, FactoryTable) {
  RecordingManager manager;
  registerExtensionFactories(&manager);
  ASSERT_EQ(allIds, idsOf(manager.mAdded));
  struct Row {
    const wchar_t* name;
    const wchar_t* description;
    vrd::ContentType type;
    vrdx::Extension::ExtensionType kind;
  };
  const Row rows[] = {
      {L"Adaptor for FBX embedded images", L"Creates a Stream for FBX embedded data.", vrd::CT_UNDEFINED,
       vrdx::Extension::ET_STREAM_ADAPTOR},
      {L"Autodesk FBX Decoder", L"Decodes geometry in the Autodesk Filmbox (FBX) format.", vrd::CT_GEOMETRY,
       vrdx::Extension::ET_DECODER},
      {L"Autodesk FBX", L"Encodes geometry into the Autodesk Filmbox (FBX) format.", vrd::CT_GEOMETRY,
       vrdx::Extension::ET_ENCODER},
      {L"ResolveMapProvider for FBX embedded images", L"Resolves URIs for FBX embedded data.", vrd::CT_UNDEFINED,
       vrdx::Extension::ET_RESOLVEMAP_PROVIDER},
  };
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const vrdx::ExtensionFactory& factory = *manager.mAdded[i];
    EXPECT_EQ(rows[i].name, factory.getName());
    EXPECT_EQ(rows[i].description, factory.getDescription());
    EXPECT_EQ(rows[i].type, factory.getContentType());
    EXPECT_EQ(rows[i].kind, factory.getExtensionType());
    EXPECT_EQ(1.0f, factory.getMerit());
  }
  const auto* decoder = dynamic_cast<const vrdx::DecoderFactory*>(manager.mAdded[1]);
  ASSERT_NE(nullptr, decoder);
  const vrdx::VRDUtils::ObjectPtr<vrd::DecoderInfo> decoderInfo(decoder->createDecoderInfo());
  EXPECT_STREQ(L".fbx;", decoderInfo->getExtensions());
  const auto* encoder = dynamic_cast<const vrdx::EncoderFactory*>(manager.mAdded[2]);
  ASSERT_NE(nullptr, encoder);
  const vrdx::VRDUtils::ObjectPtr<vrd::EncoderInfo> encoderInfo(encoder->createEncoderInfo());
  EXPECT_STREQ(L".fbx;", encoderInfo->getExtensions());
  EXPECT_EQ(vrd::CT_GEOMETRY, encoderInfo->getType());
  size_t icons = 0;
  ASSERT_NE(nullptr, encoderInfo->getIcons(&icons));
  EXPECT_EQ(1u, icons);
  EXPECT_TRUE(errors().empty());
}

// Test which URIs each factory takes: the adaptor only composite "fbx" URIs (case-sensitive scheme), the provider
// ".fbx" paths in any case, the decoder by its extension.
TEST_F(FBXPlugin, CanHandleURI) {
  RecordingManager manager;
  registerExtensionFactories(&manager);
  ASSERT_EQ(4u, manager.mAdded.size());
  struct Case {
    size_t factory;
    const wchar_t* uri;
    bool handled;
  };
  const Case cases[] = {
      {0, L"fbx:file:/m/a.fbx!/C:/t/w.jpg", true},
      {0, L"FBX:file:/m/a.fbx!/C:/t/w.jpg", false},
      {0, L"file:/m/a.fbx", false},
      {3, L"file:/m/a.fbx", true},
      {3, L"file:/m/a.FBX", true},
      {3, L"file:/m/a.fbx.zip", false},
      {1, L"file:/m/a.FBX", true},
      {1, L"file:/m/a.obj", false},
      {2, L"file:/m/a.obj", true},
  };
  for (const Case& c : cases) {
    const std::shared_ptr<vrdx::URI> uri = vrdx::URI::create(c.uri);
    ASSERT_NE(nullptr, uri) << vrdtest::utf8Text(c.uri);
    EXPECT_EQ(c.handled, manager.mAdded[c.factory]->canHandleURI(uri)) << c.factory << " " << vrdtest::utf8Text(c.uri);
  }
  EXPECT_FALSE(fbx::isEmbeddedDataURI(nullptr));
  EXPECT_FALSE(fbx::isFbxURI(nullptr));
}

// Test that a second registration hands the same four objects again and builds no second description.
TEST_F(FBXPlugin, SecondRegistrationAddsTheSameObjects) {
  RecordingManager manager;
  registerExtensionFactories(&manager);
  registerExtensionFactories(&manager);
  ASSERT_EQ(8u, manager.mAdded.size());
  for (size_t i = 0; i < 4; ++i)
    EXPECT_EQ(manager.mAdded[i], manager.mAdded[i + 4]);
  EXPECT_EQ(1, gBuilds);
}

// Test that a failing addFactory at the decoder leaves only the adaptor registered, logs one error record with the
// exception's text (or the unknown-exception text) and lets nothing escape.
TEST_F(FBXPlugin, FailureAtTheDecoderKeepsTheAdaptor) {
  struct Case {
    std::function<void()> failure;
    std::wstring error;
  };
  const Case cases[] = {
      {[] { throw std::runtime_error("x"); }, L"caught exception during FBX extension registration: x"},
      {[] { throw 7; }, L"caught unknown exception during FBX extension registration"},
  };
  for (const Case& c : cases) {
    mLog.clear();
    RecordingManager manager;
    manager.mFailAt = 1;
    manager.mFailure = c.failure;
    EXPECT_NO_THROW(registerExtensionFactories(&manager));
    EXPECT_EQ(std::vector<std::wstring>{L"com.ostrell.vrd.codecs.FBXAdaptor"}, idsOf(manager.mAdded));
    EXPECT_EQ(std::vector<std::wstring>{c.error}, errors());
    // The decoder factory was made but never handed over: the manager of this
    // test owns it only as far as it saw it.
    manager.mFailAt = static_cast<size_t>(-1);
    registerExtensionFactories(&manager);
  }
}

// Test that a failing description build keeps the adaptor and decoder registered, registers neither the encoder
// nor the provider, and that a later registration builds the description again.
TEST_F(FBXPlugin, FailingDescriptionIsBuiltAgainLater) {
  RecordingManager manager;
  gFailBuild = true;
  registerExtensionFactories(&manager);
  EXPECT_EQ((std::vector<std::wstring>{allIds[0], allIds[1]}), idsOf(manager.mAdded));
  EXPECT_EQ(std::vector<std::wstring>{L"caught exception during FBX extension registration: no description"}, errors());
  gFailBuild = false;
  registerExtensionFactories(&manager);
  EXPECT_EQ(2, gBuilds);
  EXPECT_EQ((std::vector<std::wstring>{allIds[0], allIds[1], allIds[0], allIds[1], allIds[2], allIds[3]}),
            idsOf(manager.mAdded));
}

// Test that deleting the factories (the manager's shut-down) makes the next registration build fresh ones.
TEST_F(FBXPlugin, ShutDownGivesFreshFactories) {
  {
    RecordingManager manager;
    registerExtensionFactories(&manager);
  }
  RecordingManager next;
  registerExtensionFactories(&next);
  ASSERT_EQ(4u, next.mAdded.size());
  EXPECT_EQ(2, gBuilds);
  EXPECT_EQ(allIds, idsOf(next.mAdded));
}
