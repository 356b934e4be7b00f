//===- core/reports/WriteFirstReportsAccumulatorImpl.h - First value ------===//
#ifndef VRD_CORE_REPORTS_WRITEFIRSTREPORTSACCUMULATORIMPL_H
#define VRD_CORE_REPORTS_WRITEFIRSTREPORTSACCUMULATORIMPL_H

#include "vrdx/ReportEntries.h"
#include "vrdx/WriteFirstReportsAccumulator.h"

#include <cstdint>
#include <map>
#include <set>

namespace vrdx {

/// Writes each key object once per target and value type.
class WriteFirstReportsAccumulatorImpl : public WriteFirstReportsAccumulator {
public:
  WriteFirstReportsAccumulatorImpl() = default;
  ~WriteFirstReportsAccumulatorImpl() override;

  void add(TargetMap& targets, uint32_t targetKey, const std::shared_ptr<Reports>& reports) override;
  void finalize(TargetMap& targets) override;

private:
  /// Keys held as shared pointers (ordered by address): a remembered key
  /// stays alive, so no new string can appear at its address and be taken
  /// for it.
  using KeySet = std::set<ReportText>;
  struct WrittenKeys {
    KeySet mBools;
    KeySet mFloats;
    KeySet mStrings;
  };
  std::map<uint32_t, WrittenKeys> mWritten;
};

} // namespace vrdx

#endif // VRD_CORE_REPORTS_WRITEFIRSTREPORTSACCUMULATORIMPL_H
