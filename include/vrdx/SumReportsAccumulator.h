//===- vrdx/SumReportsAccumulator.h - Per-key sums of report values -------===//
#ifndef VRDX_SUMREPORTSACCUMULATOR_H
#define VRDX_SUMREPORTSACCUMULATOR_H

#include "vrd/Export.h"
#include "vrdx/AppendingReportsAccumulator.h"

#include <memory>

namespace vrdx {

/// Appends like AppendingReportsAccumulator; finalize replaces each target by
/// one entry per key, keys in ascending text order: the sum of a float key
/// (added in list order), whether any value of a bool key was true, and for a
/// string key the value met most often (on a tie the one met first). The
/// first list that holds a key decides its kind; its values in the other
/// lists are ignored. Emitted keys and texts are new strings.
class VRD_API SumReportsAccumulator : public AppendingReportsAccumulator {
public:
  /// A new sum accumulator owned by the shared pointer.
  static std::shared_ptr<ReportsAccumulator> create();

  SumReportsAccumulator();
  ~SumReportsAccumulator() override;

protected:
  SumReportsAccumulator(const SumReportsAccumulator&) = default;
  SumReportsAccumulator& operator=(const SumReportsAccumulator&) = default;
};

} // namespace vrdx

#endif // VRDX_SUMREPORTSACCUMULATOR_H
