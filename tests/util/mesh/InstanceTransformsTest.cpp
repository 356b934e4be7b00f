//===- tests/util/mesh/InstanceTransformsTest.cpp - Line and point boxes --===//
#include "util/GeometryUtils.h"
#include "util/Mesh.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using util::Mesh;
using util::MeshFace;
using M = util::Matrix<double>;
using V = util::Vector3<double>;

V apply(const M& m, const V& p) {
  V out;
  return m.transformPoint(out, p);
}

V column(const M& m, int j) {
  return V(m[4 * j], m[4 * j + 1], m[4 * j + 2]);
}

void expectNear(const V& got, const V& expected, double tolerance, const std::string& what) {
  EXPECT_NEAR(got.x, expected.x, tolerance) << what;
  EXPECT_NEAR(got.y, expected.y, tolerance) << what;
  EXPECT_NEAR(got.z, expected.z, tolerance) << what;
}

// The box the placement makes of the unit cube.
util::BoundingBox placedBox(const M& P) {
  std::vector<V> corners;
  for (uint32_t o = 0; o < 8; ++o)
    corners.push_back(apply(P, V((o & 1) ? 1 : 0, (o & 2) ? 1 : 0, (o & 4) ? 1 : 0)));
  util::BoundingBox box;
  return util::computeBoundingBox(box, corners);
}

void expectBox(const util::BoundingBox& got, const util::BoundingBox& expected, const std::string& what) {
  for (size_t k = 0; k < 6; ++k)
    EXPECT_NEAR(got[k], expected[k], 1e-12) << what << " bound " << k;
}

M diagonal(double x, double y, double z) {
  M m;
  m.at(0, 0) = x;
  m.at(1, 1) = y;
  m.at(2, 2) = z;
  return m;
}

// Test that a mesh without records of the kind empties the list.
TEST(InstanceTransforms, NoRecordsGiveNoPlacements) {
  Mesh faces("f", {V(0, 0, 0), V(1, 0, 0), V(0, 0, 1)}, MeshFace(util::IndexList{0, 1, 2}));
  std::vector<M> out(3);
  faces.computeLineInstanceTransforms(M(), 0.1, out);
  EXPECT_TRUE(out.empty());
  out.resize(2);
  faces.computePointInstanceTransforms(M(), 0.1, out);
  EXPECT_TRUE(out.empty());
}

// Test the boxes of fixed lines: along the line for its length, the cross
// section centred on it with one side along the line's normal; a mirroring
// transform flips the normal through its cofactor matrix.
TEST(InstanceTransforms, LineBoxes) {
  struct Row {
    const char* what;
    V a, b, normal;
    M transform;
    double width;
    V x, y, z; // expected unit columns of the frame
  } rows[] = {
      {"horizontal", V(0, 0, 0), V(2, 0, 0), V(0, 1, 0), M(), 0.1, V(1, 0, 0), V(0, 0, -1), V(0, 1, 0)},
      {"mirrored", V(0, 0, 0), V(2, 0, 0), V(0, 1, 0), diagonal(-1, 1, 1), 0.1, V(-1, 0, 0), V(0, 0, -1), V(0, -1, 0)},
      {"vertical", V(1, 1, 1), V(1, 4, 1), V(0, 0, 1), M(), 0.5, V(0, 1, 0), V(-1, 0, 0), V(0, 0, 1)},
      {"zero length", V(3, 0, 0), V(3, 0, 0), V(1, 0, 0), M(), 0.2, V(0, 1, 0), V(0, 0, 1), V(1, 0, 0)},
  };
  for (const Row& row : rows) {
    Mesh mesh("l", {row.a, row.b}, {MeshFace(0, 1, row.normal)}, {}, util::Material(util::Shader::getDefaultShader()));
    std::vector<M> out;
    mesh.computeLineInstanceTransforms(row.transform, row.width, out);
    ASSERT_EQ(out.size(), 1u) << row.what;
    const V a = apply(row.transform, row.a), b = apply(row.transform, row.b);
    const double length = (b - a).length();
    expectNear(column(out[0], 0), row.x * length, 1e-15, row.what);
    expectNear(column(out[0], 1), row.y * row.width, 1e-15, row.what);
    expectNear(column(out[0], 2), row.z * row.width, 1e-15, row.what);
    expectNear(apply(out[0], V(0, 0.5, 0.5)), a, 1e-15, row.what);
    expectNear(apply(out[0], V(1, 0.5, 0.5)), b, 1e-15, row.what);
  }
  // The first row as the box it spans.
  Mesh line("l", {V(0, 0, 0), V(2, 0, 0)}, {MeshFace(0, 1, V(0, 1, 0))}, {},
            util::Material(util::Shader::getDefaultShader()));
  std::vector<M> out;
  line.computeLineInstanceTransforms(M(), 0.1, out);
  expectBox(placedBox(out[0]), {0, -0.05, -0.05, 2, 0.05, 0.05}, "horizontal box");
}

