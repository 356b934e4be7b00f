//===- tests/core/generation/DeriveEndToEndTest.cpp - A rule from the host call ===//
#include "HostFixtures.h"

#include "core/logging/RecordingLogHandler.h"
#include "core/rules/SRBFixtures.h"
#include "core/entrypoints/RuntimeTestSupport.h"

#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrd/EncoderInfo.h"
#include "vrd/Generate.h"
#include "vrd/Init.h"
#include "vrd/InitialShape.h"
#include "vrd/InitialShapeBuilder.h"
#include "vrd/MemoryOutputCallbacks.h"
#include "vrd/ResolveMap.h"
#include "vrd/ResolveMapBuilder.h"
#include "vrdx/ExtensionManager.h"
#include "vrdx/URI.h"
#include "vrdx/URIUtils.h"
#include "vrdx/VRDUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

template <typename T> using Owned = std::unique_ptr<T, vrdx::VRDUtils::ObjectDestroyer>;

/// The runtime, a resolve map that names the rule file "bin/Derive.srb" by
/// a memory URI of the fixture, and the unit square as initial shape.
class DeriveEndToEndTest : public ::testing::Test {
protected:
  DeriveEndToEndTest() : mBytes(testsrb::fixtureBytes("Derive")) {
    mRuntime.reset(vrd::init(nullptr, 0, vrd::LOG_WARNING));
    mLogAdded = vrd::addLogHandler(&mLog) == vrd::STATUS_OK;
    Owned<vrd::ResolveMapBuilder> resolveMapBuilder(vrd::ResolveMapBuilder::create());
    const auto uri =
        vrdx::URIUtils::createMemoryURI(reinterpret_cast<const uint8_t*>(mBytes.data()), mBytes.size(), L".srb");
    EXPECT_EQ(resolveMapBuilder->addEntry(L"bin/Derive.srb", uri->wstring().c_str(), false), vrd::STATUS_OK);
    mResolveMap.reset(resolveMapBuilder->createResolveMap());
    Owned<vrd::AttributeMapBuilder> attributes(vrd::AttributeMapBuilder::create());
    mAttributes.reset(attributes->createAttributeMap());
    // Failures of encoders reach the callbacks instead of being swallowed.
    EXPECT_EQ(attributes->setInt(L"errorHandling", 0), vrd::STATUS_OK);
    mStrictOptions.reset(attributes->createAttributeMap());
  }

  ~DeriveEndToEndTest() override {
    if (mLogAdded)
      (void)vrd::removeLogHandler(&mLog);
  }

  /// An initial shape over the unit square with \p ruleFile and \p startRule.
  Owned<const vrd::InitialShape> unitSquare(const wchar_t* ruleFile, const wchar_t* startRule) {
    Owned<vrd::InitialShapeBuilder> builder(vrd::InitialShapeBuilder::create());
    const double vertices[] = {0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1};
    const uint32_t indices[] = {0, 1, 2, 3};
    const uint32_t faceCounts[] = {4};
    EXPECT_EQ(builder->setGeometry(vertices, 12, indices, 4, faceCounts, 1), vrd::STATUS_OK);
    EXPECT_EQ(builder->setAttributes(ruleFile, startRule, 1234, L"lot", mAttributes.get(), mResolveMap.get()),
              vrd::STATUS_OK);
    return Owned<const vrd::InitialShape>(builder->createInitialShape());
  }

