//===- support/TriangleMeshFixtures.h - Triangle lists for the tests ------===//
#ifndef VRD_TESTS_SUPPORT_TRIANGLEMESHFIXTURES_H
#define VRD_TESTS_SUPPORT_TRIANGLEMESHFIXTURES_H

#include "support/MeshFixtures.h"
#include "util/Matrix.h"
#include "util/TriangleMesh.h"

#include <array>
#include <memory>
#include <random>
#include <vector>

namespace vrdtest {

/// A triangle list: positions and index triples.
struct TriangleList {
  std::vector<util::Vector3<double>> points;
  util::IndexList indices;
};

/// The closed, outward oriented axis-aligned box from \p lo to \p hi as 12
/// triangles; vertex i has bit 0 +x, bit 1 +y, bit 2 +z. Each face's
/// diagonal runs from its first corner when bit f of \p diagonals is clear,
/// else from its second (faces -z, +z, -y, +y, -x, +x). With the default the
/// top face (+y) splits along x = z, from (lo.x, hi.y, lo.z) to hi.
inline TriangleList boxTriangles(const util::Vector3<double>& lo, const util::Vector3<double>& hi,
                                 unsigned diagonals = 0) {
  TriangleList t;
  for (int i = 0; i < 8; ++i)
    t.points.emplace_back((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
  // Outward quads, counter-clockwise seen from outside.
  const uint32_t quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  for (unsigned f = 0; f < 6; ++f) {
    const uint32_t* q = quads[f];
    if ((diagonals >> f & 1u) == 0)
      t.indices.insert(t.indices.end(), {q[0], q[1], q[2], q[0], q[2], q[3]});
    else
      t.indices.insert(t.indices.end(), {q[1], q[2], q[3], q[1], q[3], q[0]});
  }
  return t;
}

/// The list's points mapped by \p m (column-major, points).
inline TriangleList transformed(TriangleList t, const util::Matrix<double>& m) {
  for (auto& p : t.points)
    p = util::Vector3<double>(m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12],
                              m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                              m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]);
  return t;
}

/// A uniformly random rotation (unit quaternion) with translation \p at.
inline util::Matrix<double> randomRigidMotion(std::mt19937_64& rng, const util::Vector3<double>& at) {
  std::normal_distribution<double> g(0.0, 1.0);
  double w = g(rng), x = g(rng), y = g(rng), z = g(rng);
  const double n = std::sqrt(w * w + x * x + y * y + z * z);
  w /= n, x /= n, y /= n, z /= n;
  util::Matrix<double> m;
  const double r[9] = {1 - 2 * (y * y + z * z), 2 * (x * y + w * z),     2 * (x * z - w * y),
                       2 * (x * y - w * z),     1 - 2 * (x * x + z * z), 2 * (y * z + w * x),
                       2 * (x * z + w * y),     2 * (y * z - w * x),     1 - 2 * (x * x + y * y)};
  for (int c = 0; c < 3; ++c) {
    for (int k = 0; k < 3; ++k)
      m[4 * c + k] = r[3 * c + k];
    m[4 * c + 3] = 0.0;
  }
  m[12] = at.x, m[13] = at.y, m[14] = at.z, m[15] = 1.0;
  return m;
}

/// An icosphere of \p levels subdivisions (tests/support/MeshFixtures.h)
/// with every vertex moved radially by a factor in [1 - \p amplitude,
/// 1 + \p amplitude], scaled by \p radius and moved to \p at: closed,
/// outward oriented, star-shaped around \p at.
inline TriangleList perturbedIcosphere(int levels, std::mt19937_64& rng, double amplitude, double radius,
                                       const util::Vector3<double>& at) {
  const util::Mesh sphere = icosphereMesh(levels);
  std::uniform_real_distribution<double> factor(1.0 - amplitude, 1.0 + amplitude);
  TriangleList t;
  for (const auto& p : sphere.mVertexCoords)
    t.points.push_back(p * (radius * factor(rng)) + at);
  for (const util::IndexList& face : cornersOf(sphere))
    t.indices.insert(t.indices.end(), face.begin(), face.end());
  return t;
}

/// The points as plain coordinate triples, for the CGAL peers.
inline std::vector<std::array<double, 3>> pointArrays(const std::vector<util::Vector3<double>>& points) {
  std::vector<std::array<double, 3>> out;
  for (const auto& p : points)
    out.push_back({p.x, p.y, p.z});
  return out;
}

/// The index triples as plain arrays (an incomplete last one left out).
inline std::vector<std::array<uint32_t, 3>> triangleArrays(const util::IndexList& indices) {
  std::vector<std::array<uint32_t, 3>> out;
  for (size_t k = 0; k + 2 < indices.size(); k += 3)
    out.push_back({indices[k], indices[k + 1], indices[k + 2]});
  return out;
}

/// A util::TriangleMesh over copies of the list.
inline std::unique_ptr<util::TriangleMesh> toTriangleMesh(const TriangleList& t) {
  return std::make_unique<util::TriangleMesh>(std::make_unique<util::TriangleMesh::Points>(t.points), nullptr, nullptr,
                                              std::make_unique<util::IndexList>(t.indices), nullptr);
}

} // namespace vrdtest

#endif // VRD_TESTS_SUPPORT_TRIANGLEMESHFIXTURES_H
