//===- vrdx/ReportsAccumulator.h - Merging report sets per target ---------===//
#ifndef VRDX_REPORTSACCUMULATOR_H
#define VRDX_REPORTSACCUMULATOR_H

#include "vrd/Export.h"

#include <cstdint>
#include <map>
#include <memory>

namespace vrdx {

class Reports;

/// Decides how the report sets a reporting strategy hands over under one
/// target key (a leaf id, a shape id, or 0 for the whole initial shape) are
/// merged, and what each target holds in the end. Encoders pick one of the
/// ready-made accumulators or derive their own. One accumulator is used by
/// one thread at a time; none of them locks.
class VRD_API ReportsAccumulator {
public:
  /// Target key to report set, ascending by key. The strategy owns it; the
  /// accumulator changes it in place and never stores a null set in it.
  using TargetMap = std::map<uint32_t, std::shared_ptr<Reports>>;

  ReportsAccumulator();

  /// Merges \p reports (may be null: no reports) into the entry of
  /// \p targetKey, creating the entry when it is missing. The incoming set is
  /// never changed or kept.
  virtual void add(TargetMap& targets, uint32_t targetKey, const std::shared_ptr<Reports>& reports) = 0;
  /// Called once, after the last add.
  virtual void finalize(TargetMap& targets) = 0;

  /// Virtual so that an owner holding a derived accumulator through this
  /// base deletes it completely.
  virtual ~ReportsAccumulator();

protected:
  ReportsAccumulator(const ReportsAccumulator&) = default;
  ReportsAccumulator& operator=(const ReportsAccumulator&) = default;
};

} // namespace vrdx

#endif // VRDX_REPORTSACCUMULATOR_H
