//===- tests/core/generation/HostDerivationTest.cpp - Trees of generate calls ===//
#include "DriverFixtures.h"
#include "HostFixtures.h"

#include "core/generation/GenerateContextImpl.h"
#include "core/generation/ShapeTreeGeneration.h"
#include "core/entrypoints/RuntimeTestSupport.h"

#include "util/threads/ThreadedExecutor.h"
#include "vrd/Generate.h"
#include "vrd/Init.h"
#include "vrdx/Encoder.h"
#include "vrdx/EncoderFactory.h"
#include "vrdx/EncoderInfoBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vrdhost::Owned;

/// Appends the tree of every initial shape it encodes, dumped as the driver
/// tests dump trees, to a text its test owns.
class TreeDumpEncoder final : public vrdx::Encoder {
public:
  TreeDumpEncoder(const std::wstring& id, const vrd::AttributeMap* options, vrd::Callbacks* callbacks, std::string& out)
      : vrdx::Encoder(id, options, callbacks), mOut(out) {}
  vrd::ContentType getContentType() const override { return vrd::CT_UNDEFINED; }
  void encode(vrdx::GenerateContext& context, size_t i) override {
    mOut += "initial shape " + std::to_string(i) + "\n" +
            vrddrv::dumpTree(*dynamic_cast<vrdx::GenerateContextImpl&>(context).getShapeTree(i));
  }

private:
  std::string& mOut;
};

constexpr const wchar_t* kDumpEncoder = L"test.TreeDumpEncoder";

class TreeDumpEncoderFactory final : public vrdx::EncoderFactory {
public:
  explicit TreeDumpEncoderFactory(std::string& out) : EncoderFactory(describe()), mOut(out) {}
  vrdx::Encoder* create(const vrd::AttributeMap* options, vrd::Callbacks* callbacks) const override {
    return new TreeDumpEncoder(getID(), options, callbacks, mOut);
  }

private:
  static const vrd::EncoderInfo* describe() {
    vrdx::EncoderInfoBuilder builder;
    builder.setID(kDumpEncoder);
    builder.setName(kDumpEncoder);
    builder.setDescription(kDumpEncoder);
    builder.setType(vrd::CT_UNDEFINED);
    builder.setDefaultOptions(vrdhost::intMap().release());
    return builder.createAndReset();
  }
  std::string& mOut;
};

/// Callbacks that keep the prints of every initial shape in call order.
class PrintCallbacks final : public vrdtest::RecordingCallbacks {
public:
  vrd::Status srlPrint(size_t isIndex, int32_t shapeID, const wchar_t* text) override {
    mPrints += std::to_wstring(isIndex) + L" " + std::to_wstring(shapeID) + L" " + text;
    return vrd::STATUS_OK;
  }
  std::wstring mPrints;
};

/// The runtime with the tree-dumping encoder, and the driver's rule file
/// under "bin/Driver.srb".
class HostDerivationTest : public ::testing::Test {
protected:
  HostDerivationTest() {
    mRuntime.reset(vrd::init(nullptr, 0, vrd::LOG_WARNING));
    if (mRuntime)
      vrdx::ExtensionManager::instance().addFactory(new TreeDumpEncoderFactory(mDumps));
  }

  struct Outputs {
    vrd::Status status;
    std::string dumps;
    std::wstring prints;
  };

  /// Dumps and prints of one generate call over unit squares with
  /// \p startRule and the seeds [firstSeed, endSeed), their attributes
  /// \p attributes, on \p workers workers.
  Outputs generate(const wchar_t* startRule, int32_t firstSeed, int32_t endSeed, const vrd::AttributeMap* attributes,
                   int32_t workers) {
    const vrdhost::UnitSquares squares(L"bin/Driver.srb", startRule, firstSeed, endSeed, attributes, mResolveMap.get());
    const auto options = vrdhost::intMap(L"numberWorkerThreads", workers);
    const auto strict = vrdhost::intMap(L"errorHandling", 0);
    const auto dumpOptions = vrdhost::intMap();
    const auto printOptions = vrdhost::validatedOptions(L"com.ostrell.vrd.core.SRLPrintEncoder", strict.get());
    const wchar_t* ids[] = {kDumpEncoder, L"com.ostrell.vrd.core.SRLPrintEncoder"};
    const vrd::AttributeMap* encoderOptions[] = {dumpOptions.get(), printOptions.get()};
    PrintCallbacks callbacks;
    mDumps.clear();
    Outputs outputs;
    outputs.status = vrd::generate(squares.pointers.data(), squares.pointers.size(), nullptr, ids, 2, encoderOptions,
                                   &callbacks, nullptr, nullptr, nullptr, options.get());
    outputs.dumps = mDumps;
    outputs.prints = callbacks.mPrints;
    return outputs;
  }

