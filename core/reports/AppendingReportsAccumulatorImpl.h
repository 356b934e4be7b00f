//===- core/reports/AppendingReportsAccumulatorImpl.h - Appending family --===//
#ifndef VRD_CORE_REPORTS_APPENDINGREPORTSACCUMULATORIMPL_H
#define VRD_CORE_REPORTS_APPENDINGREPORTSACCUMULATORIMPL_H

#include "vrdx/AppendingReportsAccumulator.h"

namespace vrdx {

/// Appends every incoming set to its target; finalize keeps what it has.
class AppendingReportsAccumulatorImpl : public AppendingReportsAccumulator {
public:
  AppendingReportsAccumulatorImpl() = default;
  ~AppendingReportsAccumulatorImpl() override;

  void add(TargetMap& targets, uint32_t targetKey, const std::shared_ptr<Reports>& reports) override;
  void finalize(TargetMap& targets) override;
};

/// Appends, then replaces each target by its per-key sums.
class SumReportsAccumulatorImpl : public AppendingReportsAccumulatorImpl {
public:
  SumReportsAccumulatorImpl() = default;
  ~SumReportsAccumulatorImpl() override;

  void finalize(TargetMap& targets) override;
};

/// Appends, then replaces each target by its per-key counts, sums,
/// averages, minima and maxima.
class SummarizingReportsAccumulatorImpl : public AppendingReportsAccumulatorImpl {
public:
  SummarizingReportsAccumulatorImpl() = default;
  ~SummarizingReportsAccumulatorImpl() override;

  void finalize(TargetMap& targets) override;
};

} // namespace vrdx

#endif // VRD_CORE_REPORTS_APPENDINGREPORTSACCUMULATORIMPL_H
