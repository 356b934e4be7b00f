//===- core/occlusion/OccluderMeshes.h - Small meshes for occluder tests --===//
#ifndef TESTS_CORE_OCCLUSION_OCCLUDERMESHES_H
#define TESTS_CORE_OCCLUSION_OCCLUDERMESHES_H

#include "util/Matrix.h"
#include "util/Mesh.h"
#include "util/TriangleMesh.h"

#include <memory>
#include <vector>

namespace occluder_meshes {

/// The single-precision 0.001 widened: the double 0.001 lies below it.
const double kTolerance = static_cast<double>(0.001f);

// A default-constructed Matrix is the identity, so only the translation, held in elements 12 to
// 14, has to be set.
inline util::Matrix<double> translation(double x, double y, double z) {
  util::Matrix<double> m;
  m[12] = x, m[13] = y, m[14] = z;
  return m;
}

/// A triangulated box [lo, hi], outward winding.
inline std::unique_ptr<util::TriangleMesh> boxQuery(const util::Vector3<double>& lo, const util::Vector3<double>& hi) {
  auto positions = std::make_unique<util::TriangleMesh::Points>();
  // Bits 0, 1 and 2 of k choose hi over lo on x, y and z, so k = 5 is (hi.x, lo.y, hi.z). The
  // triangle indices below rely on this numbering.
  for (int k = 0; k < 8; ++k)
    positions->emplace_back(k & 1 ? hi.x : lo.x, k & 2 ? hi.y : lo.y, k & 4 ? hi.z : lo.z);
  auto indices = std::make_unique<util::IndexList>(util::IndexList{
      0, 2, 3, 0, 3, 1, 4, 5, 7, 4, 7, 6, 0, 1, 5, 0, 5, 4, 2, 6, 7, 2, 7, 3, 0, 4, 6, 0, 6, 2, 1, 3, 7, 1, 7, 5});
  return std::make_unique<util::TriangleMesh>(std::move(positions), nullptr, nullptr, std::move(indices), nullptr);
}

/// An open unit square in y = 0.
inline util::Mesh unitSquareMesh() {
  // Wound counterclockwise seen from +y, so the normal points to +y; the square reaches from z = 0
  // to z = -1.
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
  // Corners are numbered as in boxQuery, and splitting each quad from its first corner gives that
  // function's triangles. Reversing a quad would turn its normal inwards.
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