  /// The blocks of one generate call by name; its status in \p status.
  std::map<std::wstring, std::string> generate(const vrd::InitialShape* shape, vrd::Status& status,
                                               const vrd::AttributeMap* encoderOptions = nullptr) {
    Owned<vrd::MemoryOutputCallbacks> callbacks(
        vrd::MemoryOutputCallbacks::create(vrd::SimpleOutputCallbacks::SE_UTF8, L"generate.log"));
    const wchar_t* ids[] = {L"com.ostrell.vrd.core.AttributeEvalEncoder", L"com.ostrell.vrd.core.SRLPrintEncoder",
                            L"com.ostrell.vrd.core.SRLReportEncoder", L"com.ostrell.vrd.core.SRLErrorEncoder"};
    // Each encoder gets its validated options: its defaults, overridden by
    // \p encoderOptions.
    std::vector<Owned<const vrd::AttributeMap>> validated;
    std::vector<const vrd::AttributeMap*> options;
    for (const wchar_t* id : ids) {
      Owned<vrd::EncoderInfo> info(vrdx::ExtensionManager::instance().createEncoderInfo(id));
      const vrd::AttributeMap* map = nullptr;
      EXPECT_EQ(info->createValidatedOptionsAndStates(encoderOptions != nullptr ? encoderOptions : mStrictOptions.get(),
                                                      &map),
                vrd::STATUS_OK);
      validated.emplace_back(map);
      options.push_back(map);
    }
    status =
        vrd::generate(&shape, 1, nullptr, ids, 4, options.data(), callbacks.get(), nullptr, nullptr, nullptr, nullptr);
    std::map<std::wstring, std::string> blocks;
    for (size_t i = 0; i < callbacks->getNumBlocks(); ++i) {
      size_t size = 0;
      const uint8_t* data = callbacks->getBlock(i, &size);
      blocks[callbacks->getBlockName(i)] = std::string(reinterpret_cast<const char*>(data), size);
    }
    return blocks;
  }

  std::string mBytes;
  vrdtest::RecordingLogHandler mLog;
  bool mLogAdded = false;
  Owned<const vrd::Object> mRuntime;
  Owned<const vrd::ResolveMap> mResolveMap;
  Owned<const vrd::AttributeMap> mAttributes;
  Owned<const vrd::AttributeMap> mStrictOptions;
};

// Test a compiled rule from the host's call to the core encoders' outputs:
// attributes, prints in derivation order, the report, the warning of a
// builtin and the failure of a run with the rule's id.
TEST_F(DeriveEndToEndTest, RuleFileToEncoderOutputs) {
  ASSERT_NE(mRuntime, nullptr);
  const auto shape = unitSquare(L"bin/Derive.srb", L"Default$Lot");
  vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
  const auto blocks = generate(shape.get(), status);
  EXPECT_EQ(status, vrd::STATUS_OK);
  EXPECT_EQ(blocks.at(L"SRLReport.txt"), "  0     0 'Default$height' 10  [evalFloat]\r\n"
                                         "  0     0 'Default$label' 'lot' [evalString]\r\n"
                                         "  0     1 'n' 2.5\r\n");
  EXPECT_EQ(blocks.at(L"SRLPrint.txt"), "init\r\nLot\r\nA1\r\n0.668750643730164\r\n");
  const auto model = testsrb::decodeModel(mBytes, L"bin/Derive.srb");
  const SRB::Method* b = model->findMethod(L"Default$B()V");
  ASSERT_NE(b, nullptr);
  char ruleId[16];
  std::snprintf(ruleId, sizeof ruleId, "%4d", (1 << 16) | b->mIndex);
  const std::string& errors = blocks.at(L"SRLError.txt");
  const std::string failure = std::string("SRLError      0     3 ") + ruleId +
                              " 0xffffffff Generation failed: 'Array size 100001 exceeds maximum size 100000'. "
                              "Adding shape to leaves. Error code: -1.\n";
  ASSERT_GT(errors.size(), failure.size());
  EXPECT_EQ(errors.substr(errors.size() - failure.size()), failure);
  // The warning names B's method and the position of its sqrt call.
  char method[16];
  std::snprintf(method, sizeof method, "%4d", b->mClassFileIndex);
  const std::string warningStart = std::string("SRLWarning    0     3 ") + method + " 0x";
  ASSERT_EQ(errors.rfind(warningStart, 0), 0u) << errors;
  const std::string position = errors.substr(warningStart.size(), 8);
  const unsigned long pc = std::stoul(position, nullptr, 16);
  EXPECT_LT(pc, b->mCode.size());
  EXPECT_EQ(errors.substr(0, errors.size() - failure.size()),
            warningStart + position +
                " [Method: 'Default$B'] sqrt(): Invalid argument: -4.000000. Returning NaN. Argument must not be "
                "negative.\n");
  const auto texts = mLog.texts();
  const auto failed = std::find(texts.begin(), texts.end(), L"ShapeTree::generate() : Processor.run() failed.");
  ASSERT_NE(failed, texts.end());
  ASSERT_NE(failed + 1, texts.end());
  EXPECT_EQ(failed[1].rfind(L"SPU Dump:\n", 0), 0u);
}

