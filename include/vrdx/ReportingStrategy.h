//===- vrdx/ReportingStrategy.h - Report sets of an initial shape ---------===//
#ifndef VRDX_REPORTINGSTRATEGY_H
#define VRDX_REPORTINGSTRATEGY_H

#include "vrd/Export.h"

#include <cstdint>
#include <memory>

namespace vrdx {

class Reports;

/// The report sets of one initial shape, read from its shape tree and merged
/// by an accumulator while the strategy was created; afterwards it only
/// answers look-ups, from any number of threads. Each kind answers either
/// domain-less look-ups or look-ups by shape id and throws
/// std::domain_error for the other.
class VRD_API ReportingStrategy {
public:
  ReportingStrategy();
  virtual ~ReportingStrategy();

  /// The report set of the whole initial shape. Where there is none, the
  /// reference is to one process-wide null pointer; otherwise it stays valid
  /// while the strategy lives.
  virtual const std::shared_ptr<Reports>& getReports() const = 0;
  /// The report set filed under shape \p shapeId, or the process-wide null
  /// pointer.
  virtual const std::shared_ptr<Reports>& getReports(uint32_t shapeId) const = 0;

protected:
  ReportingStrategy(const ReportingStrategy&) = default;
  ReportingStrategy& operator=(const ReportingStrategy&) = default;
};

} // namespace vrdx

#endif // VRDX_REPORTINGSTRATEGY_H
