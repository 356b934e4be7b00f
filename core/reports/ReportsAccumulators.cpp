//===- core/reports/ReportsAccumulators.cpp - The exported accumulators ---===//
#include "core/reports/AppendingReportsAccumulatorImpl.h"
#include "core/reports/WriteFirstReportsAccumulatorImpl.h"

#include "vrdx/SumReportsAccumulator.h"
#include "vrdx/SummarizingReportsAccumulator.h"

namespace vrdx {

// Defines the constructors and destructors of the public accumulator classes and the create
// functions that hand out their implementations. Each create returns a new object as a
// ReportsAccumulator pointer, so callers do not depend on the implementation classes.
ReportsAccumulator::ReportsAccumulator() = default;
ReportsAccumulator::~ReportsAccumulator() = default;

AppendingReportsAccumulator::AppendingReportsAccumulator() = default;
AppendingReportsAccumulator::~AppendingReportsAccumulator() = default;

SumReportsAccumulator::SumReportsAccumulator() = default;
SumReportsAccumulator::~SumReportsAccumulator() = default;

SummarizingReportsAccumulator::SummarizingReportsAccumulator() = default;
SummarizingReportsAccumulator::~SummarizingReportsAccumulator() = default;

WriteFirstReportsAccumulator::WriteFirstReportsAccumulator() = default;
WriteFirstReportsAccumulator::~WriteFirstReportsAccumulator() = default;

std::shared_ptr<ReportsAccumulator> AppendingReportsAccumulator::create() {
  return std::make_shared<AppendingReportsAccumulatorImpl>();
}

// The object derives from AppendingReportsAccumulatorImpl, not from SumReportsAccumulator, so a
// dynamic cast to the latter yields null.
std::shared_ptr<ReportsAccumulator> SumReportsAccumulator::create() {
  return std::make_shared<SumReportsAccumulatorImpl>();
}

std::shared_ptr<ReportsAccumulator> SummarizingReportsAccumulator::create() {
  return std::make_shared<SummarizingReportsAccumulatorImpl>();
}

// The object remembers the written keys of each target for its whole life; finalize does not clear
// them.
std::shared_ptr<ReportsAccumulator> WriteFirstReportsAccumulator::create() {
  return std::make_shared<WriteFirstReportsAccumulatorImpl>();
}

} // namespace vrdx
