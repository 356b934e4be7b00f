//===- tests/util/triangulation/MeshAttributeTransferTest.cpp -------------===//
#include "util/MeshAttributeTransfer.h"
#include "util/Triangulator.h"

#include "TriangulationFixtures.h"
#include "core/materials/PlenwickShader.h"
#include "support/MeshChecks.h"
#include "support/MeshFixtures.h"
#include "support/PythonOracle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

using util::IndexList;
using util::kNoIndex;
using util::Matrix;
using util::Mesh;
using Transfer = util::MeshAttributeTransfer;
using util::MeshFace;
using util::TriangleMesh;
using util::Triangulator;
using V = util::Vector3<double>;
using UV = util::Vector2<double>;
using vrdtest::Points;

// The triangulator reads the materials' texture slots: the built-in shader must be the process default.
class MeshAttributeTransfer : public ::testing::Test {
protected:
  static void SetUpTestSuite() { vrd::definePlenwickShader(); }
};

std::unique_ptr<TriangleMesh> triangles(const Points& positions, const IndexList& indices) {
  return std::make_unique<TriangleMesh>(std::make_unique<Points>(positions), nullptr, nullptr,
                                        std::make_unique<IndexList>(indices), nullptr);
}

Mesh flatFace(const Points& outline) {
  return vrdtest::faceWithHoles(outline, {});
}

// Test the line-triangle test: u weighs the second corner and v the third, bounds are inclusive, the line runs both
// ways, a determinant below 1e-5 misses, and u, v are written even when they fail.
TEST_F(MeshAttributeTransfer, LineTriangleIntersection) {
  const V a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
  struct Case {
    const char* what;
    V origin, direction;
    bool hit;
    double u, v, t;
  };
  for (const Case& k : {Case{"inside", {0.25, 0.5, 2}, {0, 0, -1}, true, 0.25, 0.5, 2},
                        Case{"behind the origin", {0.25, 0.5, -3}, {0, 0, -1}, true, 0.25, 0.5, -3},
                        Case{"on the edge b-c", {0.5, 0.5, 1}, {0, 0, 1}, true, 0.5, 0.5, -1},
                        Case{"at corner a", {0, 0, 1}, {0, 0, 1}, true, 0, 0, -1},
                        Case{"u beyond 1", {1.5, 0, 1}, {0, 0, 1}, false, 1.5, -7, 0},
                        Case{"u + v beyond 1", {0.75, 0.5, 1}, {0, 0, 1}, false, 0.75, 0.5, 0},
                        Case{"parallel", {0.25, 0.25, 1}, {1, 0, 0}, false, -7, -7, 0}}) {
    double u = -7, v = -7, t = 0;
    EXPECT_EQ(k.hit, util::intersectLineTriangle(k.origin, k.direction, a, b, c, u, v, t)) << k.what;
    EXPECT_DOUBLE_EQ(k.u, u) << k.what;
    EXPECT_DOUBLE_EQ(k.v, v) << k.what;
    if (k.hit) {
      EXPECT_DOUBLE_EQ(k.t, t) << k.what;
    }
  }
  // A triangle of doubled area 9e-6 along the line is never hit.
  double u, v, t;
  EXPECT_FALSE(util::intersectLineTriangle({0.001, 0.001, 1}, {0, 0, 1}, a, {0.003, 0, 0}, {0, 0.003, 0}, u, v, t));
}

