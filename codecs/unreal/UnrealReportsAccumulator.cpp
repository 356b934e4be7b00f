//===- codecs/unreal/UnrealReportsAccumulator.cpp - Reports per initial shape ===//
#include "codecs/unreal/UnrealReportsAccumulator.h"

#include "codecs/unreal/ValueTexts.h"

#include "vrdx/Reports.h"

#include <map>
#include <string>

namespace unreal {

namespace {

// Texts per key, each value followed by ";", the last ";" dropped.
template <typename Entries, typename TextOf>
void appendJoined(const Entries& entries, TextOf textOf, vrdx::StringReportEntries& out) {
  // The map groups repeated keys and sorts them, while values of one key keep their input order:
  // b=x, a=y, b=z gives a="y", b="x;z".
  std::map<std::wstring, std::wstring> joined;
  for (const auto& [key, value] : entries) {
    std::wstring& text = joined[*key];
    text += textOf(value);
    text += L';';
  }
  for (auto& [key, text] : joined) {
    // Each text here has received at least one ";", so it is never empty. Only the last one goes:
    // the values "a" and "" give "a;".
    text.pop_back();
    out.emplace_back(std::make_shared<const std::wstring>(key), std::make_shared<const std::wstring>(text));
  }
}

// Reads the given set and fills a new one. A key's sum starts at 0.0 when the map first meets it,
// so 1.5 and 2.0 under one key become a single 3.5.
std::shared_ptr<vrdx::Reports> summary(const vrdx::Reports& reports) {
  auto result = std::make_shared<vrdx::Reports>();
  std::map<std::wstring, double> sums;
  for (const auto& [key, value] : reports.mFloats)
    sums[*key] += value;
  for (const auto& [key, sum] : sums)
    result->mFloats.emplace_back(std::make_shared<const std::wstring>(key), sum);
  // Bools and texts share one output list but are joined separately, so a key used for both gets
  // two entries, the bool one first. A null text still holds its place: "a", null, "b" gives
  // "a;;b".
  appendJoined(
      reports.mBools, [](bool value) { return boolText(value); }, result->mStrings);
  appendJoined(
      reports.mStrings, [](const vrdx::ReportText& value) { return value ? *value : std::wstring(); },
      result->mStrings);
  return result;
}

} // namespace

// Because the first set is shared with the caller, later calls for that key also change the
// caller's object.
void UnrealReportsAccumulator::add(TargetMap& targets, uint32_t targetKey,
                                   const std::shared_ptr<vrdx::Reports>& reports) {
  if (!reports)
    return;
  const auto found = targets.find(targetKey);
  if (found == targets.end() || !found->second)
    targets[targetKey] = reports;
  else
    found->second->append(reports);
}

// The summaries grow in a separate map, so an exception on the way leaves the targets as they
// were. Keys with a null set are dropped.
void UnrealReportsAccumulator::finalize(TargetMap& targets) {
  TargetMap summarized;
  for (const auto& [key, reports] : targets) {
    if (!reports)
      continue;
    std::shared_ptr<vrdx::Reports> made = summary(*reports);
    const auto [position, inserted] = summarized.emplace(key, made);
    if (!inserted)
      position->second->append(made);
  }
  // After the swap the local map holds the old sets and lets go of them on return.
  summarized.swap(targets);
}

} // namespace unreal
