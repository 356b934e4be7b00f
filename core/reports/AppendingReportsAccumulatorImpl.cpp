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
  // The three passes touch only the entry of their own key, so running them
  // entry by entry yields the same map as pass after pass, while each entry
  // is still in cache, and lets its appended set go right after.
  static const Reports kNoReports;
  const Cardinality count;
  const AvgSum sumAndAverage;
  const MinMax bounds;
  TargetMap summarized;
  for (auto& [key, reports] : targets) {
    auto out = std::make_shared<Reports>();
    const Reports& in = reports ? *reports : kNoReports;
    count.summarize(in, *out);
    sumAndAverage.summarize(in, *out);
    bounds.summarize(in, *out);
    summarized.emplace_hint(summarized.end(), key, std::move(out));
    reports.reset();
  }
  targets.swap(summarized);
}

} // namespace vrdx
