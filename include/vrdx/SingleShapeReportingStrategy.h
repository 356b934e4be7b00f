//===- vrdx/SingleShapeReportingStrategy.h - Reports per shape ===//
#ifndef VRDX_SINGLESHAPEREPORTINGSTRATEGY_H
#define VRDX_SINGLESHAPEREPORTINGSTRATEGY_H

#include "vrd/Export.h"
#include "vrdx/ReportingStrategy.h"

#include <cstddef>
#include <memory>

namespace vrdx {

class GenerateContext;
class ReportsAccumulator;

/// Files the reports of every shape that has any under that shape's own id.
/// Answers look-ups by shape id only: a shape without reports answers null.
class VRD_API SingleShapeReportingStrategy : public ReportingStrategy {
public:
  /// Reads the tree of initial shape \p initialShapeIndex (generating it
  /// when the context has not yet), hands its report sets to \p accumulator
  /// and finalizes it once. Keeps no reference to the context, the
  /// accumulator or the shapes. What producing the tree or the accumulator
  /// throws leaves this function; std::invalid_argument for a null
  /// accumulator.
  static std::shared_ptr<ReportingStrategy> create(GenerateContext& context, size_t initialShapeIndex,
                                                   std::shared_ptr<ReportsAccumulator> accumulator);

  SingleShapeReportingStrategy();
  ~SingleShapeReportingStrategy() override;

protected:
  SingleShapeReportingStrategy(const SingleShapeReportingStrategy&) = default;
  SingleShapeReportingStrategy& operator=(const SingleShapeReportingStrategy&) = default;
};

} // namespace vrdx

#endif // VRDX_SINGLESHAPEREPORTINGSTRATEGY_H
