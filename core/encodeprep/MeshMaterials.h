//===- core/encodeprep/MeshMaterials.h - Combined mesh materials --------===//
#ifndef VRD_CORE_ENCODEPREP_MESHMATERIALS_H
#define VRD_CORE_ENCODEPREP_MESHMATERIALS_H

#include "util/Material.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vrdx {

class Material;

/// The combined material of each of a prototype's meshes, in mesh order.
/// Shapes on one cached geometry mostly combine alike, so their instances
/// share one list instead of each holding copies.
struct MeshMaterials {
  std::vector<util::Material> mCombined;
  /// The named extension materials of the meshes the prepared prototype
  /// keeps, made by the first instanced fetch that needs them. They stay
  /// right for the preparator's life: its material cache and a prototype's
  /// dropped meshes never change once made.
  std::vector<std::shared_ptr<Material>> mShared;
  bool mSharedResolved = false;
  /// The batch of adds that last took a hold on the list (0: none yet).
  uint64_t mHeldInBatch = 0;
};

} // namespace vrdx

#endif // VRD_CORE_ENCODEPREP_MESHMATERIALS_H