// Test initial shapes that cannot be derived: one without a rule file and
// one whose start rule the rule file lacks fail with their status; the call
// answers 4.
TEST_F(DeriveEndToEndTest, UnderivableShapesFailWithTheirStatus) {
  ASSERT_NE(mRuntime, nullptr);
  struct Case {
    const wchar_t* ruleFile;
    const wchar_t* startRule;
    const char* status;
  };
  for (const Case& c :
       {Case{L"", L"Default$Lot", "(status 31)"}, Case{L"bin/Derive.srb", L"Default$Nowhere", "(status 39)"}}) {
    const auto shape = unitSquare(c.ruleFile, c.startRule);
    vrd::Status status = vrd::STATUS_OK;
    const auto blocks = generate(shape.get(), status);
    EXPECT_EQ(status, vrd::STATUS_NOT_ALL_IS_GENERATED);
    EXPECT_NE(blocks.at(L"generate.log").find(c.status), std::string::npos) << blocks.at(L"generate.log");
  }
}

/// Callbacks that keep the prints of every initial shape and cancel at the
/// 501st progress report that moves forward. While a shape derives longer
/// than the ask interval the host is asked again with the last value told,
/// so counting calls would make the cancel depend on the machine's speed.
class CancellingPrintCallbacks final : public vrdtest::RecordingCallbacks {
public:
  Continuation progress(float percentageCompleted) override {
    mProgress.push_back(percentageCompleted);
    if (percentageCompleted > mFurthest) {
      mFurthest = percentageCompleted;
      ++mForwardReports;
    }
    return mForwardReports == 501 ? CANCEL : CONTINUE;
  }
  vrd::Status srlPrint(size_t isIndex, int32_t shapeID, const wchar_t* text) override {
    mPrints += std::to_wstring(isIndex) + L" " + std::to_wstring(shapeID) + L" " + text;
    mShapes.insert(isIndex);
    return vrd::STATUS_OK;
  }
  std::wstring mPrints;
  std::set<size_t> mShapes;

private:
  float mFurthest = 0.0f;
  int mForwardReports = 0;
};

// Test a cancel answered between initial shapes while workers derive: the
// call answers 37 with the output of exactly the shapes before it, and the
// next call, on the pooled executor, repeats it byte for byte.
TEST_F(DeriveEndToEndTest, CancelStopsBetweenShapes) {
  ASSERT_NE(mRuntime, nullptr);
  const vrdhost::RuleFileMap resolveMap("Driver", L"bin/Driver.srb");
  const vrdhost::UnitSquares squares(L"bin/Driver.srb", L"Default$Start", 0, 1000, mAttributes.get(), resolveMap.get());
  const std::vector<const vrd::InitialShape*>& pointers = squares.pointers;
  const auto options = vrdhost::intMap(L"numberWorkerThreads", 4);
  const auto encoderOptions = vrdhost::validatedOptions(L"com.ostrell.vrd.core.SRLPrintEncoder", mStrictOptions.get());
  const wchar_t* ids[] = {L"com.ostrell.vrd.core.SRLPrintEncoder"};
  const vrd::AttributeMap* encoderOptionList[] = {encoderOptions.get()};

  std::wstring first;
  for (int call = 0; call < 2; ++call) {
    CancellingPrintCallbacks callbacks;
    EXPECT_EQ(vrd::generate(pointers.data(), pointers.size(), nullptr, ids, 1, encoderOptionList, &callbacks, nullptr,
                            nullptr, nullptr, options.get()),
              vrd::STATUS_CANCELED);
    EXPECT_EQ(callbacks.mShapes.size(), 501u);
    EXPECT_EQ(*callbacks.mShapes.rbegin(), 500u);
    if (call == 0)
      first = callbacks.mPrints;
    else
      EXPECT_EQ(callbacks.mPrints, first);
  }
  EXPECT_FALSE(first.empty());
}

