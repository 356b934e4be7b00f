//===- vrdx/SummarizingReportsAccumulator.h - Per-key statistics ----------===//
#ifndef VRDX_SUMMARIZINGREPORTSACCUMULATOR_H
#define VRDX_SUMMARIZINGREPORTSACCUMULATOR_H

#include "vrd/Export.h"
#include "vrdx/AppendingReportsAccumulator.h"

#include <memory>

namespace vrdx {

/// Appends like AppendingReportsAccumulator; finalize replaces each target by
/// per-key statistics, keys in ascending text order within each group:
/// - floats: "<key>_n" (entries of the key in all three lists) for every key,
///   then "_sum" and "_avg" of float keys, then "_min" and "_max" (NaN is
///   ignored by both);
/// - bools: "_sum" (any true) and "_avg" (at least half true), then "_min"
///   (all true) and "_max" (any true);
/// - strings: "_sum" and "_avg" (the value met most often, on a tie the one
///   met first), then "_min" and "_max" by text, where an empty text counts
///   only when every value is empty.
/// The first list that holds a key decides its kind. Emitted keys and texts
/// are new strings.
class VRD_API SummarizingReportsAccumulator : public AppendingReportsAccumulator {
public:
  /// A new summarizing accumulator owned by the shared pointer.
  static std::shared_ptr<ReportsAccumulator> create();

  SummarizingReportsAccumulator();
  ~SummarizingReportsAccumulator() override;

protected:
  SummarizingReportsAccumulator(const SummarizingReportsAccumulator&) = default;
  SummarizingReportsAccumulator& operator=(const SummarizingReportsAccumulator&) = default;
};

} // namespace vrdx

#endif // VRDX_SUMMARIZINGREPORTSACCUMULATOR_H