  std::string mDumps; // outlives the runtime, whose encoder factory writes it
  Owned<const vrd::Object> mRuntime;
  const vrdhost::RuleFileMap mResolveMap{"Driver", L"bin/Driver.srb"};
};

// Test the derivation limits through the host's call: the tree of each
// case, at 0 and at 2 workers, is the one the driver derives from a context
// with the same limits (its texts are pinned by the driver's tests); the
// partial trees still answer 0.
TEST_F(HostDerivationTest, LimitsOfTheInitialShapeStopItsTree) {
  ASSERT_NE(mRuntime, nullptr);
  struct Case {
    const wchar_t* startRule;
    int32_t depth;
    int32_t width;
    const char* limitText;
  };
  const Case cases[] = {
      {L"Default$Rec", 3, 100000,
       "3 parent 2 Rec state 0 seed 488708 print [0.681744575500488\n] error [0 -1 -1 "
       "Maximum derivation depth reached (3), aborting generate()!]\n"},
      {L"Default$Four", 1024, 3,
       "1 parent 0 Four state 0 seed 1234 error [0 -1 -1 Maximum derivation width "
       "reached (3), aborting derivation!]\n"},
      {L"Default$Four", 1, 3,
       "1 parent 0 Four state 0 seed 1234 error [0 -1 -1 Maximum derivation width "
       "reached (3), aborting derivation!]\n"},
  };
  for (const Case& c : cases) {
    Owned<vrd::AttributeMapBuilder> builder(vrd::AttributeMapBuilder::create());
    ASSERT_EQ(builder->setInt(L"/srlenv/maxDerivationDepth", c.depth), vrd::STATUS_OK);
    ASSERT_EQ(builder->setInt(L"/srlenv/maxDerivationWidth", c.width), vrd::STATUS_OK);
    Owned<const vrd::AttributeMap> attributes(builder->createAttributeMap());
    EnvironmentSettings settings;
    settings.maxDerivationDepth = c.depth;
    settings.maxDerivationWidth = c.width;
    util::ThreadedExecutor executor(0);
    const std::string expected =
        "initial shape 0\n" +
        vrddrv::dumpTree(*generateShapeTree(
            executor, vrddrv::makeContext(std::wstring(c.startRule) + L"()V", settings, 1234), false, false));
    ASSERT_NE(expected.find(c.limitText), std::string::npos) << expected;
    EXPECT_NE(expected.find("\nleaves\n"), std::string::npos) << expected;
    for (int32_t workers : {0, 2}) {
      const Outputs outputs = generate(c.startRule, 1234, 1235, attributes.get(), workers);
      EXPECT_EQ(outputs.status, vrd::STATUS_OK) << workers << " workers";
      EXPECT_EQ(outputs.dumps, expected) << workers << " workers";
    }
  }
}

// Test that a thousand initial shapes of the branching rule give the same
// trees and the same prints, byte for byte, on 0, 1 and 8 workers.
TEST_F(HostDerivationTest, TreesAndPrintsDoNotDependOnTheWorkerCount) {
  ASSERT_NE(mRuntime, nullptr);
  const auto attributes = vrdhost::intMap();
  const Outputs inline0 = generate(L"Default$Start", 0, 1000, attributes.get(), 0);
  EXPECT_EQ(inline0.status, vrd::STATUS_OK);
  EXPECT_NE(inline0.dumps.find("initial shape 999\n"), std::string::npos);
  EXPECT_NE(inline0.dumps.find(" Branch "), std::string::npos);
  EXPECT_FALSE(inline0.prints.empty());
  for (int32_t workers : {1, 8}) {
    const Outputs outputs = generate(L"Default$Start", 0, 1000, attributes.get(), workers);
    EXPECT_EQ(outputs.status, vrd::STATUS_OK) << workers << " workers";
    EXPECT_EQ(outputs.dumps, inline0.dumps) << workers << " workers";
    EXPECT_EQ(outputs.prints, inline0.prints) << workers << " workers";
  }
}

} // namespace
