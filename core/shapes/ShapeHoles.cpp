//===- core/shapes/ShapeHoles.cpp - Holes and layers over a shape's meshes ===//
#include "core/shapes/Shape.h"

// Counts holes, tests concavity and drops vertex layer 0 over the meshes of one shape, skipping
// null mesh slots. The geometry pointer is not tested, so a shape must have geometry first.
uint64_t Shape::countHoles() const {
  uint64_t count = 0;
  for (const util::Mesh* mesh : mGeometry->mMeshes) {
    if (mesh == nullptr)
      continue;
    // Each group is the outer face, its holes, then kNoIndex.
    bool atOuter = true;
    // Entries 4, 7, 9, kNoIndex, 2 count 2 holes: 4 and 2 are outer faces.
    for (uint32_t entry : mesh->mHoles) {
      if (entry == util::kNoIndex)
        atOuter = true;
      else if (atOuter)
        atOuter = false;
      else
        ++count;
    }
  }
  return count;
}

bool Shape::isConcave() const {
  for (const util::Mesh* mesh : mGeometry->mMeshes)
    if (mesh != nullptr && mesh->isConcave())
      return true;
  return false;
}

void Shape::removeTrackingVertexLayers() {
  bool tracked = false;
  for (const util::Mesh* mesh : mGeometry->mMeshes)
    tracked = tracked || (mesh != nullptr && !mesh->mVertexLayers.empty() && !mesh->mVertexLayers[0].empty());
  if (!tracked)
    return;
  // Reached only with a filled layer 0, so other shapes stay undetached.
  GeometryAssetProxy::detach(mGeometry);
  for (util::Mesh* mesh : mGeometry->mMeshes)
    if (mesh != nullptr)
      mesh->removeVertexLayer(0);
}
