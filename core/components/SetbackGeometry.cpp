//===- core/components/SetbackGeometry.cpp - Face edges of the sources ---===//
#include "core/components/SetbackGeometry.h"

namespace SetbackGeometry {

// A first pass counts the corners so the list is allocated once. If the first source has a quad
// and then a triangle, corner 1 of the triangle gets index 5. The entries hold plain source
// pointers, so the sources must outlive the list.
void collectFaces(const std::vector<std::unique_ptr<ComponentSource>>& sources, uint64_t uvSet,
                  std::vector<FaceEdgeRef>& edges) {
  edges.clear();
  size_t count = 0;
  for (const std::unique_ptr<ComponentSource>& source : sources)
    for (const util::MeshFace& face : source->mMesh->mFaces)
      count += face.getCornerCount();
  edges.reserve(count);
  for (const std::unique_ptr<ComponentSource>& source : sources) {
    const std::vector<util::MeshFace>& faces = source->mMesh->mFaces;
    for (uint32_t i = 0; i < faces.size(); ++i)
      for (uint32_t j = 0; j < faces[i].getCornerCount(); ++j)
        edges.push_back(FaceEdgeRef{source.get(), i, j, uvSet});
  }
}

} // namespace SetbackGeometry
