//===- tests/util/mesh/OffsetDirectionsTest.cpp - Growing closed meshes ---===//
#include "util/mesh/OffsetDirections.h"
#include "support/PythonOracle.h"
#include "support/TriangleMeshFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>

namespace {

using V = util::Vector3<double>;
using vrdtest::boxTriangles;
using vrdtest::TriangleList;

struct Directions {
  std::vector<V> d;
  util::OffsetDirectionFaces faces;
  bool fellBack = false;
  bool turned = false;
};

Directions directionsOf(const TriangleList& t) {
  Directions out;
  out.fellBack = util::computeOffsetDirections(t.points, t.indices, out.d, out.faces);
  out.turned = util::refineOffsetDirections(t.points, t.indices, out.faces, out.d);
  return out;
}

void expectNear(const V& a, const V& b, double tolerance, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, tolerance) << what;
  EXPECT_NEAR(a.y, b.y, tolerance) << what;
  EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

// Test the box corners: (±1, ±1, ±1)/√3 whatever the diagonals, nothing
// turned; a rotated box grown by √3·d·D is the box grown by d on every face.
TEST(OffsetDirections, BoxCorners) {
  const double r3 = 1 / std::sqrt(3.0);
  for (unsigned diagonals = 0; diagonals < 64; diagonals += 7) {
    const TriangleList cube = boxTriangles(V(-1, -1, -1), V(1, 1, 1), diagonals);
    const Directions dir = directionsOf(cube);
    EXPECT_FALSE(dir.fellBack);
    EXPECT_FALSE(dir.turned);
    for (size_t i = 0; i < 8; ++i)
      expectNear(dir.d[i], cube.points[i] * r3, 1e-12, "corner " + std::to_string(i));
  }
  std::mt19937_64 rng(1106);
  for (int trial = 0; trial < 20; ++trial) {
    const util::Matrix<double> m = vrdtest::randomRigidMotion(rng, V(3, -2, 5));
    const V lo(-0.5, -1, -2), hi(1.5, 0.25, 1);
    const double d = 0.125 * (trial + 1);
    const TriangleList box = vrdtest::transformed(boxTriangles(lo, hi, unsigned(trial)), m);
    const TriangleList grown = vrdtest::transformed(boxTriangles(lo - V(d, d, d), hi + V(d, d, d), unsigned(trial)), m);
    const Directions dir = directionsOf(box);
    for (size_t i = 0; i < 8; ++i)
      expectNear(box.points[i] + dir.d[i] * (d * std::sqrt(3.0)), grown.points[i], 1e-12, "rotated corner");
  }
}

// Test the special cases: no triangles, coincident vertices joined by a
// degenerate triangle, a sheet whose two sides cancel.
TEST(OffsetDirections, Fallbacks) {
  TriangleList none;
  none.points = {V(0, 0, 0), V(1, 2, 3)};
  Directions empty = directionsOf(none);
  EXPECT_EQ(empty.d, (std::vector<V>{V(0, 0, 0), V(0, 0, 0)}));

  // Vertex 3 lies on vertex 0; the degenerate (0, 3, 1) joins them. Faces
  // (0, 1, 2) (normal +z) and (3, 4, 1) (normal +y), right angles at 0 and 3.
  TriangleList joined;
  joined.points = {V(0, 0, 0), V(1, 0, 0), V(0, 1, 0), V(0, 0, 0), V(0, 0, 1)};
  joined.indices = {0, 1, 2, 3, 4, 1, 0, 3, 1};
  Directions j = directionsOf(joined);
  EXPECT_EQ(j.faces.mNormals[2], V(0, 0, 0));
  EXPECT_EQ(j.faces.mAngles[2], (std::array<double, 3>{0, 0, 0}));
  expectNear(j.d[0], V(0, 1, 1) * (1 / std::sqrt(2.0)), 1e-15, "joined 0");
  EXPECT_EQ(j.d[0], j.d[3]);

  // Both sides of one triangle: the normals cancel, the edge sum points away
  // from the edges.
  TriangleList sheet;
  sheet.points = {V(0, 0, 0), V(1, 0, 0), V(0, 1, 0)};
  sheet.indices = {0, 1, 2, 0, 2, 1};
  Directions s = directionsOf(sheet);
  EXPECT_TRUE(s.fellBack);
  expectNear(s.d[0], V(-1, -1, 0) * (1 / std::sqrt(2.0)), 1e-15, "sheet corner");
}

// Test the joins: a new pair, a pair extending a group, a pair bridging two
// groups (the later one merged in and left empty).
TEST(OffsetDirections, JoinCoincidentVertices) {
  using Groups = util::CoincidentGroups;
  struct Row {
    Groups before;
    uint32_t a, b;
    Groups after;
  };
  const Row rows[] = {
      {{}, 4, 2, {{2, 4}}},
      {{{1, 2}}, 5, 6, {{1, 2}, {5, 6}}},
      {{{1, 2}}, 2, 7, {{1, 2, 7}}},
      {{{1, 2}}, 7, 1, {{1, 2, 7}}},
      {{{1, 2}, {5, 6}}, 6, 2, {{1, 2, 5, 6}, {}}},
      {{{}, {1, 2}, {3}, {5, 6}}, 5, 1, {{}, {1, 2, 5, 6}, {3}, {}}},
      {{{1, 2}}, 1, 2, {{1, 2}}},
  };
  for (const Row& row : rows) {
    Groups g = row.before;
    util::joinCoincidentVertices(row.a, row.b, g);
    EXPECT_EQ(g, row.after) << row.a << " " << row.b;
  }
}

// Test the turn on hand-built fans around vertex 0 at the origin.
TEST(OffsetDirections, Refinement) {
  // Faces with normals +z (flat, sees D) and +x (steep, sees D at 0).
  TriangleList fan;
  fan.points = {V(0, 0, 0), V(1, 0, 0), V(0, 1, 0), V(0, -1, 0), V(0, 0, -1), V(0, 1, 0.06)};
  fan.indices = {0, 1, 2, 0, 3, 4};
  util::OffsetDirectionFaces faces;
  faces.mNormals = {V(0, 0, 1), V(1, 0, 0)};
  faces.mAngles = {{M_PI / 2, M_PI / 4, M_PI / 4}, {M_PI / 2, M_PI / 4, M_PI / 4}};
  std::vector<V> d(6, V(0, 0, 1));
  d[0] = V(0, 0.2, 1) * (1 / std::sqrt(1.04));
  const V start = d[0];
  EXPECT_TRUE(util::refineOffsetDirections(fan.points, fan.indices, faces, d));
  V expected = start + V(1, 0, 0) * 0.05; // g = (0.05 - 0) / 1
  expected = expected * (1 / expected.length());
  expectNear(d[0], expected, 1e-15, "turned by 0.05");
  EXPECT_GT(faces.mNormals[0].dot(d[0]), 0.05);

  // A third face that sees D at 0.0599 would drop below 0.05: refused.
  fan.indices = {0, 1, 2, 0, 3, 4, 0, 5, 3};
  faces.mNormals.push_back(V(-1, 0, 0.06) * (1 / std::sqrt(1.0036)));
  faces.mAngles.push_back({M_PI / 3, M_PI / 3, M_PI / 3});
  d.assign(6, V(0, 0, 1));
  util::refineOffsetDirections(fan.points, fan.indices, faces, d); // other fans may turn
  EXPECT_EQ(d[0], V(0, 0, 1));

  // Two steep faces with equal angles: the step is capped at t = 1.
  fan.indices = {0, 1, 2, 0, 3, 4, 0, 5, 3};
  faces.mNormals = {V(0, 0, 1), V(1, 0, 0), V(-0.9, 0, -std::sqrt(1 - 0.81))};
  faces.mAngles = {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}};
  d.assign(6, V(0, 0, 1));
  EXPECT_TRUE(util::refineOffsetDirections(fan.points, fan.indices, faces, d));
  V c = faces.mNormals[1] + faces.mNormals[2];
  c = c * (1 / c.length());
  expected = V(0, 0, 1) + c; // g > 1
  expected = expected * (1 / expected.length());
  expectNear(d[0], expected, 1e-15, "capped at t = 1");

