//===- vrdx/LeafShapeReportingStrategy.h - Reports per leaf and its path ===//
#ifndef VRDX_LEAFSHAPEREPORTINGSTRATEGY_H
#define VRDX_LEAFSHAPEREPORTINGSTRATEGY_H

#include "vrd/Export.h"
#include "vrdx/ReportingStrategy.h"

#include <cstddef>
#include <memory>

namespace vrdx {

class GenerateContext;
class ReportsAccumulator;

/// Files, for every leaf shape, the reports of the leaf and then of each of
/// its ancestors up to the root under the leaf's id. Answers look-ups by
/// shape id only: a shape that is not a leaf, or whose path has no reports,
/// answers null.
class VRD_API LeafShapeReportingStrategy : public ReportingStrategy {
public:
  /// Reads the tree of initial shape \p initialShapeIndex (generating it
  /// when the context has not yet), hands its report sets to \p accumulator
  /// and finalizes it once. Keeps no reference to the context, the
  /// accumulator or the shapes. What producing the tree or the accumulator
  /// throws leaves this function; std::invalid_argument for a null
  /// accumulator.
  static std::shared_ptr<ReportingStrategy> create(GenerateContext& context, size_t initialShapeIndex,
                                                   std::shared_ptr<ReportsAccumulator> accumulator);

  LeafShapeReportingStrategy();
  ~LeafShapeReportingStrategy() override;

protected:
  LeafShapeReportingStrategy(const LeafShapeReportingStrategy&) = default;
  LeafShapeReportingStrategy& operator=(const LeafShapeReportingStrategy&) = default;
};

} // namespace vrdx

#endif // VRDX_LEAFSHAPEREPORTINGSTRATEGY_H
