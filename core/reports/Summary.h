//===- core/reports/Summary.h - Passes that summarise report targets ------===//
#ifndef VRD_CORE_REPORTS_SUMMARY_H
#define VRD_CORE_REPORTS_SUMMARY_H

#include "core/reports/SummaryHandlers.h"

#include "vrdx/ReportsAccumulator.h"

#include <map>
#include <memory>
#include <string>

namespace vrdx {

class Reports;

/// One summarising pass over a target map.
class Summary {
public:
  virtual ~Summary();
  /// Appends the summary of \p reports to the lists of \p out.
  virtual void summarize(const Reports& reports, Reports& out) const = 0;
  /// Summarises each target of \p in (ascending key) and inserts the result
  /// into \p out, or appends it to the entry \p out already has: passes run
  /// one after the other into one map group their results per list.
  void apply(const ReportsAccumulator::TargetMap& in, ReportsAccumulator::TargetMap& out) const;
};

/// "<key>_n": the entries of each key text in all three lists, as floats.
class Cardinality final : public Summary {
public:
  void summarize(const Reports& reports, Reports& out) const override;
};

/// Folds each key through the handler its first list chose, then emits the
/// handlers in key text order.
class HandlerSummary : public Summary {
public:
  /// Key text (owned by the summarised set) to its handler.
  using HandlerTable = KeyTable<std::unique_ptr<Handler>>;

  void summarize(const Reports& reports, Reports& out) const override;
  /// Reads the float list, then the bool list, then the string list.
  virtual HandlerTable createHandlers(const Reports& reports) const = 0;
};

/// Per-key sums under the key text itself.
class Sum : public HandlerSummary {
public:
  HandlerTable createHandlers(const Reports& reports) const override;
};

/// Per-key "_sum" and "_avg".
class AvgSum final : public Sum {
public:
  HandlerTable createHandlers(const Reports& reports) const override;
};

/// Per-key "_min" and "_max".
class MinMax final : public HandlerSummary {
public:
  HandlerTable createHandlers(const Reports& reports) const override;
};

} // namespace vrdx

#endif // VRD_CORE_REPORTS_SUMMARY_H
