//===- codecs/i3s/FieldStatistics.cpp - The counts behind a field's statistics
#include "codecs/i3s/FieldStatistics.h"

#include <algorithm>
#include <cmath>

namespace i3s {

// Counts how often each value of a layer's fields occurs and turns the counts into summary
// numbers. The two counting functions look up each report entry by name in the same field table,
// and FloatAnalyzer later reads one numeric map in a single construction. The analyzer relies on
// the map's ascending keys and on finite values, which the counting step ensures. The unique name
// helper stands apart and shares only the caller's table of taken names.
void countNumericValues(const vrdx::FloatReportEntries& entries, FieldTable& fields) {
  for (const auto& [name, value] : entries) {
    // A NaN key would also break the strict ordering that the std::map of counts needs.
    if (name == nullptr || !std::isfinite(value))
      continue;
    const auto field = fields.find(*name);
    if (field != fields.end())
      ++field->second.statistics.numericCounts[value];
  }
}

void countStringValues(const vrdx::StringReportEntries& entries, FieldTable& fields) {
  static const std::wstring EMPTY;
  for (const auto& [name, value] : entries) {
    if (name == nullptr)
      continue;
    const auto field = fields.find(*name);
    // A null value still counts, under the empty string, so it shares its entry with values that
    // really are empty.
    if (field != fields.end())
      ++field->second.statistics.stringCounts[value != nullptr ? *value : EMPTY];
  }
}

FloatAnalyzer::FixedHistogram::FixedHistogram(const std::map<double, uint64_t>& counts, double minimum,
                                              double maximum) {
  const double range = maximum - minimum;
  for (const auto& [value, occurrences] : counts) {
    size_t bin = 0;
    // Guards the division below when all values are equal or nearly so.
    if (!(std::fabs(range) < 1e-25)) {
      const double clamped = std::clamp(value, minimum, maximum);
      // With minimum 0 and maximum 10, the value 5 gives bin 128, while 10 gives 256 and is pulled
      // back to 255, the last valid index.
      bin = std::min(static_cast<size_t>(BINS * (clamped - minimum) / range), BINS - 1);
    }
    mCounts[bin] += occurrences;
  }
}

namespace {

double sumOf(const std::map<double, uint64_t>& counts) {
  double sum = 0.0;
  for (const auto& [value, occurrences] : counts)
    sum += static_cast<double>(occurrences) * value;
  return sum;
}

uint64_t countOf(const std::map<double, uint64_t>& counts) {
  uint64_t count = 0;
  for (const auto& entry : counts)
    count += entry.second;
  return count;
}

} // namespace

// The initializers build on one another in the declaration order of the members: average needs sum
// and count, and the histogram needs both bounds. An empty map would make begin() and rbegin()
// invalid to dereference.
FloatAnalyzer::FloatAnalyzer(const std::map<double, uint64_t>& counts)
    : count(countOf(counts)), minimum(counts.begin()->first), maximum(counts.rbegin()->first), sum(sumOf(counts)),
      average(sum / static_cast<double>(count)), histogram(counts, minimum, maximum) {
  double squares = 0.0;
  frequencies.reserve(counts.size());
  for (const auto& [value, occurrences] : counts) {
    const double deviation = value - average;
    squares += static_cast<double>(occurrences) * (deviation * deviation);
    frequencies.emplace_back(occurrences, value);
  }
  // This is the population variance, divided by the count and not by count - 1: the values 1 and
  // 3, once each, give average 2 and variance 1.
  variance = squares / static_cast<double>(count);
  standardDeviation = std::sqrt(variance);
  std::sort(frequencies.begin(), frequencies.end());
}

std::wstring makeUniqueName(TakenNames& taken) {
  static const std::wstring BASE = L"name";
  std::wstring result = BASE;
  const auto base = taken.find(BASE);
  if (base != taken.end()) {
    uint64_t n = base->second;
    // With only "name" taken at counter 1, the result is "name_1" and the counter becomes 2, so
    // the next call starts at "name_2" without retrying the earlier suffixes.
    while (taken.count(result = BASE + L"_" + std::to_wstring(n)) != 0)
      ++n;
    base->second = n + 1;
  }
  taken.emplace(result, 1);
  return result;
}

} // namespace i3s
