//===- tests/core/reports/ReportingStrategyGenerateTest.cpp - Inside vrd::generate ===//
#include "vrdx/AllShapesReportingStrategy.h"
#include "vrdx/AppendingReportsAccumulator.h"
#include "vrdx/LeafShapeReportingStrategy.h"
#include "vrdx/SingleShapeReportingStrategy.h"
#include "vrdx/SumReportsAccumulator.h"

#include "core/reports/ReportsTestSupport.h"
#include "support/FunctionEncoder.h"

#include "vrdx/Shape.h"
#include "vrdx/ShapeIterator.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using vrdtest::describe;
using Lines = std::vector<std::string>;

/// The runtime with the test encoder, a resolve map naming "bin/Reports.srb"
/// and the unit square as initial shape.
class ReportingStrategyGenerateTest : public ::testing::Test {
protected:
  ReportingStrategyGenerateTest() : mRun(L"com.ostrell.vrd.test.ReportingStrategyEncoder", "Reports") {}
  vrd::Status generate(const wchar_t* startRule, vrdtest::EncodeStep encode) {
    return mRun.generate(startRule, std::move(encode));
  }
  vrdtest::FunctionEncoderRun mRun;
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
  ASSERT_TRUE(mRun.started());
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
  ASSERT_TRUE(mRun.started());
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