// Test the cube of a fixed point: its frame is a quarter turn about y
// (reference axis x, since n.x and n.z tie), and it fills the box of side s
// around the point; a mirroring transform flips the normal.
TEST(InstanceTransforms, PointCubes) {
  const util::Material material(util::Shader::getDefaultShader());
  Mesh point("p", {V(1, 2, 3)}, {}, {MeshFace(0, V(0, 1, 0))}, material);
  std::vector<M> out;
  point.computePointInstanceTransforms(M(), 0.2, out);
  ASSERT_EQ(out.size(), 1u);
  expectNear(column(out[0], 0), V(0, 0, -0.2), 1e-15, "x");
  expectNear(column(out[0], 1), V(0, 0.2, 0), 1e-15, "y");
  expectNear(column(out[0], 2), V(0.2, 0, 0), 1e-15, "z");
  expectBox(placedBox(out[0]), {0.9, 1.9, 2.9, 1.1, 2.1, 3.1}, "point box");

  point.computePointInstanceTransforms(diagonal(-1, 1, 1), 0.2, out);
  ASSERT_EQ(out.size(), 1u);
  expectNear(column(out[0], 1), V(0, -0.2, 0), 1e-15, "mirrored normal");
  expectBox(placedBox(out[0]), {-1.1, 1.9, 2.9, -0.9, 2.1, 3.1}, "mirrored box");
}

// A random affine map with a positive or negative determinant.
M randomTransform(std::mt19937_64& rng) {
  std::uniform_real_distribution<double> angle(-180, 180), scale(0.3, 3), shift(-10, 10);
  M rotation, out;
  util::rotationMatrixXYZ(rotation, angle(rng), angle(rng), angle(rng));
  const double sign = rng() % 2 ? -1.0 : 1.0;
  util::multiplyMatrix4(out, rotation, diagonal(sign * scale(rng), scale(rng), scale(rng)));
  util::translateMatrix4XYZ(out, shift(rng), shift(rng), shift(rng));
  return out;
}

V randomUnit(std::mt19937_64& rng) {
  std::normal_distribution<double> normal;
  V v(normal(rng), normal(rng), normal(rng));
  v.normalize();
  return v;
}

// Test that random lines (normals perpendicular to them) and points under
// random transforms get boxes with edges along e, n x e, n (lines) or x, n,
// z (points) of sizes L, w, w or s, placed on the record.
TEST(InstanceTransforms, RandomRecordsGetMatchingBoxes) {
  std::mt19937_64 rng(23);
  std::uniform_real_distribution<double> coordinate(-5, 5), size(0.01, 2);
  const util::Material material(util::Shader::getDefaultShader());
  for (int round = 0; round < 200; ++round) {
    const M transform = randomTransform(rng);
    M cofactor;
    util::cofactorMatrix4(transform, cofactor);
    std::vector<V> coords;
    std::vector<MeshFace> lines, points;
    for (uint32_t r = 0; r < 10; ++r) {
      const V a(coordinate(rng), coordinate(rng), coordinate(rng));
      const V b(coordinate(rng), coordinate(rng), coordinate(rng));
      V normal = (b - a).cross(randomUnit(rng));
      normal.normalize();
      coords.push_back(a);
      coords.push_back(b);
      lines.emplace_back(2 * r, 2 * r + 1, normal);
      points.emplace_back(2 * r + 1, randomUnit(rng));
    }
    Mesh lineMesh("l", coords, lines, {}, material);
    Mesh pointMesh("p", coords, {}, points, material);
    const double w = size(rng), s = size(rng);
    std::vector<M> lineBoxes, pointCubes;
    lineMesh.computeLineInstanceTransforms(transform, w, lineBoxes);
    pointMesh.computePointInstanceTransforms(transform, s, pointCubes);
    ASSERT_EQ(lineBoxes.size(), 10u);
    ASSERT_EQ(pointCubes.size(), 10u);
    for (uint32_t r = 0; r < 10; ++r) {
      const std::string what = "round " + std::to_string(round) + " record " + std::to_string(r);
      const V a = apply(transform, coords[2 * r]), b = apply(transform, coords[2 * r + 1]);
      V e = b - a, n;
      double length;
      e.normalize(length);
      cofactor.transformDirection(n, lines[r].mNormal);
      n.normalize();
      V y = n.cross(e);
      y.normalize();
      expectNear(column(lineBoxes[r], 0), e * length, 1e-9, what + " line x");
      expectNear(column(lineBoxes[r], 1), y * w, 1e-9, what + " line y");
      expectNear(column(lineBoxes[r], 2), n * w, 1e-9, what + " line z");
      expectNear(apply(lineBoxes[r], V(0, 0.5, 0.5)), a, 1e-9, what + " line start");

      cofactor.transformDirection(n, points[r].mNormal);
      n.normalize();
      const M& P = pointCubes[r];
      expectNear(column(P, 1), n * s, 1e-9, what + " point normal");
      EXPECT_NEAR(column(P, 0).length(), s, 1e-9) << what;
      EXPECT_NEAR(column(P, 2).length(), s, 1e-9) << what;
      EXPECT_NEAR(column(P, 0).dot(column(P, 1)), 0, 1e-9) << what;
      EXPECT_NEAR(column(P, 0).dot(column(P, 2)), 0, 1e-9) << what;
      expectNear(column(P, 0).cross(column(P, 1)), column(P, 2) * s, 1e-9, what + " right-handed");
      expectNear(apply(P, V(0.5, 0.5, 0.5)), b, 1e-9, what + " point centre");
    }
  }
}

} // namespace
