//===- tests/codecs/unreal/UnrealPluginTest.cpp - Entry points and factory ===//
#include "codecs/unreal/UnrealPlugin.h"
#include "codecs/unreal/UnrealEncoderFactory.h"
#include "codecs/unreal/ds/CallLog.h"

#include "codecs/unreal/ThreadCount.h"
#include "support/UnusedExtensionManager.h"

#include "vrd/EncoderInfo.h"
#include "vrdx/StatusException.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Owns each distinct factory handed to it, as the real manager does.
class RecordingManager : public vrdtest::UnusedExtensionManager {
public:
  ~RecordingManager() override {
    for (vrdx::ExtensionFactory* factory : mOwned)
      delete factory;
  }
  void addFactory(vrdx::ExtensionFactory* factory) override {
    if (std::find(mOwned.begin(), mOwned.end(), factory) == mOwned.end())
      mOwned.push_back(factory);
    mAdded.push_back(factory);
  }

  std::vector<vrdx::ExtensionFactory*> mAdded;
  std::vector<vrdx::ExtensionFactory*> mOwned;
};

std::vector<unreal::ds::FacadeCall> calls(const std::string& function) {
  std::vector<unreal::ds::FacadeCall> found;
  for (const unreal::ds::FacadeCall& call : unreal::ds::recordedCalls())
    if (call.function == function)
      found.push_back(call);
  return found;
}

// A non-standard exception of the creation hook.
struct Odd {};

} // namespace

// Test the versions, the description of the one factory, and that its
// encoder is still missing.
TEST(UnrealPlugin, RegistersTheEncoderFactory) {
  EXPECT_EQ(3, getVersionMajor());
  EXPECT_EQ(3, getVersionMinor());
  RecordingManager manager;
  registerExtensionFactories(&manager);
  unregisterExtensionFactories(&manager);
  ASSERT_EQ(1u, manager.mAdded.size());
  auto* factory = dynamic_cast<vrdx::EncoderFactory*>(manager.mAdded[0]);
  ASSERT_NE(nullptr, factory);
  EXPECT_EQ(L"com.ostrell.vrd.unreal.encoder", factory->getID());
  EXPECT_EQ(L"Unreal Engine", factory->getName());
  EXPECT_EQ(vrd::CT_GEOMETRY, factory->getContentType());
  vrd::EncoderInfo* info = factory->createEncoderInfo();
  EXPECT_STREQ(L".udatasmith;", info->getExtensions());
  EXPECT_STREQ(L"Encodes geometry into the Datasmith (vrd-datasmith-scene 1) format.", info->getDescription());
  info->destroy();
  try {
    factory->create(nullptr, nullptr);
    FAIL() << "an encoder was made";
  } catch (const vrdx::StatusException& e) {
    EXPECT_EQ(vrd::STATUS_UNSPECIFIED_ERROR, e.getStatus());
    EXPECT_NE(std::string::npos, std::string(e.what()).find("not implemented: UnrealEncoder"));
  }
  registerExtensionFactories(nullptr);
}

// Test two factory lifetimes one after the other: each starts its own
// worker, runs the start-up and the shut-down once on it, and leaves no
// thread behind; a second registration adds the same factory.
TEST(UnrealPlugin, EachFactoryBracketsItsWorker) {
  const std::size_t before = vrdtest::threadCount();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    unreal::ds::clearRecordedCalls();
    std::thread::id worker;
    {
      RecordingManager manager;
      registerExtensionFactories(&manager);
      registerExtensionFactories(&manager);
      ASSERT_EQ(2u, manager.mAdded.size());
      EXPECT_EQ(manager.mAdded[0], manager.mAdded[1]);
      EXPECT_EQ(1u, manager.mOwned.size());
      EXPECT_EQ(before + 1, vrdtest::threadCount());
      worker = unreal::UnrealEncoderFactory::instance()->worker().workerId();
      EXPECT_NE(std::this_thread::get_id(), worker);
      ASSERT_EQ(1u, calls("FDatasmithExporterManager::Initialize").size());
      EXPECT_EQ(worker, calls("FDatasmithExporterManager::Initialize")[0].thread);
      EXPECT_TRUE(calls("FDatasmithExporterManager::Shutdown").empty());
    }
    ASSERT_EQ(1u, calls("FDatasmithExporterManager::Shutdown").size());
    EXPECT_EQ(worker, calls("FDatasmithExporterManager::Shutdown")[0].thread);
    EXPECT_EQ(1u, calls("FDatasmithExporterManager::Initialize").size());
    EXPECT_EQ(before, vrdtest::threadCount());
  }
}

// Test that a failing creation writes exactly one line to standard error,
// returns normally and leaves no factory or thread behind.
TEST(UnrealPlugin, CreationFailureGoesToStandardError) {
  const std::size_t before = vrdtest::threadCount();
  const std::pair<std::function<void()>, std::string> cases[] = {
      {[]() { throw std::runtime_error("no room"); }, "registerExtensionFactories caught exception: no room\n"},
      {[]() { throw Odd(); }, "registerExtensionFactories caught unknown exception: \n"},
  };
  for (const auto& [hook, line] : cases) {
    unreal::UnrealEncoderFactory::setCreationHook(hook);
    RecordingManager manager;
    testing::internal::CaptureStderr();
    registerExtensionFactories(&manager);
    EXPECT_EQ(line, testing::internal::GetCapturedStderr());
    EXPECT_TRUE(manager.mAdded.empty());
    EXPECT_EQ(before, vrdtest::threadCount());
  }
  unreal::UnrealEncoderFactory::setCreationHook({});
  RecordingManager manager;
  registerExtensionFactories(&manager);
  EXPECT_EQ(1u, manager.mAdded.size());
}

// Test that a second factory while one lives is refused before it starts
// anything, directly and through the entry point's guard, so there stays
// one worker; and that a factory made after the first is gone starts again.
TEST(UnrealPlugin, SecondFactoryWhileOneLivesIsRefused) {
  const std::size_t before = vrdtest::threadCount();
  {
    unreal::UnrealEncoderFactory first;
    EXPECT_EQ(before + 1, vrdtest::threadCount());
    try {
      unreal::UnrealEncoderFactory second;
      FAIL() << "a second factory was made";
    } catch (const std::logic_error& e) {
      EXPECT_STREQ("UnrealEncoderFactory: a factory already exists", e.what());
    }
    RecordingManager manager;
    testing::internal::CaptureStderr();
    registerExtensionFactories(&manager);
    EXPECT_EQ("registerExtensionFactories caught exception: UnrealEncoderFactory: a factory already exists\n",
              testing::internal::GetCapturedStderr());
    EXPECT_TRUE(manager.mAdded.empty());
    EXPECT_EQ(before + 1, vrdtest::threadCount());
  }
  EXPECT_EQ(before, vrdtest::threadCount());
  RecordingManager manager;
  registerExtensionFactories(&manager);
  EXPECT_EQ(1u, manager.mAdded.size());
  EXPECT_EQ(before + 1, vrdtest::threadCount());
}