/// Callbacks whose host loses patience: progress answers cancel once
/// 100 ms have passed since the call began.
class ImpatientCallbacks final : public vrdtest::RecordingCallbacks {
public:
  Continuation progress(float percentageCompleted) override {
    mProgress.push_back(percentageCompleted);
    return std::chrono::steady_clock::now() - mStart < std::chrono::milliseconds(100) ? CONTINUE : CANCEL;
  }
  const std::chrono::steady_clock::time_point mStart = std::chrono::steady_clock::now();
};

// Test rules that never end: the host's cancel reaches the running rules,
// whether they run on the calling thread or on workers, the call answers
// 37 well within a second without reporting the shape, and the pooled
// executor derives the next call.
TEST_F(DeriveEndToEndTest, EndlessRulesStopWhenTheHostCancels) {
  ASSERT_NE(mRuntime, nullptr);
  const vrdhost::RuleFileMap resolveMap("Driver", L"bin/Driver.srb");
  const auto encoderOptions = vrdhost::validatedOptions(L"com.ostrell.vrd.core.SRLPrintEncoder", mStrictOptions.get());
  const wchar_t* ids[] = {L"com.ostrell.vrd.core.SRLPrintEncoder"};
  const vrd::AttributeMap* encoderOptionList[] = {encoderOptions.get()};

  struct Case {
    const wchar_t* startRule; // Spin loops in the root's run; SpinFour in four successors
    int32_t workers;
  };
  for (const Case& c : {Case{L"Default$Spin", 0}, Case{L"Default$Spin", 2}, Case{L"Default$SpinFour", 2}}) {
    const auto options = vrdhost::intMap(L"numberWorkerThreads", c.workers);
    const std::wstring what = std::wstring(c.startRule) + L" on " + std::to_wstring(c.workers) + L" workers";
    mLog.clear();
    {
      const vrdhost::UnitSquares spinning(L"bin/Driver.srb", c.startRule, 0, 4, mAttributes.get(), resolveMap.get());
      ImpatientCallbacks callbacks;
      EXPECT_EQ(vrd::generate(spinning.pointers.data(), spinning.pointers.size(), nullptr, ids, 1, encoderOptionList,
                              &callbacks, nullptr, nullptr, nullptr, options.get()),
                vrd::STATUS_CANCELED)
          << what;
      // The host was asked with the progress it had been told: none.
      ASSERT_FALSE(callbacks.mProgress.empty()) << what;
      EXPECT_EQ(callbacks.mProgress, std::vector<float>(callbacks.mProgress.size(), 0.0f)) << what;
      EXPECT_TRUE(callbacks.mErrors.empty()) << what;
      const auto texts = mLog.texts();
      EXPECT_NE(
          std::find(texts.begin(), texts.end(), L"Processor::run() failed, exception caught: 'SPU: run cancelled.'"),
          texts.end())
          << what;
    }
    // No worker is left spinning: the next call gets the executor and
    // derives on it.
    const vrdhost::UnitSquares finals(L"bin/Driver.srb", L"Default$Final", 0, 4, mAttributes.get(), resolveMap.get());
    vrdtest::RecordingCallbacks callbacks;
    EXPECT_EQ(vrd::generate(finals.pointers.data(), finals.pointers.size(), nullptr, ids, 1, encoderOptionList,
                            &callbacks, nullptr, nullptr, nullptr, options.get()),
              vrd::STATUS_OK)
        << what;
  }
}

} // namespace
