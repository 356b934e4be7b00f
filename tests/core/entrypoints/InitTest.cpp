//===- tests/core/entrypoints/InitTest.cpp - Start-up and shut-down -------===//
#include "vrd/Init.h"

#include "core/logging/RecordingLogHandler.h"
#include "core/materials/PlenwickShader.h"
#include "core/entrypoints/RuntimeTestSupport.h"
#include "util/predicates/PredicateConstants.h"

#include "util/RuntimeErrorST.h"
#include "vrd/Generate.h"
#include "vrd/Log.h"

#include <boost/regex.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace vrdtest;
using ::testing::ElementsAre;

namespace {

/// Every start of these tests gets a fresh fake manager; the last one made is
/// kept for inspection.
class InitTest : public ::testing::Test {
protected:
  InitTest() : mScopedLog(mLog, vrd::LOG_TRACE) {
    vrd::setExtensionManagerMakerForTesting([this] {
      auto manager = std::make_unique<FakeExtensionManager>();
      mManager = manager.get();
      ++mManagersMade;
      return manager;
    });
  }
  ~InitTest() override {
    vrd::setExtensionManagerMakerForTesting(nullptr);
    vrd::setStartUpHookForTesting(nullptr);
  }

  /// What generate answers with null callbacks: 27 while up, 34 while down.
  static vrd::Status probe() {
    return vrd::generate(nullptr, 0, nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  }
  size_t countLogged(const std::wstring& text) const {
    const auto texts = mLog.texts();
    return static_cast<size_t>(std::count(texts.begin(), texts.end(), text));
  }
  size_t countMatching(const char* pattern) const {
    const boost::wregex re(std::wstring(pattern, pattern + std::strlen(pattern)));
    size_t n = 0;
    for (const std::wstring& text : mLog.texts())
      n += boost::regex_match(text, re) ? 1 : 0;
    return n;
  }

  RecordingLogHandler mLog;
  ScopedLogHandler mScopedLog;
  FakeExtensionManager* mManager = nullptr;
  int mManagersMade = 0;
};

constexpr const char* kVersionLine =
    R"(^Version: 3\.3\.11669 \| Build Date: .+ \| Build Config: \S+ \S+ \| OS: linux \| ARCH: x86_64$)";

// Test that every init answers its own handle and only the last destroy shuts
// the runtime down.
TEST_F(InitTest, RuntimeLivesWhileAnyHandleLives) {
  EXPECT_EQ(vrd::STATUS_NOT_INITIALIZED, probe());
  vrd::Status stat = vrd::STATUS_UNSPECIFIED_ERROR;
  const vrd::Object* first = vrd::init(nullptr, 0, vrd::LOG_TRACE, &stat);
  ASSERT_NE(nullptr, first);
  EXPECT_EQ(vrd::STATUS_OK, stat);
  stat = vrd::STATUS_UNSPECIFIED_ERROR;
  const vrd::Object* second = vrd::init(nullptr, 0, vrd::LOG_TRACE, &stat);
  ASSERT_NE(nullptr, second);
  EXPECT_EQ(vrd::STATUS_OK, stat);
  EXPECT_NE(first, second);
  EXPECT_EQ(1, mManagersMade);

  first->destroy();
  EXPECT_EQ(vrd::STATUS_ILLEGAL_CALLBACK_OBJECT, probe());
  second->destroy();
  EXPECT_EQ(vrd::STATUS_NOT_INITIALIZED, probe());
  EXPECT_EQ(nullptr, vrd::getExecutorPool());
  EXPECT_EQ(nullptr, vrd::getExtensionManager());
}

// Test that a start after a full shut-down logs the banner again, makes a new
// manager, and does not build the shader again.
TEST_F(InitTest, RestartAfterShutDown) {
  for (int round = 0; round < 2; ++round) {
    mLog.clear();
    const vrd::Object* handle = vrd::init(nullptr, 0, vrd::LOG_TRACE);
    ASSERT_NE(nullptr, handle);
    EXPECT_EQ(1u, countLogged(L"Pellion Vardel"));
    EXPECT_EQ(1u, countMatching(kVersionLine));
    handle->destroy();
  }
  EXPECT_EQ(2, mManagersMade);
  EXPECT_EQ(1u, vrd::getDefinePlenwickShaderCallCount());
}

// Test that the banner is info level: a start at warning level logs neither
// line.
TEST_F(InitTest, BannerIsFilteredAtWarningLevel) {
  const vrd::Object* handle = vrd::init(nullptr, 0, vrd::LOG_WARNING);
  ASSERT_NE(nullptr, handle);
  EXPECT_EQ(0u, countLogged(L"Pellion Vardel"));
  EXPECT_EQ(0u, countMatching(kVersionLine));
  handle->destroy();
}

// Test that every init sets the log level, also one that only adds paths, and
// passes its paths to the running manager.
TEST_F(InitTest, SecondInitSetsLevelAndAddsPaths) {
  const wchar_t* firstPaths[] = {L"/a"};
  const vrd::Object* first = vrd::init(firstPaths, 1, vrd::LOG_TRACE);
  ASSERT_NE(nullptr, first);
  const wchar_t* morePaths[] = {L"/b", L"/c"};
  const vrd::Object* second = vrd::init(morePaths, 2, vrd::LOG_ERROR, nullptr);
  ASSERT_NE(nullptr, second);
  EXPECT_EQ(vrd::LOG_ERROR, vrd::getLogLevel());
  using Paths = std::vector<std::wstring>;
  EXPECT_THAT(mManager->mInitCalls, ElementsAre(Paths{L"/a"}, Paths{L"/b", L"/c"}));
  EXPECT_EQ(1, mManagersMade);
  second->destroy();
  first->destroy();
}

// Test that a start-up that throws answers null with the frame's status and
// lines, leaves the runtime down, and the next init starts afresh.
TEST_F(InitTest, FailedStartUpCanBeRetried) {
  vrd::setStartUpHookForTesting([] { throw util::RuntimeErrorST("hook failure"); });
  vrd::Status stat = vrd::STATUS_OK;
  EXPECT_EQ(nullptr, vrd::init(nullptr, 0, vrd::LOG_TRACE, &stat));
  EXPECT_EQ(vrd::STATUS_UNSPECIFIED_ERROR, stat);
  EXPECT_EQ(1u, countLogged(L"vrd::init failed, exception caught: 'hook failure'"));
  EXPECT_EQ(1u, countLogged(L"Stacktrace: <Stacktrace not available>"));
  EXPECT_EQ(vrd::STATUS_NOT_INITIALIZED, probe());

  vrd::setStartUpHookForTesting(nullptr);
  mLog.clear();
  const vrd::Object* handle = vrd::init(nullptr, 0, vrd::LOG_TRACE, &stat);
  ASSERT_NE(nullptr, handle);
  EXPECT_EQ(vrd::STATUS_OK, stat);
  EXPECT_EQ(1u, countLogged(L"Pellion Vardel"));
  EXPECT_EQ(2, mManagersMade);
  EXPECT_EQ(vrd::STATUS_ILLEGAL_CALLBACK_OBJECT, probe());
  handle->destroy();
  EXPECT_EQ(vrd::STATUS_NOT_INITIALIZED, probe());
}

// Test the handle's XML text under the string-buffer rule.
TEST_F(InitTest, HandleToXML) {
  const vrd::Object* handle = vrd::init(nullptr, 0, vrd::LOG_WARNING);
  ASSERT_NE(nullptr, handle);
  char buffer[18];
  size_t size = sizeof(buffer);
  vrd::Status stat = vrd::STATUS_UNSPECIFIED_ERROR;
  handle->toXML(buffer, &size, &stat);
  EXPECT_STREQ("<LibraryHandle />", buffer);
  EXPECT_EQ(18u, size);
  EXPECT_EQ(vrd::STATUS_OK, stat);

  size = 17;
  handle->toXML(buffer, &size, &stat);
  EXPECT_EQ(18u, size);
  EXPECT_EQ(vrd::STATUS_STRING_TRUNCATED, stat);
  handle->destroy();
}

// Test that the predicate constants hold the IEEE double values and that
// start-up's recomputation agrees with them.
TEST_F(InitTest, PredicateConstants) {
  const vrd::Object* handle = vrd::init(nullptr, 0, vrd::LOG_WARNING);
  ASSERT_NE(nullptr, handle);
  handle->destroy();
  const double e = std::ldexp(1.0, -53);
  const util::predicates::PredicateConstants& c = util::predicates::predicateConstants();
  EXPECT_EQ(e, c.epsilon);
  EXPECT_EQ(134217729.0, c.splitter);
  EXPECT_EQ((3.0 + 8.0 * e) * e, c.resulterrbound);
  EXPECT_EQ((3.0 + 16.0 * e) * e, c.ccwerrboundA);
  EXPECT_EQ((2.0 + 12.0 * e) * e, c.ccwerrboundB);
  EXPECT_EQ((9.0 + 64.0 * e) * e * e, c.ccwerrboundC);
  EXPECT_EQ((7.0 + 56.0 * e) * e, c.o3derrboundA);
  EXPECT_EQ((3.0 + 28.0 * e) * e, c.o3derrboundB);
  EXPECT_EQ((26.0 + 288.0 * e) * e * e, c.o3derrboundC);
  EXPECT_NO_THROW(util::predicates::computePredicateConstants());
}

} // namespace
