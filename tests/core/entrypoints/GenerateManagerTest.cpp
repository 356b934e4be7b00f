//===- tests/core/entrypoints/GenerateManagerTest.cpp - With the real manager ===//
#include "vrd/Generate.h"

#include "core/logging/RecordingLogHandler.h"
#include "core/entrypoints/RuntimeTestSupport.h"

#include "vrd/AttributeMapBuilder.h"
#include "vrdx/EncoderFactory.h"
#include "vrdx/EncoderInfoBuilder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

using namespace vrdtest;
using ::testing::ElementsAre;

namespace {

/// Makes RecordingEncoders whose only option is the string "a".
class RecordingEncoderFactory : public vrdx::EncoderFactory {
public:
  explicit RecordingEncoderFactory(const std::wstring& id) : EncoderFactory(describe(id)) {}
  vrdx::Encoder* create(const vrd::AttributeMap* options, vrd::Callbacks* callbacks) const override {
    return new RecordingEncoder(getID(), options, callbacks, {});
  }

private:
  static const vrd::EncoderInfo* describe(const std::wstring& id) {
    vrdx::EncoderInfoBuilder builder;
    builder.setID(id);
    builder.setName(id);
    builder.setDescription(id);
    builder.setType(vrd::CT_GEOMETRY);
    MapPtr defaults = makeOptions([](vrd::AttributeMapBuilder& b) { (void)b.setString(L"a", L"x"); });
    builder.setDefaultOptions(defaults.release());
    return builder.createAndReset();
  }
};

/// The runtime as hosts start it, with its own extension manager.
class GenerateManagerTest : public ::testing::Test {
protected:
  GenerateManagerTest() : mScopedLog(mLog, vrd::LOG_TRACE) {
    mHandle = vrd::init(nullptr, 0, vrd::LOG_TRACE, &mInitStatus);
  }
  ~GenerateManagerTest() override {
    if (mHandle != nullptr)
      mHandle->destroy();
  }

  vrd::Status run(const wchar_t* id, const vrd::AttributeMap* options) {
    const vrd::InitialShape* shapes[] = {&mShapes[0], &mShapes[1]};
    const wchar_t* ids[] = {id};
    const vrd::AttributeMap* encoderOptions[] = {options};
    return vrd::generate(shapes, 2, nullptr, ids, 1, encoderOptions, &mCallbacks, nullptr, nullptr, nullptr, nullptr);
  }
  bool logged(const std::wstring& text) const {
    const auto texts = mLog.texts();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }

  RecordingLogHandler mLog;
  ScopedLogHandler mScopedLog;
  vrd::Status mInitStatus = vrd::STATUS_UNSPECIFIED_ERROR;
  const vrd::Object* mHandle = nullptr;
  RecordingCallbacks mCallbacks;
  TestInitialShape mShapes[2];
};

// Test that init publishes its manager, and the driver makes encoders of a
// factory registered with it.
TEST_F(GenerateManagerTest, EncodersOfARegisteredFactory) {
  ASSERT_EQ(vrd::STATUS_OK, mInitStatus);
  ASSERT_EQ(vrd::getExtensionManager(), &vrdx::ExtensionManager::instance());
  vrdx::ExtensionManager::instance().addFactory(new RecordingEncoderFactory(L"test.E"));
  MapPtr options = makeOptions([](vrd::AttributeMapBuilder& b) { (void)b.setString(L"a", L"y"); });
  EXPECT_EQ(vrd::STATUS_OK, run(L"test.E", options.get()));
  EXPECT_THAT(*mCallbacks.mEvents,
              ElementsAre(L"test.E init", L"test.E validate 0", L"test.E encode 0", L"progress", L"test.E validate 1",
                          L"test.E encode 1", L"progress", L"test.E finish", L"progress"));
}

// Test the manager's refusals: an unknown id answers 20 with its error line,
// options with other keys answer 1.
TEST_F(GenerateManagerTest, ManagerRefusals) {
  ASSERT_EQ(vrd::STATUS_OK, mInitStatus);
  vrdx::ExtensionManager::instance().addFactory(new RecordingEncoderFactory(L"test.E"));
  EXPECT_EQ(vrd::STATUS_ENCODER_NOT_FOUND, run(L"nope", nullptr));
  EXPECT_TRUE(logged(L"Unknown encoder id 'nope'."));
  EXPECT_TRUE(logged(L"vrd::generate failed, exception caught: 'Encoder not found.'"));

  MapPtr wrong = makeOptions([](vrd::AttributeMapBuilder& b) { (void)b.setString(L"b", L"y"); });
  EXPECT_EQ(vrd::STATUS_UNSPECIFIED_ERROR, run(L"test.E", wrong.get()));
  EXPECT_TRUE(logged(L"vrd::generate failed, exception caught: 'The specified default options for 'test.E' do not "
                     L"match the supported option key set.'"));
  EXPECT_TRUE(mCallbacks.mEvents->empty());
}

// Test that the last handle's destruction withdraws the manager.
TEST_F(GenerateManagerTest, ShutDownWithdrawsTheManager) {
  ASSERT_EQ(vrd::STATUS_OK, mInitStatus);
  mHandle->destroy();
  mHandle = nullptr;
  EXPECT_THROW(vrdx::ExtensionManager::instance(), vrdx::StatusException);
  EXPECT_EQ(vrd::STATUS_NOT_INITIALIZED, run(L"test.E", nullptr));
}

} // namespace