// Test the weight search: the first triangle in index order on a shared edge, the nearest edge outside (third
// weight 0, the point on the edge), or area coordinates that may be negative; weights always sum to 1.
TEST_F(MeshAttributeTransfer, InterpolationWeights) {
  const auto T = triangles({{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}, {0, 1, 2, 0, 2, 3});
  const V up(0, 1, 0);
  uint32_t i0, i1, i2;
  double w0, w1, w2;
  util::findInterpolationWeights({0.5, 3, 0.5}, up, *T, up, i0, i1, i2, w0, w1, w2, false);
  EXPECT_EQ((std::array<uint32_t, 3>{0, 1, 2}), (std::array<uint32_t, 3>{i0, i1, i2}));
  EXPECT_DOUBLE_EQ(1.0, w0 + w1 + w2);
  EXPECT_DOUBLE_EQ(0.5, w0);

  util::findInterpolationWeights({0.25, -1, -2}, up, *T, up, i0, i1, i2, w0, w1, w2, false);
  EXPECT_EQ((std::array<uint32_t, 3>{0, 1, 2}), (std::array<uint32_t, 3>{i0, i1, i2}));
  EXPECT_DOUBLE_EQ(0.75, w0);
  EXPECT_DOUBLE_EQ(0.25, w1);
  EXPECT_EQ(0.0, w2);

  util::findInterpolationWeights({0.25, 5, -2}, up, *T, up, i0, i1, i2, w0, w1, w2, true);
  EXPECT_EQ((std::array<uint32_t, 3>{0, 1, 2}), (std::array<uint32_t, 3>{i0, i1, i2}));
  EXPECT_DOUBLE_EQ(1.0, w0 + w1 + w2);
  EXPECT_LT(std::min({w0, w1, w2}), 0.0);
  // The area coordinates reproduce the point: sum of w·corner is (0.25, 0, -2).
  const Points& p = *T->mPositions;
  const V back = p[i0] * w0 + p[i1] * w1 + p[i2] * w2;
  EXPECT_NEAR(0.25, back.x, 1e-15);
  EXPECT_NEAR(-2.0, back.z, 1e-15);
}

// Test the capture flags and frames: no flag for a planar source without normals, uvs or holes in mode 0 (apply
// keeps the very mesh); mode 1 always transfers heights; a lifted quad corner does, two flat faces at an angle
// do not; face 0's normal (0, 0, -1) gives the reference (0, 0, -1) in mode 2 and zero in mode 1.
TEST_F(MeshAttributeTransfer, CaptureFlagsAndFrames) {
  Triangulator triangulator;
  const Mesh flat = flatFace(vrdtest::square(0, 0, 2, 1));
  {
    const Transfer transfer(triangulator, flat, 0, false);
    EXPECT_EQ(0, transfer.mTransferFlags);
    EXPECT_EQ(nullptr, transfer.mTriangles);
    auto target = std::make_unique<Mesh>(flat);
    const Mesh* before = target.get();
    transfer.apply(target);
    EXPECT_EQ(before, target.get());
  }
  EXPECT_EQ(Transfer::kTransferHeights, Transfer(triangulator, flat, 1, false).mTransferFlags);

  Mesh lifted = flatFace({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0.1}});
  EXPECT_EQ(Transfer::kTransferHeights, Transfer(triangulator, lifted, 0, false).mTransferFlags);
  const Mesh folded =
      vrdtest::meshOf({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 2, 1}, {1, 2, 1}}, {{0, 1, 2, 3}, {3, 2, 5, 4}});
  EXPECT_EQ(0, Transfer(triangulator, folded, 0, false).mTransferFlags);

  const Mesh down = flatFace({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}});
  ASSERT_EQ(V(0, 0, -1), down.mFaces[0].mNormal);
  struct Case {
    int32_t mode;
    V reference;
  };
  for (const Case& c : {Case{2, {0, 0, -1}}, Case{1, {0, 0, 0}}}) {
    Matrix<double> F, C0, expected;
    util::makeFrameFromNormal(F, c.reference, 0);
    C0[5] = 0;
    C0[6] = -1;
    C0[9] = 1;
    C0[10] = 0;
    util::multiplyMatrix4(expected, C0, F);
    const Transfer transfer(triangulator, down, c.mode, false);
    EXPECT_EQ(expected, transfer.mToLocal) << c.mode;
    for (size_t i = 0; i < 4; ++i)
      for (size_t j = 0; j < 4; ++j)
        EXPECT_EQ(expected.at(i, j), transfer.mToWorld.at(j, i)) << c.mode;
  }
}

// A plane through a random origin with unit axes u, v and a linear uv field over the plane coordinates.
struct TiltedPlane {
  V origin, u, v, n;
  double a[6];

  V place(double x, double y) const { return origin + u * x + v * y; }
  UV field(double x, double y) const { return {a[0] + a[1] * x + a[2] * y, a[3] + a[4] * x + a[5] * y}; }
};

// The oracle's convex polygon with a hole, its inset (buffer -d) outlines, and the corners and edge midpoints of
// its outset (buffer +d) with the closest point on the polygon's boundary of each.
const char* const kBufferOracle = R"PY(
import sys
from shapely.geometry import Polygon, Point
from shapely.ops import nearest_points
outer = [(0, 0), (6, 0), (7, 2), (6, 4), (0, 4)]
hole = [(1, 1), (1, 3), (2.5, 3), (2.5, 1)]
poly = Polygon(outer, [hole])
inset = poly.buffer(-0.25, join_style=2)
outset = Polygon(outer).buffer(0.3, join_style=2)
def ring(r):
    c = list(r.coords)[:-1]
    print(len(c), ' '.join('%r %r' % p for p in c))
