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
    std::unique_ptr<Handler>& handler = table[entry.first.get()];
    if (!handler)
      handler = make();
    handler->add(entry.second);
  }
}

template <typename MakeFloat, typename MakeBool, typename MakeString>
HandlerSummary::HandlerTable makeHandlers(const Reports& reports, const MakeFloat& makeFloat, const MakeBool& makeBool,
                                          const MakeString& makeString) {
  HandlerSummary::HandlerTable table;
  feed(table, reports.mFloats, makeFloat);
  feed(table, reports.mBools, makeBool);
  feed(table, reports.mStrings, makeString);
  return table;
}

template <typename List> void count(std::map<const std::wstring*, uint32_t, ReportTextLess>& counts, const List& list) {
  for (const auto& entry : list)
    ++counts[entry.first.get()];
}

} // namespace

Summary::~Summary() = default;

void Summary::apply(const ReportsAccumulator::TargetMap& in, ReportsAccumulator::TargetMap& out) const {
  static const Reports kNoReports;
  for (const auto& [key, reports] : in) {
    std::shared_ptr<Reports> result = summarize(reports ? *reports : kNoReports);
    const auto found = out.find(key);
    if (found == out.end())
      out.emplace_hint(out.end(), key, std::move(result));
    else
      found->second->append(result);
  }
}

std::shared_ptr<Reports> Cardinality::summarize(const Reports& reports) const {
  std::map<const std::wstring*, uint32_t, ReportTextLess> counts;
  count(counts, reports.mBools);
  count(counts, reports.mFloats);
  count(counts, reports.mStrings);
  auto out = std::make_shared<Reports>();
  out->mFloats.reserve(counts.size());
  for (const auto& [key, n] : counts)
    out->mFloats.emplace_back(std::make_shared<const std::wstring>(*key + L"_n"), static_cast<double>(n));
  return out;
}

std::shared_ptr<Reports> HandlerSummary::summarize(const Reports& reports) const {
  const HandlerTable handlers = createHandlers(reports);
  auto out = std::make_shared<Reports>();
  for (const auto& [key, handler] : handlers)
    handler->emit(*key, *out);
  return out;
}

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