  // A steep face whose normal opposes the turn keeps the direction.
  faces.mNormals = {V(0, 0, 1), V(1, 0, 0), V(-1, 0, 0)};
  faces.mAngles = {{1, 1, 1}, {1, 1, 1}, {2, 1, 1}};
  d.assign(6, V(0, 0, 1));
  util::refineOffsetDirections(fan.points, fan.indices, faces, d); // other fans may turn
  EXPECT_EQ(d[0], V(0, 0, 1));
}

const char* const kNumpyNormals = R"PY(
import sys
import numpy as np
data = sys.stdin.read().split()
pos = 0
out = []
while pos < len(data):
    nv, nt = int(data[pos]), int(data[pos + 1]); pos += 2
    p = np.array([float(x) for x in data[pos:pos + 3 * nv]]).reshape(nv, 3); pos += 3 * nv
    t = np.array([int(float(x)) for x in data[pos:pos + 3 * nt]]).reshape(nt, 3); pos += 3 * nt
    def unit(v):
        return v / np.linalg.norm(v, axis=1)[:, None]
    a, b, c = p[t[:, 0]], p[t[:, 1]], p[t[:, 2]]
    e01, e02, e12 = unit(b - a), unit(c - a), unit(c - b)
    def angle(u, v):
        return np.arctan2(np.linalg.norm(np.cross(u, v), axis=1), np.einsum('ij,ij->i', u, v))
    a0, a1, a2 = angle(e01, e02), angle(-e01, e12), angle(e02, e12)
    n = unit(np.cross(e01, e02))
    s = np.zeros((nv, 3))
    for corner, w in ((0, a0), (1, a1), (2, a2)):
        np.add.at(s, t[:, corner], n * w[:, None])
    length = np.linalg.norm(s, axis=1)
    d = s / np.where(length > 0, length, 1)[:, None]
    for i in range(nv):
        out.append('%r %r %r %r' % (length[i], d[i, 0], d[i, 1], d[i, 2]))
