//===- codecs/i3s/FieldStatistics.h - The counts behind a field's statistics
//
// Every attribute field of a layer gathers, over the whole encode, how often
// each of its values occurs; the statistics documents are computed from
// these counts at the end.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_I3S_FIELDSTATISTICS_H
#define VRD_CODECS_I3S_FIELDSTATISTICS_H

#include "vrdx/ReportEntries.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace i3s {

/// Counts are unsigned 64-bit: a count never goes negative, and a layer may
/// hold more than 2^31 features.
struct FieldStatistics {
  uint64_t trueCount = 0;
  uint64_t falseCount = 0;
  std::map<double, uint64_t> numericCounts;
  std::map<std::wstring, uint64_t> stringCounts;
  /// The features counted for the field, with or without a value.
  uint64_t totalCount = 0;
};

struct FieldInfo {
  /// 1, 2, 3, … in registration order; 0 is the object-id field.
  uint32_t index = 0;
  /// The report type: 1 string, 2 float, 3 bool.
  uint32_t type = 0;
  FieldStatistics statistics;
};

/// The fields of a layer by name, in name order.
using FieldTable = std::map<std::wstring, FieldInfo>;

/// Adds one feature's float (string) entries to the counts of the fields
/// they name; entries that name no field are skipped. Non-finite numbers are
/// not counted: they have no place in the summary, the histogram or a JSON
/// number.
void countNumericValues(const vrdx::FloatReportEntries& entries, FieldTable& fields);
void countStringValues(const vrdx::StringReportEntries& entries, FieldTable& fields);

/// The summary, histogram and frequency list of a field's numeric counts.
class FloatAnalyzer {
public:
  class Histogram {
  public:
    virtual ~Histogram() = default;
  };

  /// 256 bins over [minimum, maximum]; a value equal to the maximum falls
  /// in the last bin, and all values in bin 0 when the range is below 1e-25.
  class FixedHistogram : public Histogram {
  public:
    static constexpr size_t BINS = 256;
    FixedHistogram(const std::map<double, uint64_t>& counts, double minimum, double maximum);
    const std::array<uint64_t, BINS>& getCounts() const { return mCounts; }

  private:
    std::array<uint64_t, BINS> mCounts{};
  };

  /// \p counts must not be empty.
  explicit FloatAnalyzer(const std::map<double, uint64_t>& counts);

  uint64_t count = 0;
  double minimum = 0.0;
  double maximum = 0.0;
  double sum = 0.0;
  double average = 0.0;
  double variance = 0.0;
  double standardDeviation = 0.0;
  FixedHistogram histogram;
  /// (count, value) ascending by count, then value; the most frequent last.
  std::vector<std::pair<uint64_t, double>> frequencies;
};

/// Names with the next suffix to try for each.
using TakenNames = std::map<std::wstring, uint64_t>;

/// "name" when it is free, else "name_<n>" for the first free n from the
/// counter kept for "name" on (which moves past it); the result is taken
/// with counter 1.
std::wstring makeUniqueName(TakenNames& taken);

} // namespace i3s

#endif // VRD_CODECS_I3S_FIELDSTATISTICS_H
