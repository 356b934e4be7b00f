//===- core/reports/SummaryHandlers.h - Folding the values of one key -----===//
#ifndef VRD_CORE_REPORTS_SUMMARYHANDLERS_H
#define VRD_CORE_REPORTS_SUMMARYHANDLERS_H

#include "vrdx/ReportEntries.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vrdx {

class Reports;

/// Orders key texts by code unit, a proper prefix first.
struct ReportTextLess {
  bool operator()(const std::wstring* a, const std::wstring* b) const { return *a < *b; }
};

/// Folds the values of one key. Each kind takes the values of its own type;
/// the other two adds ignore theirs, because the first list that holds a key
/// decides its handler.
class Handler {
public:
  virtual ~Handler();
  virtual void add(const ReportText& value);
  virtual void add(bool value);
  virtual void add(double value);
  /// Appends the handler's results under \p key (plus suffixes) to the list
  /// of its value type in \p out.
  virtual void emit(const std::wstring& key, Reports& out) const = 0;
};

/// The string values of a key with their occurrence counts. It yields the
/// value met most often; on a tie the one met first.
class StringTally {
public:
  void add(const ReportText& value);
  /// Empty text when nothing was added.
  const std::wstring& winner() const;

private:
  std::vector<std::pair<ReportText, uint64_t>> mCounts; // in the order first met
  std::map<const std::wstring*, size_t, ReportTextLess> mIndex;
};

/// Handlers of the sum (suffix "" for the sum accumulator).
std::unique_ptr<Handler> makeFloatSum(std::wstring suffix);
std::unique_ptr<Handler> makeBoolSum(std::wstring suffix);
std::unique_ptr<Handler> makeStringSum(std::wstring suffix);

/// Handlers of sum and average ("_sum" and "_avg").
std::unique_ptr<Handler> makeFloatAvgSum();
std::unique_ptr<Handler> makeBoolAvgSum();
std::unique_ptr<Handler> makeStringAvgSum();

/// Handlers of minimum and maximum ("_min" and "_max").
std::unique_ptr<Handler> makeFloatMinMaxer();
std::unique_ptr<Handler> makeBoolMinMaxer();
std::unique_ptr<Handler> makeStringMinMaxer();

} // namespace vrdx

#endif // VRD_CORE_REPORTS_SUMMARYHANDLERS_H
