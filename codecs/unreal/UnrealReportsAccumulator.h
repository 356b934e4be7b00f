//===- codecs/unreal/UnrealReportsAccumulator.h - Reports per initial shape ===//
#ifndef VRD_CODECS_UNREAL_UNREALREPORTSACCUMULATOR_H
#define VRD_CODECS_UNREAL_UNREALREPORTSACCUMULATOR_H

#include "vrdx/AppendingReportsAccumulator.h"

#include <cstdint>
#include <memory>

namespace unreal {

/// Gathers the report sets of every shape of an initial shape, then leaves
/// per initial shape one float entry per float key (the sum), one text entry
/// per bool key ("True;False;…") and one per text key ("a;b"), keys
/// ascending, bool-made texts before the others.
class UnrealReportsAccumulator : public vrdx::AppendingReportsAccumulator {
public:
  /// The first set of a key is stored itself (not copied) and the sets of
  /// later calls are appended to it; a null set adds nothing.
  void add(TargetMap& targets, uint32_t targetKey, const std::shared_ptr<vrdx::Reports>& reports) override;
  /// Replaces every set by its summary (new sets with new key texts); the
  /// old sets are released unchanged.
  void finalize(TargetMap& targets) override;
};

} // namespace unreal

#endif // VRD_CODECS_UNREAL_UNREALREPORTSACCUMULATOR_H
