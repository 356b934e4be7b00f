//===- tests/core/reports/ReportsSharedTest.cpp - From a plug-in's side ---===//
#include "vrdx/AllShapesReportingStrategy.h"
#include "vrdx/AppendingReportsAccumulator.h"
#include "vrdx/GenerateContext.h"
#include "vrdx/LeafShapeReportingStrategy.h"
#include "vrdx/Reports.h"
#include "vrdx/SingleShapeReportingStrategy.h"
#include "vrdx/SumReportsAccumulator.h"
#include "vrdx/SummarizingReportsAccumulator.h"
#include "vrdx/WriteFirstReportsAccumulator.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

/// A plug-in's own accumulator on the exported base: keeps the last set.
class LastSetAccumulator : public vrdx::AppendingReportsAccumulator {
public:
  void add(TargetMap& targets, uint32_t key, const std::shared_ptr<vrdx::Reports>& reports) override {
    targets[key] = reports;
  }
  void finalize(TargetMap&) override {}
};

// Test that a plug-in reaching the core through the exported headers alone
// can create and run every accumulator, derive its own from an exported
// class and delete it through the base, and reach the strategies' create
// functions (which refuse a generate context that is not the core's).
TEST(ReportsShared, AccumulatorsAndStrategiesFromOutside) {
  const auto key = std::make_shared<const std::wstring>(L"h");
  const auto reports = std::make_shared<vrdx::Reports>(
      vrdx::BoolReportEntries{}, vrdx::FloatReportEntries{{key, 1.0}, {key, 2.0}}, vrdx::StringReportEntries{});
  const std::vector<std::pair<std::function<std::shared_ptr<vrdx::ReportsAccumulator>()>, size_t>> rows{
      {vrdx::AppendingReportsAccumulator::create, 2},
      {vrdx::WriteFirstReportsAccumulator::create, 1},
      {vrdx::SumReportsAccumulator::create, 1},
      {vrdx::SummarizingReportsAccumulator::create, 5}, // h_n, h_sum, h_avg, h_min, h_max
  };
  for (const auto& [create, floats] : rows) {
    const std::shared_ptr<vrdx::ReportsAccumulator> accumulator = create();
    vrdx::ReportsAccumulator::TargetMap targets;
    accumulator->add(targets, 3, reports);
    accumulator->finalize(targets);
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_EQ(targets.at(3)->mFloats.size(), floats);
  }

  std::unique_ptr<vrdx::ReportsAccumulator> own(new LastSetAccumulator);
  vrdx::ReportsAccumulator::TargetMap targets;
  own->add(targets, 1, reports);
  EXPECT_EQ(targets.at(1), reports);
  own.reset();

  vrdx::GenerateContext foreign(nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr);
  EXPECT_THROW(vrdx::LeafShapeReportingStrategy::create(foreign, 0, vrdx::AppendingReportsAccumulator::create()),
               std::invalid_argument);
  EXPECT_THROW(vrdx::AllShapesReportingStrategy::create(foreign, 0, vrdx::AppendingReportsAccumulator::create()),
               std::invalid_argument);
  EXPECT_THROW(vrdx::SingleShapeReportingStrategy::create(foreign, 0, vrdx::AppendingReportsAccumulator::create()),
               std::invalid_argument);
}

} // namespace
