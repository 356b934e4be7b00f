//===- tests/core/reports/ReportsTestSupport.h - Report sets as text ------===//
#ifndef VRD_TESTS_CORE_REPORTS_REPORTSTESTSUPPORT_H
#define VRD_TESTS_CORE_REPORTS_REPORTSTESTSUPPORT_H

#include "vrdx/Reports.h"
#include "vrdx/ReportsAccumulator.h"

#include <charconv>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace vrdtest {

/// A new key or text object (each call a distinct object).
inline vrdx::ReportText text(const std::wstring& s) {
  return std::make_shared<const std::wstring>(s);
}

inline std::string narrow(const std::wstring& s) {
  return std::string(s.begin(), s.end());
}

inline std::string numberText(double x) {
  if (std::isnan(x))
    return "nan";
  char buffer[32];
  return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, x).ptr);
}

/// One line per entry, "<target> <list> <key> <value>", lists in the order
/// b, f, s; "<target> -" for a target with three empty lists and
/// "<target> null" for a null set.
inline std::vector<std::string> describe(const vrdx::ReportsAccumulator::TargetMap& targets) {
  std::vector<std::string> lines;
  for (const auto& [key, reports] : targets) {
    const std::string target = std::to_string(key) + " ";
    if (!reports) {
      lines.push_back(target + "null");
      continue;
    }
    if (reports->mBools.empty() && reports->mFloats.empty() && reports->mStrings.empty())
      lines.push_back(target + "-");
    for (const auto& [k, v] : reports->mBools)
      lines.push_back(target + "b " + narrow(*k) + (v ? " true" : " false"));
    for (const auto& [k, v] : reports->mFloats)
      lines.push_back(target + "f " + narrow(*k) + " " + numberText(v));
    for (const auto& [k, v] : reports->mStrings)
      lines.push_back(target + "s " + narrow(*k) + " " + narrow(*v));
  }
  return lines;
}

} // namespace vrdtest

#endif // VRD_TESTS_CORE_REPORTS_REPORTSTESTSUPPORT_H
