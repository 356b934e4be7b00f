//===- tests/codecs/alembic/AlembicPluginTest.cpp - Entry points and factory ===//
#include "codecs/alembic/AlembicPlugin.h"
#include "codecs/alembic/AlembicEncoderInfo.h"

#include "codecs/common/RecordingExtensionManager.h"
#include "core/logging/RecordingLogHandler.h"
#include "support/OptionTexts.h"

#include "vrd/EncoderInfo.h"
#include "vrd/Log.h"
#include "vrdx/EncoderFactory.h"
#include "vrdx/ExtensionFactory.h"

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

class AlembicPlugin : public ::testing::Test {
protected:
  void SetUp() override {
    gBuilds = 0;
    gFailBuild = false;
    alembic::setEncoderInfoBuildHook(&countBuild);
    ASSERT_EQ(vrd::STATUS_OK, vrd::addLogHandler(&mLog));
  }
  void TearDown() override {
    EXPECT_EQ(vrd::STATUS_OK, vrd::removeLogHandler(&mLog));
    alembic::setEncoderInfoBuildHook(nullptr);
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

} // namespace

// Test that both version functions answer 3 and unregistering changes nothing.
TEST_F(AlembicPlugin, Versions) {
  EXPECT_EQ(3, getVersionMajor());
  EXPECT_EQ(3, getVersionMinor());
  RecordingManager manager;
  registerExtensionFactories(&manager);
  unregisterExtensionFactories(&manager);
  EXPECT_EQ(1u, manager.mOwned.size());
}

// Test the one factory: id, name, description, kind, type, merit, and the
// description it hands out.
TEST_F(AlembicPlugin, TheEncoderFactory) {
  RecordingManager manager;
  registerExtensionFactories(&manager);
  ASSERT_EQ(1u, manager.mAdded.size());
  const vrdx::ExtensionFactory& factory = *manager.mAdded[0];
  EXPECT_EQ(L"com.ostrell.vrd.codecs.AlembicEncoder", factory.getID());
  EXPECT_EQ(L"ALEMBIC (deprecated)", factory.getName());
  EXPECT_EQ(L"Encodes geometry into the alembic format.", factory.getDescription());
  EXPECT_EQ(vrd::CT_GEOMETRY, factory.getContentType());
  EXPECT_EQ(vrdx::Extension::ET_ENCODER, factory.getExtensionType());
  EXPECT_EQ(1.0f, factory.getMerit());
  const auto* encoder = dynamic_cast<const vrdx::EncoderFactory*>(manager.mAdded[0]);
  ASSERT_NE(nullptr, encoder);
  const vrdx::VRDUtils::ObjectPtr<vrd::EncoderInfo> info(encoder->createEncoderInfo());
  EXPECT_STREQ(L".abc;", info->getExtensions());
  size_t icons = 0;
  ASSERT_NE(nullptr, info->getIcons(&icons));
  EXPECT_EQ(1u, icons);
  EXPECT_TRUE(errors().empty());
}

// Test that a second registration hands the same object again and builds no
// second description.
TEST_F(AlembicPlugin, SecondRegistrationAddsTheSameObject) {
  RecordingManager manager;
  registerExtensionFactories(&manager);
  registerExtensionFactories(&manager);
  ASSERT_EQ(2u, manager.mAdded.size());
  EXPECT_EQ(manager.mAdded[0], manager.mAdded[1]);
  EXPECT_EQ(1, gBuilds);
}

// Test that a failing factory creation or a failing hand-over logs one error
// record (the exception's text, or the unknown-exception text), lets nothing
// escape, and that a later registration builds the factory again.
TEST_F(AlembicPlugin, FailuresAreLoggedAndContained) {
  {
    RecordingManager manager;
    gFailBuild = true;
    EXPECT_NO_THROW(registerExtensionFactories(&manager));
    EXPECT_TRUE(manager.mAdded.empty());
    EXPECT_EQ(std::vector<std::wstring>{L"caught exception during codecs registration: no description"}, errors());
    gFailBuild = false;
    registerExtensionFactories(&manager);
    EXPECT_EQ(1u, manager.mAdded.size());
    EXPECT_EQ(2, gBuilds);
  }
  mLog.clear();
  RecordingManager manager;
  manager.mFailAt = 0;
  manager.mFailure = [] { throw 7; };
  EXPECT_NO_THROW(registerExtensionFactories(&manager));
  EXPECT_EQ(std::vector<std::wstring>{L"caught unknown exception during codecs registration"}, errors());
  // The factory was made but never handed over: hand it over so that this
  // test's manager deletes it.
  manager.mFailAt = static_cast<size_t>(-1);
  registerExtensionFactories(&manager);
}
