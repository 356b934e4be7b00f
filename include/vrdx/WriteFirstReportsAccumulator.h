//===- vrdx/WriteFirstReportsAccumulator.h - First value per key ----------===//
#ifndef VRDX_WRITEFIRSTREPORTSACCUMULATOR_H
#define VRDX_WRITEFIRSTREPORTSACCUMULATOR_H

#include "vrd/Export.h"
#include "vrdx/ReportsAccumulator.h"

#include <memory>

namespace vrdx {

/// Each target keeps, per key object and value type, the entry of the first
/// add that brought it; later entries of that key object are dropped. Keys
/// are told apart by identity, not text: two key strings with equal text are
/// both written. The accumulator remembers (and keeps alive) every key it
/// wrote for its whole life, so a second strategy run with it drops the keys
/// already written under the same target.
class VRD_API WriteFirstReportsAccumulator : public ReportsAccumulator {
public:
  /// A new write-first accumulator with nothing remembered.
  static std::shared_ptr<ReportsAccumulator> create();

  WriteFirstReportsAccumulator();
  ~WriteFirstReportsAccumulator() override;

protected:
  WriteFirstReportsAccumulator(const WriteFirstReportsAccumulator&) = default;
  WriteFirstReportsAccumulator& operator=(const WriteFirstReportsAccumulator&) = default;
};

} // namespace vrdx

#endif // VRDX_WRITEFIRSTREPORTSACCUMULATOR_H
