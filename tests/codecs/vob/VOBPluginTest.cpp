//===- tests/codecs/vob/VOBPluginTest.cpp - Entry points and the factory --===//
#include "codecs/vob/VOBPlugin.h"

#include "codecs/common/InitializedRuntimeTest.h"
#include "core/logging/RecordingLogHandler.h"
#include "support/UnusedExtensionManager.h"
#include "util/StringConversion.h"

#include "vrd/EncoderInfo.h"
#include "vrd/Log.h"
#include "vrdx/Encoder.h"
#include "vrdx/EncoderFactory.h"
#include "vrdx/ExtensionFactory.h"
#include "vrdx/GenerateContext.h"
#include "vrdx/StatusException.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Records every factory handed to it, owns each distinct one as the real
// manager does, and can fail every call.
class RecordingManager : public vrdtest::UnusedExtensionManager {
public:
  // Each pointer sits in mOwned once, so a factory handed over several times is still deleted
  // once.
  ~RecordingManager() override {
    for (vrdx::ExtensionFactory* factory : mOwned)
      delete factory;
  }
  void addFactory(vrdx::ExtensionFactory* factory) override {
    // Ownership is taken before mFailure gets a chance to throw, so a factory whose registration
    // fails is still deleted with the manager. mAdded is filled last and therefore lists only
    // calls that succeeded.
    if (std::find(mOwned.begin(), mOwned.end(), factory) == mOwned.end())
      mOwned.push_back(factory);
    if (mFailure)
      mFailure();
    mAdded.push_back(factory);
  }

  // While this is empty, every call succeeds.
  std::function<void()> mFailure;
  // Repeats are kept here, unlike in mOwned, so a size of 1 proves a single successful call.
  std::vector<vrdx::ExtensionFactory*> mAdded;
  std::vector<vrdx::ExtensionFactory*> mOwned;
};

class PlainContext : public vrdx::GenerateContext {
public:
  PlainContext() : GenerateContext(nullptr, 0, nullptr, nullptr, nullptr) {}
};

class VOBPlugin : public ::testing::Test {
protected:
  // The handler is registered by address, so TearDown has to remove it before mLog is destroyed
  // with the fixture.
  void SetUp() override { ASSERT_EQ(vrd::STATUS_OK, vrd::addLogHandler(&mLog)); }
  void TearDown() override { EXPECT_EQ(vrd::STATUS_OK, vrd::removeLogHandler(&mLog)); }

  // Lower levels are filtered out, so informational lines cannot disturb the counts the tests
  // compare.
  std::vector<std::wstring> errors() const {
    std::vector<std::wstring> texts;
    for (const auto& record : mLog.records())
      if (record.level >= vrd::LOG_ERROR)
        texts.push_back(record.text);
    return texts;
  }

  vrdtest::RecordingLogHandler mLog;
};

// Test the versions and the one factory with its description.
TEST_F(VOBPlugin, RegistersTheEncoderFactory) {
  EXPECT_EQ(3, getVersionMajor());
  EXPECT_EQ(3, getVersionMinor());
  RecordingManager manager;
  registerExtensionFactories(&manager);
  // The factory is inspected only after this call, so unregistering must leave it alive; the
  // manager deletes it when the test ends.
  unregisterExtensionFactories(&manager);
  ASSERT_EQ(1u, manager.mAdded.size());
  const vrdx::ExtensionFactory& factory = *manager.mAdded[0];
  EXPECT_EQ(L"com.ostrell.vrd.codecs.VOBEncoder", factory.getID());
  EXPECT_EQ(L"E-On Software Vue (deprecated)", factory.getName());
  EXPECT_EQ(L"Encodes geometry into the E-On Software Vue VOB format.", factory.getDescription());
  EXPECT_EQ(vrd::CT_GEOMETRY, factory.getContentType());
  EXPECT_EQ(vrdx::Extension::ET_ENCODER, factory.getExtensionType());
  EXPECT_EQ(1.0f, factory.getMerit());
  const auto* encoder = dynamic_cast<const vrdx::EncoderFactory*>(&factory);
  ASSERT_NE(nullptr, encoder);
  // The pointer holds the info until the end of the test, while its extension text and icons are
  // read.
  const vrdx::VRDUtils::ObjectPtr<vrd::EncoderInfo> info(encoder->createEncoderInfo());
  EXPECT_STREQ(L".vob;", info->getExtensions());
  size_t icons = 0;
  ASSERT_NE(nullptr, info->getIcons(&icons));
  EXPECT_EQ(1u, icons);
  EXPECT_TRUE(errors().empty());
}

// Test that a throwing addFactory is logged as one error record and nothing
// escapes, for a standard exception and for anything else.
TEST_F(VOBPlugin, RegistrationFailuresAreLogged) {
  struct Case {
    std::function<void()> failure;
    std::wstring error;
  };
  // The thrown int does not derive from std::exception, so a handler for standard exceptions alone
  // would let it escape.
  const Case cases[] = {
      {[] { throw std::runtime_error("x"); }, L"caught exception during VOB extension registration: x"},
      {[] { throw 7; }, L"caught unknown exception during VOB extension registration"},
  };
  for (const Case& c : cases) {
    // Both cases share the fixture's log, so without clearing it the second one would count two
    // errors.
    mLog.clear();
    RecordingManager manager;
    manager.mFailure = c.failure;
    EXPECT_NO_THROW(registerExtensionFactories(&manager));
    // The failure is thrown before the factory reaches mAdded, although mOwned already holds it.
    EXPECT_TRUE(manager.mAdded.empty());
    ASSERT_EQ(1u, errors().size());
    // A substring is searched for, so the record may carry text around the message.
    EXPECT_NE(std::wstring::npos, errors()[0].find(c.error)) << util::toUTF8FromUTF16(errors()[0]);
  }
}

// Test that an encoder without options refuses to start (no output folder),
// and that encode before a successful init fails instead of writing.
using VOBEncoderStart = vrdtest::InitializedRuntimeTest;

TEST_F(VOBEncoderStart, NeedsAnOutputFolder) {
  RecordingManager manager;
  registerExtensionFactories(&manager);
  ASSERT_EQ(1u, manager.mAdded.size());
  const auto* factory = dynamic_cast<const vrdx::EncoderFactory*>(manager.mAdded[0]);
  ASSERT_NE(nullptr, factory);
  std::unique_ptr<vrdx::Encoder> encoder(factory->create(nullptr, nullptr));
  ASSERT_NE(nullptr, encoder);
  PlainContext context;
  try {
    encoder->init(context);
    // This is reached only if init returns normally. An exception of another type passes the
    // handler and fails the test as uncaught.
    ADD_FAILURE() << "no exception";
  } catch (const vrdx::StatusException& e) {
    EXPECT_EQ(vrd::STATUS_FILE_NOT_FOUND, e.getStatus());
  }
  try {
    // The same encoder is used on purpose: its init has just failed, and encode must notice that
    // by itself.
    encoder->encode(context, 0);
    ADD_FAILURE() << "no exception";
  } catch (const vrdx::StatusException& e) {
    EXPECT_EQ(vrd::STATUS_ENCODE_FAILED, e.getStatus());
  }
  // Finishing must be tolerated even though neither init nor encode succeeded.
  EXPECT_NO_THROW(encoder->finish(context));
}

} // namespace
