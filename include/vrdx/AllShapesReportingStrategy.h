//===- vrdx/AllShapesReportingStrategy.h - Reports of a whole initial shape ===//
#ifndef VRDX_ALLSHAPESREPORTINGSTRATEGY_H
#define VRDX_ALLSHAPESREPORTINGSTRATEGY_H

#include "vrd/Export.h"
#include "vrdx/ReportingStrategy.h"

#include <cstddef>
#include <memory>

namespace vrdx {

class GenerateContext;
class ReportsAccumulator;

/// Files the reports of every shape that has any, by ascending shape id,
/// under the whole initial shape. Answers domain-less look-ups only: null
/// when no shape reported.
class VRD_API AllShapesReportingStrategy : public ReportingStrategy {
public:
  /// Reads the tree of initial shape \p initialShapeIndex (generating it
  /// when the context has not yet), hands its report sets to \p accumulator
  /// and finalizes it once. Keeps no reference to the context, the
  /// accumulator or the shapes. What producing the tree or the accumulator
  /// throws leaves this function; std::invalid_argument for a null
  /// accumulator.
  static std::shared_ptr<ReportingStrategy> create(GenerateContext& context, size_t initialShapeIndex,
                                                   std::shared_ptr<ReportsAccumulator> accumulator);

  AllShapesReportingStrategy();
  ~AllShapesReportingStrategy() override;

protected:
  AllShapesReportingStrategy(const AllShapesReportingStrategy&) = default;
  AllShapesReportingStrategy& operator=(const AllShapesReportingStrategy&) = default;
};

} // namespace vrdx

#endif // VRDX_ALLSHAPESREPORTINGSTRATEGY_H
