//===- core/reports/Summary.cpp - Passes that summarise report targets ----===//
#include "core/reports/Summary.h"

#include "vrdx/Reports.h"

#include <cstdint>

namespace vrdx {

namespace {

/// Gives each entry of \p list to the handler of its key, made by \p make
/// when the key is new.
template <typename List, typename Make>
void feed(HandlerSummary::HandlerTable& table, const List& list, const Make& make) {
  for (const auto& entry : list) {
    // The table keeps a raw pointer to the key text, so the report set must outlive the table. The
    // reference is used up before the next look-up, which may move the entries.
    std::unique_ptr<Handler>& handler = table[entry.first.get()];
    if (!handler)
      handler = make();
    // The entry's value type picks the add overload. A handler made for another type ignores the
    // value.
    handler->add(entry.second);
  }
}

template <typename MakeFloat, typename MakeBool, typename MakeString>
HandlerSummary::HandlerTable makeHandlers(const Reports& reports, const MakeFloat& makeFloat, const MakeBool& makeBool,
                                          const MakeString& makeString) {
  HandlerSummary::HandlerTable table;
  // The order of the three calls decides conflicts. If "area" is 2.0 in the floats and true in the
  // bools, the float list makes the handler and the bool is ignored.
  feed(table, reports.mFloats, makeFloat);
  feed(table, reports.mBools, makeBool);
  feed(table, reports.mStrings, makeString);
  return table;
}

// A new key starts at zero. Keys are compared by text, so separate string objects with equal text
// share one count.
template <typename List> void count(KeyTable<uint32_t>& counts, const List& list) {
  for (const auto& entry : list)
    ++counts[entry.first.get()];
}

} // namespace

Summary::~Summary() = default;

void Summary::apply(const ReportsAccumulator::TargetMap& in, ReportsAccumulator::TargetMap& out) const {
  // Stands in for a null set, so that its key still gets a target in the output.
  static const Reports kNoReports;
  for (const auto& [key, reports] : in) {
    // Summarised straight into the entry an earlier pass made: the same
    // lists as appending a new set, without making one.
    std::shared_ptr<Reports>& target = out[key];
    if (!target)
      target = std::make_shared<Reports>();
    summarize(reports ? *reports : kNoReports, *target);
  }
}

// Counts across the three lists before anything is written: "area" twice in the floats and once in
// the strings gives "area_n" = 3.0.
void Cardinality::summarize(const Reports& reports, Reports& out) const {
  KeyTable<uint32_t> counts;
  count(counts, reports.mBools);
  count(counts, reports.mFloats);
  count(counts, reports.mStrings);
  const auto sorted = counts.takeSorted();
  out.mFloats.reserve(out.mFloats.size() + sorted.size());
  for (const auto& [key, n] : sorted)
    out.mFloats.emplace_back(std::make_shared<const std::wstring>(*key + L"_n"), static_cast<double>(n));
}

// Folds the whole set first and emits afterwards, since a result is known only after the last
// value.
void HandlerSummary::summarize(const Reports& reports, Reports& out) const {
  HandlerTable handlers = createHandlers(reports);
  for (const auto& [key, handler] : handlers.takeSorted())
    handler->emit(*key, out);
}

// The lambdas bind the suffix, because feed calls its maker without arguments, once per new key.
HandlerSummary::HandlerTable Sum::createHandlers(const Reports& reports) const {
  return makeHandlers(
      reports, [] { return makeFloatSum(std::wstring()); }, [] { return makeBoolSum(std::wstring()); },
      [] { return makeStringSum(std::wstring()); });
}

HandlerSummary::HandlerTable AvgSum::createHandlers(const Reports& reports) const {
  return makeHandlers(reports, makeFloatAvgSum, makeBoolAvgSum, makeStringAvgSum);
}

HandlerSummary::HandlerTable MinMax::createHandlers(const Reports& reports) const {
  return makeHandlers(reports, makeFloatMinMaxer, makeBoolMinMaxer, makeStringMinMaxer);
}

} // namespace vrdx
