//===- core/reports/ReportingStrategyImpls.h - The three strategies -------===//
#ifndef VRD_CORE_REPORTS_REPORTINGSTRATEGYIMPLS_H
#define VRD_CORE_REPORTS_REPORTINGSTRATEGYIMPLS_H

#include "vrdx/AllShapesReportingStrategy.h"
#include "vrdx/LeafShapeReportingStrategy.h"
#include "vrdx/ReportsAccumulator.h"
#include "vrdx/SingleShapeReportingStrategy.h"

namespace vrdx {

/// The one null pointer every look-up without a set answers.
const std::shared_ptr<Reports>& noReports();

/// Each strategy holds only its finalized target map.
class LeafShapeReportingStrategyImpl final : public LeafShapeReportingStrategy {
public:
  // Expects a map that finalize has already run on; the constructor just moves it in.
  explicit LeafShapeReportingStrategyImpl(ReportsAccumulator::TargetMap targets);
  ~LeafShapeReportingStrategyImpl() override;
  // Throws std::domain_error, since sets are filed per leaf.
  const std::shared_ptr<Reports>& getReports() const override;
  // The reference points into mTargets or to noReports(), so use it only while the strategy lives.
  const std::shared_ptr<Reports>& getReports(uint32_t shapeId) const override;

private:
  // Keyed by leaf id and not changed by the look-ups, which keeps returned references valid.
  ReportsAccumulator::TargetMap mTargets;
};

// Answers for the whole initial shape; the overload with an id throws std::domain_error.
class AllShapesReportingStrategyImpl final : public AllShapesReportingStrategy {
public:
  explicit AllShapesReportingStrategyImpl(ReportsAccumulator::TargetMap targets);
  ~AllShapesReportingStrategyImpl() override;
  const std::shared_ptr<Reports>& getReports() const override;
  const std::shared_ptr<Reports>& getReports(uint32_t shapeId) const override;

private:
  ReportsAccumulator::TargetMap mTargets;
};

// Answers per shape id with the reports that shape carries itself; the overload without an id
// throws std::domain_error.
class SingleShapeReportingStrategyImpl final : public SingleShapeReportingStrategy {
public:
  explicit SingleShapeReportingStrategyImpl(ReportsAccumulator::TargetMap targets);
  ~SingleShapeReportingStrategyImpl() override;
  const std::shared_ptr<Reports>& getReports() const override;
  const std::shared_ptr<Reports>& getReports(uint32_t shapeId) const override;

private:
  ReportsAccumulator::TargetMap mTargets;
};

} // namespace vrdx

#endif // VRD_CORE_REPORTS_REPORTINGSTRATEGYIMPLS_H
