//===- tests/core/generation/HostDerivationTest.cpp - Trees of generate calls ===//
#include "DriverFixtures.h"
#include "HostFixtures.h"

#include "core/entrypoints/RuntimeTestSupport.h"
#include "core/generation/GenerateContextImpl.h"
#include "core/generation/ShapeTreeGeneration.h"

#include "util/threads/ThreadedExecutor.h"
#include "vrd/Generate.h"
#include "vrd/Init.h"
#include "vrdx/Encoder.h"
#include "vrdx/EncoderFactory.h"
#include "vrdx/EncoderInfoBuilder.h"
#include "vrdx/URIUtils.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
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

/// Callbacks that keep the prints of each initial shape apart.
class PrintsByShape final : public vrdtest::RecordingCallbacks {
public:
  vrd::Status srlPrint(size_t isIndex, int32_t shapeID, const wchar_t* text) override {
    mPrints[isIndex] += std::to_wstring(shapeID) + L" " + text;
    return vrd::STATUS_OK;
  }
  std::map<size_t, std::wstring> mPrints;
};

// Test that the shapes of one generate call, derived one after another on
// the same worker, each give what they give alone: consecutive shapes differ
// in rule file, start rule, seed, footprint, attribute overrides (a rule
// attribute and the derivation limits), in how their runs end (a failed run,
// stopped limits, rules with and without successors) and so in what
// they leave in the processors, shape stacks and workers' caches. Each shape
// alone is derived by a generate call of its own; the call over all of them
// runs on 1, 0 and 8 workers.
TEST_F(HostDerivationTest, ConsecutiveShapesOnOneWorkerGiveWhatTheyGiveAlone) {
  ASSERT_NE(mRuntime, nullptr);
  const std::string driverBytes = testsrb::fixtureBytes("Driver");
  const std::string initBytes = testsrb::fixtureBytes("InitAttrs");
  Owned<vrd::ResolveMapBuilder> mapBuilder(vrd::ResolveMapBuilder::create());
  for (const auto& [key, bytes] : {std::pair<const wchar_t*, const std::string*>{L"bin/Driver.srb", &driverBytes},
                                   {L"bin/InitAttrs.srb", &initBytes}}) {
    const auto uri =
        vrdx::URIUtils::createMemoryURI(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size(), L".srb");
    ASSERT_EQ(mapBuilder->addEntry(key, uri->wstring().c_str(), false), vrd::STATUS_OK);
  }
  Owned<const vrd::ResolveMap> resolveMap(mapBuilder->createResolveMap());

  auto attributes = [](std::initializer_list<std::pair<const wchar_t*, double>> floats,
                       std::initializer_list<std::pair<const wchar_t*, int32_t>> ints) {
    Owned<vrd::AttributeMapBuilder> builder(vrd::AttributeMapBuilder::create());
    for (const auto& [key, value] : floats)
      EXPECT_EQ(builder->setFloat(key, value), vrd::STATUS_OK);
    for (const auto& [key, value] : ints)
      EXPECT_EQ(builder->setInt(key, value), vrd::STATUS_OK);
    return Owned<const vrd::AttributeMap>(builder->createAttributeMap());
  };
  const auto none = attributes({}, {});
  const auto tall = attributes({{L"height", 20.0}}, {{L"/srlenv/maxDerivationDepth", 2}});
  const auto shallow = attributes({}, {{L"/srlenv/maxDerivationDepth", 3}});
  const auto narrow = attributes({}, {{L"/srlenv/maxDerivationWidth", 3}});
  // The interpreter itself holds this one.
  const auto roomy = attributes({}, {{L"/srlenv/maxArraySize", 200000}});
  struct Lot {
    const wchar_t* ruleFile;
    const wchar_t* startRule;
    int32_t seed;
    const vrd::AttributeMap* attributes;
    double size;
  };
  const Lot lots[] = {
      {L"bin/Driver.srb", L"Default$Fail", 5, roomy.get(), 1},   // the array fits
      {L"bin/InitAttrs.srb", L"Default$Lot", 3, tall.get(), 30}, // an initialiser that prints
      {L"bin/Driver.srb", L"Default$Fail", 5, none.get(), 1},    // the run fails
      {L"bin/InitAttrs.srb", L"Default$Lot", 4, none.get(), 12}, // without overrides
      {L"bin/Driver.srb", L"Default$Rec", 6, shallow.get(), 1},  // the depth limit stops it
      {L"bin/Driver.srb", L"Default$Start", 9, none.get(), 1},   // a tree of random branches
      {L"bin/Driver.srb", L"Default$Four", 9, narrow.get(), 1},  // the width limit stops it
      {L"bin/Driver.srb", L"Default$Start", 10, none.get(), 1},  // another seed
      {L"bin/InitAttrs.srb", L"Default$Lot", 3, tall.get(), 30}, // the first one again
  };
  std::vector<Owned<const vrd::InitialShape>> shapes;
  std::vector<const vrd::InitialShape*> pointers;
  for (const Lot& lot : lots) {
    const double s = lot.size;
    const double vertices[] = {0, 0, 0, s, 0, 0, s, 0, s, 0, 0, s};
    const uint32_t indices[] = {0, 1, 2, 3};
    const uint32_t faceCounts[] = {4};
    Owned<vrd::InitialShapeBuilder> builder(vrd::InitialShapeBuilder::create());
    ASSERT_EQ(builder->setGeometry(vertices, 12, indices, 4, faceCounts, 1), vrd::STATUS_OK);
    ASSERT_EQ(builder->setAttributes(lot.ruleFile, lot.startRule, lot.seed, L"lot", lot.attributes, resolveMap.get()),
              vrd::STATUS_OK);
    shapes.emplace_back(builder->createInitialShape());
    pointers.push_back(shapes.back().get());
  }

  // The dump of each initial shape and its prints, by index.
  struct Outputs {
    std::map<size_t, std::string> dumps;
    std::map<size_t, std::wstring> prints;
  };
  auto generate = [&](const vrd::InitialShape* const* first, size_t count, int32_t workers, size_t firstIndex) {
    const auto options = vrdhost::intMap(L"numberWorkerThreads", workers);
    const auto dumpOptions = vrdhost::intMap();
    const auto strict = vrdhost::intMap(L"errorHandling", 0);
    const auto printOptions = vrdhost::validatedOptions(L"com.ostrell.vrd.core.SRLPrintEncoder", strict.get());
    const wchar_t* ids[] = {kDumpEncoder, L"com.ostrell.vrd.core.SRLPrintEncoder"};
    const vrd::AttributeMap* encoderOptions[] = {dumpOptions.get(), printOptions.get()};
    PrintsByShape callbacks;
    mDumps.clear();
    EXPECT_EQ(vrd::generate(first, count, nullptr, ids, 2, encoderOptions, &callbacks, nullptr, nullptr, nullptr,
                            options.get()),
              vrd::STATUS_OK);
    Outputs outputs;
    const std::string header = "initial shape ";
    for (size_t at = mDumps.find(header); at != std::string::npos;) {
      const size_t next = mDumps.find(header, at + 1);
      const std::string dump = mDumps.substr(at, next == std::string::npos ? std::string::npos : next - at);
      const size_t index = std::stoul(dump.substr(header.size()));
      outputs.dumps[firstIndex + index] = dump.substr(dump.find('\n') + 1);
      at = next;
    }
    for (const auto& [index, prints] : callbacks.mPrints)
      outputs.prints[firstIndex + index] = prints;
    return outputs;
  };

  Outputs alone;
  for (size_t i = 0; i < pointers.size(); ++i) {
    Outputs one = generate(&pointers[i], 1, 1, i);
    alone.dumps.merge(one.dumps);
    alone.prints.merge(one.prints);
  }
  ASSERT_EQ(alone.dumps.size(), pointers.size());
  // The cases are what their comments say.
  EXPECT_EQ(alone.dumps[0].find("Generation failed: '"), std::string::npos) << alone.dumps[0];
  EXPECT_NE(alone.dumps[2].find("Generation failed: '"), std::string::npos) << alone.dumps[2];
  EXPECT_NE(alone.dumps[4].find("Maximum derivation depth reached (3)"), std::string::npos) << alone.dumps[4];
  EXPECT_NE(alone.dumps[6].find("Maximum derivation width reached (3)"), std::string::npos) << alone.dumps[6];
  EXPECT_NE(alone.prints[1].find(L"Lot"), std::wstring::npos) << alone.prints[1];
  EXPECT_NE(alone.dumps[5], alone.dumps[7]);
  EXPECT_EQ(alone.dumps[1], alone.dumps[8]);

  for (int32_t workers : {1, 0, 8}) {
    const Outputs together = generate(pointers.data(), pointers.size(), workers, 0);
    for (size_t i = 0; i < pointers.size(); ++i) {
      EXPECT_EQ(together.dumps.at(i), alone.dumps.at(i)) << "initial shape " << i << ", " << workers << " workers";
      EXPECT_EQ(together.prints.count(i) != 0 ? together.prints.at(i) : L"",
                alone.prints.count(i) != 0 ? alone.prints.at(i) : L"")
          << "initial shape " << i << ", " << workers << " workers";
    }
  }
}

} // namespace