print(' '.join(out))
)PY";

// Test against angle-weighted vertex normals from numpy on random closed
// meshes: every vertex that neither fell back nor turned matches.
TEST(OffsetDirections, MatchesNumpyVertexNormals) {
  VRD_REQUIRE_PYTHON_MODULE("numpy", "python3-numpy");
  std::mt19937_64 rng(2026106);
  std::vector<TriangleList> meshes;
  for (int i = 0; i < 100; ++i) {
    if (i % 4 == 3) {
      std::uniform_real_distribution<double> size(0.1, 10.0);
      meshes.push_back(vrdtest::transformed(boxTriangles(V(0, 0, 0), V(size(rng), size(rng), size(rng)), unsigned(i)),
                                            vrdtest::randomRigidMotion(rng, V(1, 2, 3))));
    } else {
      meshes.push_back(vrdtest::perturbedIcosphere(1 + i % 2, rng, 0.3, 0.5 + i, V(i, -i, 0.5 * i)));
    }
  }
  std::string input;
  for (const TriangleList& t : meshes) {
    input += std::to_string(t.points.size()) + " " + std::to_string(t.indices.size() / 3) + " ";
    for (const V& p : t.points)
      vrdtest::appendOracleNumbers(input, &p.x, 3);
    for (uint32_t k : t.indices)
      input += std::to_string(k) + " ";
  }
  const std::vector<double> numbers = vrdtest::parseOracleNumbers(vrdtest::runPython(kNumpyNormals, input));
  size_t at = 0, compared = 0, skipped = 0;
  for (const TriangleList& t : meshes) {
    Directions dir;
    util::computeOffsetDirections(t.points, t.indices, dir.d, dir.faces);
    const std::vector<V> unrefined = dir.d;
    util::refineOffsetDirections(t.points, t.indices, dir.faces, dir.d);
    for (size_t i = 0; i < t.points.size(); ++i, at += 4) {
      ASSERT_LT(at + 3, numbers.size());
      if (numbers[at] < 0.01 || dir.d[i] != unrefined[i]) {
        ++skipped;
        continue;
      }
      expectNear(dir.d[i], V(numbers[at + 1], numbers[at + 2], numbers[at + 3]), 1e-12, "vertex");
      ++compared;
    }
  }
  EXPECT_EQ(at, numbers.size());
  EXPECT_GT(compared, 2000u);
  RecordProperty("skipped", int(skipped));
}

} // namespace

namespace {

util::TriangleMeshWithOffsets oneTriangle(const util::Vector3<double>& direction) {
  auto positions =
      std::make_unique<util::TriangleMesh::Points>(util::TriangleMesh::Points{{1, 2, 3}, {4, 5, 6}, {7, 8, 10}});
  auto indices = std::make_unique<util::IndexList>(util::IndexList{0, 1, 2});
  auto mesh =
      std::make_shared<const util::TriangleMesh>(std::move(positions), nullptr, nullptr, std::move(indices), nullptr);
  auto directions = std::make_shared<const util::OffsetDirectionList>(3, direction);
  return {mesh, directions};
}

TEST(TransformAndOffsetVertices, MovesBySqrtThreeTimesTheDistance) {
  const auto mesh = oneTriangle({0, 1, 0});
  util::Matrix<double> m;
  util::translateMatrix4XYZ(m, 10, 20, 30);
  std::vector<util::Vector3<double>> out;
  // d = 0: exactly M v.
  util::transformAndOffsetVertices(out, mesh, m, util::Matrix<double>(), 0.0);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0], util::Vector3<double>(11, 22, 33));
  // d = 1 under the identity rotation: sqrt(3) along y.
  util::transformAndOffsetVertices(out, mesh, m, util::Matrix<double>(), 1.0);
  EXPECT_EQ(out[0], util::Vector3<double>(11, 22 + 1.7320508075688772, 33));
  // A transform scaling by 2 with its normalised rotation: still sqrt(3).
  util::Matrix<double> scaled;
  scaled[0] = scaled[5] = scaled[10] = 2.0;
  util::transformAndOffsetVertices(out, mesh, scaled, util::Matrix<double>::normalizedRotation(scaled), 1.0);
  EXPECT_EQ(out[1], util::Vector3<double>(8, 10 + 1.7320508075688772, 12));
  // d = -1 moves against the direction; no directions: only mapped.
  util::transformAndOffsetVertices(out, mesh, util::Matrix<double>(), util::Matrix<double>(), -1.0);
  EXPECT_EQ(out[2], util::Vector3<double>(7, 8 - 1.7320508075688772, 10));
  util::transformAndOffsetVertices(out, {mesh.first, nullptr}, util::Matrix<double>(), util::Matrix<double>(), 1.0);
  EXPECT_EQ(out[2], util::Vector3<double>(7, 8, 10));
}

} // namespace