ring(inset.exterior)
print(len(inset.interiors))
for r in inset.interiors:
    ring(r)
c = list(outset.exterior.coords)
# Corners (nearest a source corner) and edge midpoints (nearest a point inside a source edge).
c = [q for i in range(len(c) - 1) for q in (c[i], ((c[i][0] + c[i + 1][0]) / 2, (c[i][1] + c[i + 1][1]) / 2))]
print(len(c))
for p in c:
    q = nearest_points(poly.exterior, Point(p))[0]
    print(repr(p[0]), repr(p[1]), repr(q.x), repr(q.y))
)PY";

// Test the transfer against the analytic field: a polygon with a hole on a random tilted plane with a linear uv
// field and one normal. At every corner of its inset outline the uvs equal the field and the normals the
// constant; corners of an outset outside the polygon take the field at the closest boundary point (the nearest
// edge's uv segment). Mode 1 carries heights onto the source plane; layer 0 and the tag sets stay.
TEST_F(MeshAttributeTransfer, AnalyticFieldOnTiltedPlanes) {
  VRD_REQUIRE_PYTHON_MODULE("shapely", "python3-shapely");
  const std::vector<double> o = vrdtest::parseOracleNumbers(vrdtest::runPython(kBufferOracle));
  size_t at = 0;
  auto readRing = [&](std::vector<std::pair<double, double>>& out) {
    const size_t n = static_cast<size_t>(o.at(at++));
    for (size_t i = 0; i < n; ++i, at += 2)
      out.emplace_back(o.at(at), o.at(at + 1));
  };
  std::vector<std::pair<double, double>> insetOuter;
  readRing(insetOuter);
  std::vector<std::vector<std::pair<double, double>>> insetHoles(static_cast<size_t>(o.at(at++)));
  for (auto& hole : insetHoles)
    readRing(hole);
  const size_t outsetCount = static_cast<size_t>(o.at(at++));
  std::vector<std::array<double, 4>> outset(outsetCount);
  for (auto& row : outset)
    for (double& x : row)
      x = o.at(at++);

  std::mt19937 rng(2024);
  std::uniform_real_distribution<double> any(-1.0, 1.0);
  Triangulator triangulator;
  for (int round = 0; round < 12; ++round) {
    TiltedPlane plane;
    // Steep planes too, but never vertical: mode 1 measures heights along world y.
    plane.n = V(any(rng), 1.0 + std::fabs(any(rng)), any(rng));
    plane.n.normalize();
    plane.u = plane.n.cross(V(any(rng), any(rng), any(rng)));
    plane.u.normalize();
    plane.v = plane.n.cross(plane.u);
    plane.origin = V(any(rng) * 100, any(rng) * 100, any(rng) * 100);
    for (double& c : plane.a)
      c = any(rng) * 3;

    const std::vector<std::pair<double, double>> outer = {{0, 0}, {6, 0}, {7, 2}, {6, 4}, {0, 4}};
    const std::vector<std::pair<double, double>> hole = {{1, 1}, {1, 3}, {2.5, 3}, {2.5, 1}};
    Points outline, holeRing;
    for (auto [x, y] : outer)
      outline.push_back(plane.place(x, y));
    for (auto it = hole.rbegin(); it != hole.rend(); ++it)
      holeRing.push_back(plane.place(it->first, it->second));
    Mesh source = vrdtest::faceWithHoles(outline, {holeRing});
    source.mVertexNormals = {plane.n};
    for (MeshFace& face : source.mFaces) {
      face.mNormalIndices.assign(face.getCornerCount(), 0);
      face.mIndexLayers.addLayer(2, face.getCornerCount());
      for (uint32_t j = 0; j < face.getCornerCount(); ++j) {
        const uint32_t vtx = face.mVertexIndices[j];
        face.mIndexLayers.at(2, j) = vtx;
      }
    }
    for (size_t i = 0; i < source.mVertexCoords.size(); ++i) {
      const V d = source.mVertexCoords[i] - plane.origin;
      source.mUVSets[2].push_back(plane.field(d.dot(plane.u), d.dot(plane.v)));
    }

    for (int32_t mode : {0, 1}) {
      const Transfer transfer(triangulator, source, mode, false);
      ASSERT_EQ(mode == 0 ? 3 : 7, transfer.mTransferFlags);

      // The inset outline with its holes, on a plane shifted off the source when heights are transferred.
      const V lift = mode == 1 ? V(0, 0.05, 0) : V(0, 0, 0);
      Points targetOuter;
      std::vector<Points> holes;
      for (auto [x, y] : insetOuter)
        targetOuter.push_back(plane.place(x, y) + lift);
      for (const auto& ring : insetHoles) {
        holes.emplace_back();
        for (auto [x, y] : ring)
          holes.back().push_back(plane.place(x, y) + lift);
      }
      auto target = std::make_unique<Mesh>(vrdtest::faceWithHoles(targetOuter, holes));
      target->mFaces[0].mTagSet = target->mTagSets.addTag(kNoIndex, util::Tag{0, 9});
      target->setVertexLayer(0, IndexList(target->mVertexCoords.size(), 5));
      const Points before = target->mVertexCoords;
      transfer.apply(target);
      ASSERT_TRUE(vrdtest::checkMeshInvariants(*target));
      EXPECT_EQ(1u, target->mVertexNormals.size()) << "one normal after merging";
      EXPECT_EQ(IndexList(before.size(), 5), target->mVertexLayers.at(0));
      EXPECT_EQ(1u, target->mTagSets.size());
      for (const MeshFace& face : target->mFaces)
        for (uint32_t j = 0; j < face.getCornerCount(); ++j) {
          const V& p = target->mVertexCoords[face.mVertexIndices[j]];
          const V d = p - plane.origin;
          EXPECT_NEAR(0.0, d.dot(plane.n), 1e-9) << "on the source plane, mode " << mode;
          const UV expected = plane.field(d.dot(plane.u), d.dot(plane.v));
          const UV& uv = target->mUVSets[2][face.mIndexLayers.at(2, j)];
          EXPECT_NEAR(expected.x, uv.x, 1e-9) << round << " " << mode;
          EXPECT_NEAR(expected.y, uv.y, 1e-9) << round << " " << mode;
          const V& n = target->mVertexNormals[face.mNormalIndices[j]];
          EXPECT_NEAR(0.0, (n - plane.n).length(), 1e-9);
          EXPECT_FALSE(face.mIndexLayers.hasLayer(0));
        }
      if (mode == 1)
        for (size_t i = 0; i < before.size(); ++i) {
          // Moved along world y only.
          EXPECT_NEAR(before[i].x, target->mVertexCoords[i].x, 1e-9);
          EXPECT_NEAR(before[i].z, target->mVertexCoords[i].z, 1e-9);
        }
    }

    // Outside the outline: the uv of the closest boundary point.
    const Transfer transfer(triangulator, source, 0, false);
    Points ring;
    for (const auto& row : outset)
      ring.push_back(plane.place(row[0], row[1]));
    auto target = std::make_unique<Mesh>(flatFace(ring));
    transfer.apply(target);
    const MeshFace& face = target->mFaces[0];
    for (uint32_t j = 0; j < face.getCornerCount(); ++j) {
      const UV expected = plane.field(outset[j][2], outset[j][3]);
      const UV& uv = target->mUVSets[2][face.mIndexLayers.at(2, j)];
      EXPECT_NEAR(expected.x, uv.x, 1e-9) << "outside " << j;
      EXPECT_NEAR(expected.y, uv.y, 1e-9) << "outside " << j;
    }
  }
}

// Test heights outside the captured triangles with area coordinates: extrapolated along a gentle triangle,
// clamped to the y range of a steep one (|g.y| / |g| below cos 80 degrees).
TEST_F(MeshAttributeTransfer, ExtrapolatedHeightsOfSteepTrianglesAreClamped) {
  Triangulator triangulator;
  struct Case {
    const char* what;
    double rise; // y over one unit of x
    bool clamped;
  };
  for (const Case& c : {Case{"gentle", 0.5, false}, Case{"steep", 8.0, true}}) {
    const Mesh source = flatFace({{0, 0, 0}, {0, 0, 1}, {1, c.rise, 0}});
    const Transfer transfer(triangulator, source, 1, true);
    ASSERT_EQ(Transfer::kTransferHeights, transfer.mTransferFlags);
    auto target = std::make_unique<Mesh>(flatFace({{3, 0, 0.1}, {3, 0, 0.2}, {3.1, 0, 0.1}}));
    transfer.apply(target);
    const double y = target->mVertexCoords[0].y;
    if (c.clamped)
      EXPECT_EQ(c.rise, y) << c.what;
    else
      EXPECT_NEAR(3 * c.rise, y, 1e-12) << c.what;
  }
}

} // namespace
