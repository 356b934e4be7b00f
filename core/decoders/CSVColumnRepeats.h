//===- core/decoders/CSVColumnRepeats.h - Columns that repeat -------------===//
#ifndef VRD_CORE_DECODERS_CSVCOLUMNREPEATS_H
#define VRD_CORE_DECODERS_CSVCOLUMNREPEATS_H

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace vrdx::csv {

// Tells, column by column, whether looking up recent cells pays. A column of
// values that rarely repeat (measures, ids, names) would pay a hash and a
// cache miss per cell for nothing, and push the cells of the columns that do
// repeat out of the cache. Such a column is left out for a while, then tried
// again: a file may change what a column holds further down.
class ColumnRepeats {
public:
  bool worthLookingUp(std::size_t column) {
    Column& state = mColumns[std::min(column, kColumns - 1)];
    if (state.pausedFor == 0)
      return true;
    --state.pausedFor;
    return false;
  }

  void lookedUp(std::size_t column, bool found) {
    Column& state = mColumns[std::min(column, kColumns - 1)];
    state.found += found ? 1 : 0;
    if (++state.lookUps < kWindow)
      return;
    if (state.found < kWindow / kRareShare)
      state.pausedFor = kPause;
    state.lookUps = 0;
    state.found = 0;
  }

private:
  // Columns past the last share its figures.
  static constexpr std::size_t kColumns = 64;
  // Look-ups judged at a time; a column that found fewer than one in
  // kRareShare of them skips the next kPause cells.
  static constexpr uint32_t kWindow = 64;
  static constexpr uint32_t kRareShare = 8;
  static constexpr uint32_t kPause = 1024;

  struct Column {
    uint32_t lookUps = 0;
    uint32_t found = 0;
    uint32_t pausedFor = 0;
  };
  std::array<Column, kColumns> mColumns{};
};

} // namespace vrdx::csv

#endif // VRD_CORE_DECODERS_CSVCOLUMNREPEATS_H
