//===- core/occlusion/OccluderMeshes.h - Small meshes for occluder tests --===//
#ifndef TESTS_CORE_OCCLUSION_OCCLUDERMESHES_H
#define TESTS_CORE_OCCLUSION_OCCLUDERMESHES_H

#include "util/Mesh.h"

#include <vector>

namespace occluder_meshes {

/// An open unit square in y = 0.
inline util::Mesh unitSquareMesh() {
  util::Mesh mesh("square", {{0, 0, 0}, {1, 0, 0}, {1, 0, -1}, {0, 0, -1}},
                  std::vector<util::MeshFace>{util::MeshFace(util::IndexList{0, 1, 2, 3})});
  mesh.updateFaceNormals();
  return mesh;
}

/// A closed unit cube.
inline util::Mesh unitCubeMesh() {
  std::vector<util::Vector3<double>> coords;
  for (int k = 0; k < 8; ++k)
    coords.emplace_back(k & 1, (k >> 1) & 1, (k >> 2) & 1);
  const std::vector<util::IndexList> quads{{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                           {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  std::vector<util::MeshFace> faces;
  for (const auto& q : quads)
    faces.emplace_back(q);
  util::Mesh mesh("cube", coords, faces);
  mesh.updateFaceNormals();
  return mesh;
}

} // namespace occluder_meshes

#endif // TESTS_CORE_OCCLUSION_OCCLUDERMESHES_H
