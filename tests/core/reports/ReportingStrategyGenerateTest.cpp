//===- tests/core/reports/ReportingStrategyGenerateTest.cpp - Inside vrd::generate ===//
#include "vrdx/AllShapesReportingStrategy.h"
#include "vrdx/AppendingReportsAccumulator.h"
#include "vrdx/LeafShapeReportingStrategy.h"
#include "vrdx/SingleShapeReportingStrategy.h"
#include "vrdx/SumReportsAccumulator.h"

#include "core/reports/ReportsTestSupport.h"
#include "core/rules/SRBFixtures.h"

#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrd/Generate.h"
#include "vrd/Init.h"
#include "vrd/InitialShape.h"
#include "vrd/InitialShapeBuilder.h"
#include "vrd/MemoryOutputCallbacks.h"
#include "vrd/ResolveMap.h"
#include "vrd/ResolveMapBuilder.h"
#include "vrdx/Encoder.h"
#include "vrdx/EncoderFactory.h"
#include "vrdx/EncoderInfoBuilder.h"
#include "vrdx/ExtensionManager.h"
#include "vrdx/Shape.h"
#include "vrdx/ShapeIterator.h"
#include "vrdx/URI.h"
#include "vrdx/URIUtils.h"
#include "vrdx/VRDUtils.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using vrdtest::describe;
using Lines = std::vector<std::string>;
template <typename T> using Owned = std::unique_ptr<T, vrdx::VRDUtils::ObjectDestroyer>;
using Encode = std::function<void(vrdx::GenerateContext&, size_t)>;

const wchar_t* const kEncoderId = L"com.ostrell.vrd.test.ReportingStrategyEncoder";

/// Runs the test's function as its encode step.
class StrategyEncoder : public vrdx::Encoder {
public:
  StrategyEncoder(const vrd::AttributeMap* options, vrd::Callbacks* callbacks, Encode* encode)
      : Encoder(kEncoderId, options, callbacks), mEncode(encode) {}
  vrd::ContentType getContentType() const override { return vrd::CT_GEOMETRY; }
  void encode(vrdx::GenerateContext& context, size_t initialShapeIndex) override {
    (*mEncode)(context, initialShapeIndex);
  }

private:
  Encode* mEncode;
};

class StrategyEncoderFactory : public vrdx::EncoderFactory {
public:
  explicit StrategyEncoderFactory(Encode* encode) : EncoderFactory(makeInfo()), mEncode(encode) {}
  vrdx::Encoder* create(const vrd::AttributeMap* options, vrd::Callbacks* callbacks) const override {
    return new StrategyEncoder(options, callbacks, mEncode);
  }

private:
  static const vrd::EncoderInfo* makeInfo() {
    vrdx::EncoderInfoBuilder builder;
    builder.setID(kEncoderId);
    builder.setName(L"Reporting strategies");
    builder.setDescription(L"Runs a test's reporting strategies inside generate.");
    builder.setType(vrd::CT_GEOMETRY);
    return builder.createAndReset();
  }
  Encode* mEncode;
};

/// The runtime with the test encoder, a resolve map naming "bin/Reports.srb"
/// and the unit square as initial shape.
class ReportingStrategyGenerateTest : public ::testing::Test {
protected:
  ReportingStrategyGenerateTest() : mBytes(testsrb::fixtureBytes("Reports")) {
    mRuntime.reset(vrd::init(nullptr, 0, vrd::LOG_FATAL));
    vrdx::ExtensionManager::instance().addFactory(new StrategyEncoderFactory(&mEncode));
    Owned<vrd::ResolveMapBuilder> resolveMapBuilder(vrd::ResolveMapBuilder::create());
    const auto uri =
        vrdx::URIUtils::createMemoryURI(reinterpret_cast<const uint8_t*>(mBytes.data()), mBytes.size(), L".srb");
    EXPECT_EQ(resolveMapBuilder->addEntry(L"bin/Reports.srb", uri->wstring().c_str(), false), vrd::STATUS_OK);
    mResolveMap.reset(resolveMapBuilder->createResolveMap());
    Owned<vrd::AttributeMapBuilder> attributes(vrd::AttributeMapBuilder::create());
    mAttributes.reset(attributes->createAttributeMap());
  }

  /// Generates the unit square from \p startRule with \p encode as the
  /// encoder's step; answers the generate status.
  vrd::Status generate(const wchar_t* startRule, Encode encode) {
    mEncode = std::move(encode);
    Owned<vrd::InitialShapeBuilder> builder(vrd::InitialShapeBuilder::create());
    const double vertices[] = {0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1};
    const uint32_t indices[] = {0, 1, 2, 3};
    const uint32_t faceCounts[] = {4};
    EXPECT_EQ(builder->setGeometry(vertices, 12, indices, 4, faceCounts, 1), vrd::STATUS_OK);
    EXPECT_EQ(builder->setAttributes(L"bin/Reports.srb", startRule, 1234, L"lot", mAttributes.get(), mResolveMap.get()),
              vrd::STATUS_OK);
    Owned<const vrd::InitialShape> shape(builder->createInitialShape());
    const vrd::InitialShape* shapes[] = {shape.get()};
    Owned<vrd::MemoryOutputCallbacks> callbacks(
        vrd::MemoryOutputCallbacks::create(vrd::SimpleOutputCallbacks::SE_UTF8, L"generate.log"));
    const wchar_t* ids[] = {kEncoderId};
    const vrd::AttributeMap* options[] = {mAttributes.get()};
    return vrd::generate(shapes, 1, nullptr, ids, 1, options, callbacks.get(), nullptr, nullptr, nullptr, nullptr);
  }

