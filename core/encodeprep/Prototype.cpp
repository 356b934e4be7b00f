//===- core/encodeprep/Prototype.cpp - Geometry shared by instances -----===//
#include "core/encodeprep/Prototype.h"

namespace vrdx {

// Keeps the meshes that instances share and estimates their memory, with the sum made on first
// request and then reused.
Prototype::Prototype(std::shared_ptr<URI> key, std::vector<std::shared_ptr<util::Mesh>> meshes)
    : mKey(std::move(key)), mMeshes(std::move(meshes)) {}

uint64_t Prototype::estimateMeshSize(const util::Mesh& mesh) {
  uint64_t uvBytes = 0;
  for (const auto& uvSet : mesh.mUVSets)
    uvBytes += 16u * uvSet.capacity();
  const uint64_t records = 9u * mesh.mFaces.size() + 6u * mesh.mLines.size() + 3u * mesh.mPoints.size() +
                           10u * (mesh.mFaces.capacity() + mesh.mLines.capacity() + mesh.mPoints.capacity()) +
                           mesh.mMaterials.capacity() + 1u;
  // With every capacity but the name's at zero and no elements, records is 1 and the result is 416
  // plus the name's capacity.
  return 400u + mesh.mName.capacity() +
         24u * (mesh.mVertexCoords.capacity() + mesh.mVertexNormals.capacity() + mesh.mUVSets.capacity()) + uvBytes +
         16u * records + 4u * (mesh.mMaterialStarts.capacity() + mesh.mHoles.capacity());
}

uint64_t Prototype::estimateSize() {
  // Negative means not computed yet, so a sum of 0 is kept too. Changes to the meshes after the
  // first call are not counted.
  if (mSizeEstimate < 0) {
    uint64_t size = 0;
    for (const auto& mesh : mMeshes)
      size += estimateMeshSize(*mesh);
    mSizeEstimate = static_cast<int64_t>(size);
  }
  return static_cast<uint64_t>(mSizeEstimate);
}

} // namespace vrdx
