//===- core/shapes/ShapeOcclusionMeshes.cpp - A shape's occluder meshes ---===//
#include "core/shapes/Shape.h"

namespace {

// A closed surface needs at least four faces.
constexpr size_t kMaxOpenFaceCount = 3;

} // namespace

// With closedOnly the face count is tested twice: before welding, to spare that work for a mesh
// too small to be closed, and again on the welded mesh, which is the one handed out. Three faces
// are skipped; a tetrahedron's four go on to the closed-surface test.
void Shape::collectOcclusionMeshes(std::vector<const util::Mesh*>& result,
                                   std::unordered_map<const util::Mesh*, const util::Mesh*>& cache,
                                   std::vector<std::unique_ptr<util::Mesh>>& owned, bool closedOnly) const {
  for (const util::Mesh* mesh : mGeometry->mMeshes) {
    if (mesh == nullptr || (closedOnly && mesh->mFaces.size() <= kMaxOpenFaceCount))
      continue;
    const util::Mesh* welded = mesh->getWeldedForOcclusion(cache, owned);
    if (!closedOnly || (welded->mFaces.size() > kMaxOpenFaceCount && welded->isClosedSurface()))
      result.push_back(welded);
  }
}
