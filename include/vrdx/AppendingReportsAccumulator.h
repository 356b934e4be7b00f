//===- vrdx/AppendingReportsAccumulator.h - Keeping every report value ----===//
#ifndef VRDX_APPENDINGREPORTSACCUMULATOR_H
#define VRDX_APPENDINGREPORTSACCUMULATOR_H

#include "vrd/Export.h"
#include "vrdx/ReportsAccumulator.h"

#include <memory>

namespace vrdx {

/// Each target holds every entry of every set added under its key, in the
/// order of the add calls, duplicates included. Keeps no state between calls,
/// so one accumulator may serve several strategies in turn.
class VRD_API AppendingReportsAccumulator : public ReportsAccumulator {
public:
  /// A new appending accumulator owned by the shared pointer.
  static std::shared_ptr<ReportsAccumulator> create();

  AppendingReportsAccumulator();
  ~AppendingReportsAccumulator() override;

protected:
  AppendingReportsAccumulator(const AppendingReportsAccumulator&) = default;
  AppendingReportsAccumulator& operator=(const AppendingReportsAccumulator&) = default;
};

} // namespace vrdx

#endif // VRDX_APPENDINGREPORTSACCUMULATOR_H
