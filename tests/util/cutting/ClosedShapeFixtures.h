//===- util/cutting/ClosedShapeFixtures.h - Closed meshes for the cut tests ===//
#ifndef VRD_TESTS_UTIL_CUTTING_CLOSEDSHAPEFIXTURES_H
#define VRD_TESTS_UTIL_CUTTING_CLOSEDSHAPEFIXTURES_H

#include "support/MeshFixtures.h"
#include "util/Mesh.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace cuttest {

using util::Mesh;
using util::Vector3;

/// The L-shaped prism: the L's reflex corner is corner 0 of both caps, so
/// that fans from corner 0 triangulate every face.
inline Mesh extrudedL() {
  const std::vector<std::pair<double, double>> l{{1, 1}, {1, 2}, {0, 2}, {0, 0}, {2, 0}, {2, 1}};
  std::vector<Vector3<double>> coords;
  // Vertices 0 to 5 form the outline at z = 0 and 6 to 11 the same outline at z = 1, so i + 6 lies
  // straight above i.
  for (double z : {0.0, 1.0})
    for (const auto& p : l)
      coords.emplace_back(p.first, p.second, z);
  // The outline runs counterclockwise seen from above, so the bottom cap lists it backwards to
  // face down.
  std::vector<util::IndexList> faces{{0, 5, 4, 3, 2, 1}, {6, 7, 8, 9, 10, 11}};
  for (uint32_t i = 0; i < 6; ++i) {
    const uint32_t j = (i + 1) % 6;
    // Runs each bottom edge against the cap's direction, which keeps the prism closed and facing
    // outwards; the last side, i = 5, wraps to {5, 0, 6, 11}.
    faces.push_back({i, j, j + 6, i + 6});
  }
  return vrdtest::meshOf(coords, faces);
}

// Three independent normal deviates have no preferred direction, so the normalized vector is
// uniform over the sphere.
inline Vector3<double> randomUnit(std::mt19937_64& rng) {
  std::normal_distribution<double> g(0.0, 1.0);
  Vector3<double> v(g(rng), g(rng), g(rng));
  v.normalize();
  return v;
}

/// A random rotation (by a random unit quaternion) and translation.
inline void moveRigidly(Mesh& mesh, std::mt19937_64& rng) {
  std::normal_distribution<double> g(0.0, 1.0);
  double q[4] = {g(rng), g(rng), g(rng), g(rng)};
  // The matrix below is a rotation only for a unit quaternion; without this division it would also
  // distort the mesh.
  const double len = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
  for (double& c : q)
    c /= len;
  const double w = q[0], x = q[1], y = q[2], z = q[3];
  const double r[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)},
                          {2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)},
                          {2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)}};
  std::uniform_real_distribution<double> shift(-5.0, 5.0);
  const Vector3<double> t(shift(rng), shift(rng), shift(rng));
  for (Vector3<double>& p : mesh.mVertexCoords)
    p = Vector3<double>(r[0][0] * p.x + r[0][1] * p.y + r[0][2] * p.z, r[1][0] * p.x + r[1][1] * p.y + r[1][2] * p.z,
                        r[2][0] * p.x + r[2][1] * p.y + r[2][2] * p.z) +
        t;
  // The rotation turns the faces, so their normals must be refreshed once all coordinates have
  // moved.
  mesh.updateFaceNormals();
}

/// Fans from corner 0 of every face, for CGAL.
inline void triangulate(const Mesh& mesh, std::vector<std::array<double, 3>>& points,
                        std::vector<std::array<uint32_t, 3>>& triangles) {
  // Points are appended without clearing, while triangles use the mesh's own vertex indices, so
  // the two match only if points starts empty.
  for (const Vector3<double>& p : mesh.mVertexCoords)
    points.push_back({p.x, p.y, p.z});
  // A quad gives corners (0, 1, 2) and (0, 2, 3); a face with fewer than three corners gives
  // nothing.
  for (const util::MeshFace& face : mesh.mFaces)
    for (uint32_t i = 1; i + 1 < face.getCornerCount(); ++i)
      triangles.push_back({face.mVertexIndices[0], face.mVertexIndices[i], face.mVertexIndices[i + 1]});
}

} // namespace cuttest

#endif // VRD_TESTS_UTIL_CUTTING_CLOSEDSHAPEFIXTURES_H
