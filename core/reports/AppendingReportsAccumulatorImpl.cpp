//===- core/reports/AppendingReportsAccumulatorImpl.cpp - Appending family ===//
#include "core/reports/AppendingReportsAccumulatorImpl.h"

#include "core/reports/Summary.h"

#include "vrdx/Reports.h"

#include <utility>

namespace vrdx {

AppendingReportsAccumulatorImpl::~AppendingReportsAccumulatorImpl() = default;

void AppendingReportsAccumulatorImpl::add(TargetMap& targets, uint32_t targetKey,
                                          const std::shared_ptr<Reports>& reports) {
  const auto found = targets.find(targetKey);
  // The first set is copied, never kept: later appends must not reach the
  // caller's set.
  if (found == targets.end())
    targets.emplace(targetKey, reports ? std::make_shared<Reports>(*reports) : std::make_shared<Reports>());
  else if (!found->second) // only a derived accumulator can have left a hole
    found->second = reports ? std::make_shared<Reports>(*reports) : std::make_shared<Reports>();
  else
    found->second->append(reports);
}

void AppendingReportsAccumulatorImpl::finalize(TargetMap&) {}

SumReportsAccumulatorImpl::~SumReportsAccumulatorImpl() = default;

void SumReportsAccumulatorImpl::finalize(TargetMap& targets) {
  TargetMap summarized;
  Sum().apply(targets, summarized);
  targets.swap(summarized);
}

SummarizingReportsAccumulatorImpl::~SummarizingReportsAccumulatorImpl() = default;

void SummarizingReportsAccumulatorImpl::finalize(TargetMap& targets) {
  TargetMap summarized;
  Cardinality().apply(targets, summarized);
  AvgSum().apply(targets, summarized);
  MinMax().apply(targets, summarized);
  targets.swap(summarized);
}

} // namespace vrdx
