//===- core/encodeprep/Prototype.h - Geometry shared by instances -------===//
#ifndef VRD_CORE_ENCODEPREP_PROTOTYPE_H
#define VRD_CORE_ENCODEPREP_PROTOTYPE_H

#include "core/encodeprep/MeshMaterials.h"

#include "util/Material.h"
#include "util/Mesh.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace vrdx {

class Geometry;
class URI;

/// The meshes of one added geometry: shared by every instance whose
/// geometry is cached under the same URI object, or owned by one instance
/// when the geometry is not cached (null key). Its prepared form is made by
/// the first instanced fetch and kept for the preparator's life.
class Prototype {
public:
  Prototype(std::shared_ptr<URI> key, std::vector<std::shared_ptr<util::Mesh>> meshes);

  /// Bytes the meshes take, from the capacities of their containers;
  /// computed on the first call and kept.
  uint64_t estimateSize();
  /// The estimate of one mesh.
  static uint64_t estimateMeshSize(const util::Mesh& mesh);

  std::shared_ptr<URI> mKey;
  std::vector<std::shared_ptr<util::Mesh>> mMeshes;
  std::shared_ptr<Geometry> mPreparedGeometry;
  /// Positions of the meshes the clean-up emptied.
  std::set<size_t> mDroppedMeshes;
  int64_t mSizeEstimate = -1;
  /// Set once the first instanced fetch prepared it, whatever came out.
  bool mPrepared = false;
  /// Its prototype index in the fetch numbered mNumberedInFetch: every fetch
  /// numbers its prototypes from 0 in the order it meets them.
  int32_t mNumber = 0;
  uint64_t mNumberedInFetch = 0;

  /// The combination made last, with the materials it came from: shapes on
  /// one cached geometry mostly repeat their materials.
  std::optional<util::Material> mLastShapeMaterial;
  std::vector<util::Material> mLastMeshMaterials;
  std::shared_ptr<MeshMaterials> mLastCombined;
};

} // namespace vrdx

#endif // VRD_CORE_ENCODEPREP_PROTOTYPE_H