  std::string mBytes;
  Encode mEncode;
  Owned<const vrd::Object> mRuntime;
  Owned<const vrd::ResolveMap> mResolveMap;
  Owned<const vrd::AttributeMap> mAttributes;
};

/// The leaves of the tree with their parents, in leaf order.
std::vector<std::pair<int32_t, int32_t>> leafParents(vrdx::GenerateContext& context, size_t index) {
  std::vector<std::pair<int32_t, int32_t>> out;
  const auto leaves = vrdx::LeafIterator::create(context, index);
  while (const auto shape = leaves->getNext())
    out.emplace_back(shape->getID(), shape->getParentID());
  return out;
}

Lines entry(const vrdx::ReportingStrategy& strategy, uint32_t id) {
  return describe({{id, strategy.getReports(id)}});
}

// Test the three strategies on a derived tree whose rules report on the
// root (1), on an inner shape (2) and on two of its children (4, 5), beside a
// child without reports (3); each of 3, 4 and 5 ends in a leaf of its own.
TEST_F(ReportingStrategyGenerateTest, StrategiesOverADerivedTree) {
  ASSERT_NE(mRuntime, nullptr);
  int runs = 0;
  const vrd::Status status = generate(L"Default$Lot", [&](vrdx::GenerateContext& context, size_t index) {
    ++runs;
    // Each shape whose rule made no successor ends in a leaf below it.
    EXPECT_EQ(leafParents(context, index), (std::vector<std::pair<int32_t, int32_t>>{{6, 3}, {7, 4}, {8, 5}}));
    const auto leaf =
        vrdx::LeafShapeReportingStrategy::create(context, index, vrdx::AppendingReportsAccumulator::create());
    EXPECT_EQ(entry(*leaf, 6), (Lines{"6 f area 10", "6 s kind lot"}));
    EXPECT_EQ(entry(*leaf, 7),
              (Lines{"7 b p true", "7 f area 5", "7 f area 20", "7 f area 10", "7 s kind c", "7 s kind lot"}));
    EXPECT_EQ(entry(*leaf, 8), (Lines{"8 b p true", "8 f h 2", "8 f area 20", "8 f area 10", "8 s kind lot"}));
    for (const uint32_t inner : {1u, 2u, 3u, 4u, 5u})
      EXPECT_EQ(entry(*leaf, inner), Lines{std::to_string(inner) + " null"});
    EXPECT_THROW(leaf->getReports(), std::domain_error);

    const auto single =
        vrdx::SingleShapeReportingStrategy::create(context, index, vrdx::AppendingReportsAccumulator::create());
    EXPECT_EQ(entry(*single, 2), (Lines{"2 b p true", "2 f area 20"}));
    EXPECT_EQ(entry(*single, 3), Lines{"3 null"});

    const auto all = vrdx::AllShapesReportingStrategy::create(context, index, vrdx::SumReportsAccumulator::create());
    EXPECT_EQ(describe({{0, all->getReports()}}), (Lines{"0 b p true", "0 f area 35", "0 f h 2", "0 s kind lot"}));
  });
  EXPECT_EQ(status, vrd::STATUS_OK);
  EXPECT_EQ(runs, 1);
}

// Test the leaf strategy on derived trees of a root above one reporting
// shape, and of a root without successors, with and without a report: the
// leaf below the last rule collects the path.
TEST_F(ReportingStrategyGenerateTest, SmallDerivedTrees) {
  ASSERT_NE(mRuntime, nullptr);
  const auto leafEntry = [](vrdx::GenerateContext& context, size_t index,
                            std::shared_ptr<vrdx::ReportsAccumulator> accumulator, uint32_t id) {
    return entry(*vrdx::LeafShapeReportingStrategy::create(context, index, std::move(accumulator)), id);
  };
  struct Row {
    const wchar_t* startRule;
    Lines appending;
    Lines summed;
    uint32_t leaf;
  };
  const std::vector<Row> rows{
      {L"Default$Pair", {"3 f h 2", "3 f h 1"}, {"3 f h 3"}, 3},
      {L"Default$Solo", {"2 f area 1"}, {"2 f area 1"}, 2},
      {L"Default$Bare", {"2 null"}, {"2 null"}, 2},
  };
  for (const Row& row : rows) {
    Lines appending;
    Lines summed;
    EXPECT_EQ(generate(row.startRule,
                       [&](vrdx::GenerateContext& context, size_t index) {
                         appending = leafEntry(context, index, vrdx::AppendingReportsAccumulator::create(), row.leaf);
                         summed = leafEntry(context, index, vrdx::SumReportsAccumulator::create(), row.leaf);
                       }),
              vrd::STATUS_OK);
    EXPECT_EQ(appending, row.appending) << vrdtest::narrow(row.startRule);
    EXPECT_EQ(summed, row.summed) << vrdtest::narrow(row.startRule);
  }
}

} // namespace
