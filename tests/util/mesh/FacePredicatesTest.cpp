//===- tests/util/mesh/FacePredicatesTest.cpp - Tests on single faces -----===//
#include "util/FaceMeasures.h"
#include "util/Mesh.h"

#include "support/MeshChecks.h"
#include "support/PythonOracle.h"

#include <gtest/gtest.h>

#include <charconv>
#include <random>
#include <sstream>

namespace {

using util::IndexList;
using util::kNoIndex;
using util::Mesh;
using util::MeshFace;
using V = util::Vector3<double>;
using UV = util::Vector2<double>;

MeshFace face(std::initializer_list<uint32_t> v, const V& normal = V(0, 0, 1)) {
  MeshFace f{IndexList(v)};
  f.mNormal = normal;
  return f;
}

MeshFace ring(uint32_t first, uint32_t count, const V& normal = V(0, 0, 1)) {
  MeshFace f;
  for (uint32_t i = 0; i < count; ++i)
    f.mVertexIndices.push_back(first + i);
  f.mNormal = normal;
  return f;
}

std::string number(double x) {
  char buffer[32];
  return std::string(buffer, std::to_chars(buffer, buffer + sizeof(buffer), x).ptr);
}

// (u, v) in the plane that drops \p axis, at height c on that axis.
V embed(double u, double v, int axis, double c) {
  return axis == 2 ? V(u, v, c) : axis == 1 ? V(u, c, v) : V(c, u, v);
}

V axisNormal(int axis, double sign) {
  V n;
  n[size_t(axis)] = sign;
  return n;
}

// Test the corner angles: right angles, a straight corner, a zero-length
// edge taken as (0, 1, 0).
TEST(FacePredicates, CornerAngles) {
  const std::vector<V> coords{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}, {0, 1, 0}};
  std::vector<double> angles{1, 2, 3};
  face({0, 2, 3, 4}).computeCornerAngles(coords, angles);
  ASSERT_EQ(angles.size(), 4u);
  for (double a : angles)
    EXPECT_NEAR(a, 90.0, 1e-12);
  face({0, 1, 2, 3, 4}).computeCornerAngles(coords, angles);
  EXPECT_DOUBLE_EQ(angles[1], 180.0);
  // The edge from corner 3 to corner 4 has zero length: it leaves corner 3
  // as (0, 1, 0) and reaches corner 4 as (0, -1, 0), where the way on to
  // corner 0 runs straight back along it.
  face({0, 2, 3, 4, 5}).computeCornerAngles(coords, angles);
  ASSERT_EQ(angles.size(), 5u);
  EXPECT_NEAR(angles[3], 90.0, 1e-12);
  EXPECT_EQ(angles[4], 0.0);
  face({}).computeCornerAngles(coords, angles);
  EXPECT_TRUE(angles.empty());
}

// Test self-intersection on the worked shapes, in every projection.
TEST(FacePredicates, SelfIntersectionShapes) {
  struct Row {
    const char* what;
    std::vector<UV> points;
    bool expected;
  };
  const Row rows[] = {
      {"bow-tie", {{0, 0}, {1, 1}, {1, 0}, {0, 1}}, true},
      {"convex", {{0, 0}, {2, 0}, {3, 1}, {2, 2}, {0, 2}}, false},
      {"concave", {{0, 0}, {2, 0}, {1, 1}, {2, 2}, {0, 2}}, false},
      {"triangle", {{0, 0}, {1, 0}, {0, 1}}, false},
      {"degenerate triangle", {{0, 0}, {1, 0}, {2, 0}}, false},
      {"touching corner", {{0, 0}, {2, 0}, {2, 2}, {1, 0}, {0, 2}}, true},
      {"collinear overlap", {{0, 0}, {3, 0}, {3, 1}, {2, 0}, {1, 0}, {0, 1}}, true},
  };
  for (const Row& row : rows)
    for (int axis = 0; axis < 3; ++axis) {
      std::vector<V> coords;
      for (const UV& p : row.points)
        coords.push_back(embed(p.x, p.y, axis, 5.0));
      EXPECT_EQ(ring(0, uint32_t(coords.size())).isSelfIntersecting(axisNormal(axis, -1.0), coords), row.expected)
          << row.what << " axis " << axis;
    }
}

// Test self-intersection against shapely's LinearRing.is_simple on random
// rings in general position.
TEST(FacePredicates, SelfIntersectionAgreesWithShapely) {
  VRD_REQUIRE_PYTHON_MODULE("shapely", "python3-shapely");
  std::mt19937 rng(9133);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<std::vector<UV>> polygons;
  std::string input;
  for (int c = 0; c < 400; ++c) {
    const int n = 4 + int(rng() % 27);
    std::vector<UV> points;
    for (int i = 0; i < n; ++i)
      points.emplace_back(unit(rng), unit(rng));
    if (c % 2 == 0) // star-shaped by angle: mostly simple
      std::sort(points.begin(), points.end(), [](const UV& a, const UV& b) {
        return std::atan2(a.y - 0.5, a.x - 0.5) < std::atan2(b.y - 0.5, b.x - 0.5);
      });
    polygons.push_back(points);
    for (const UV& p : points)
      input += number(p.x) + " " + number(p.y) + " ";
    input += "\n";
  }
  const std::string script = R"(
import sys
from shapely.geometry import LinearRing
def distance(p, a, b):
    dx, dy = b[0] - a[0], b[1] - a[1]
    t = ((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / (dx * dx + dy * dy)
    t = max(0.0, min(1.0, t))
    return ((a[0] + t * dx - p[0]) ** 2 + (a[1] + t * dy - p[1]) ** 2) ** 0.5
for line in sys.stdin.read().split('\n'):
    if not line.strip():
        continue
    v = list(map(float, line.split()))
    pts = list(zip(v[0::2], v[1::2]))
    n = len(pts)
    near = False
    for i in range(n):
        for j in range(n):
            if j == i or (j + 1) % n == i:
                continue
            if distance(pts[i], pts[j], pts[(j + 1) % n]) < 1e-9:
                near = True
    print('skip' if near else ('0' if LinearRing(pts).is_simple else '1'))
)";
  std::istringstream expected(vrdtest::runPython(script, input));
  int compared = 0, crossing = 0;
  for (size_t c = 0; c < polygons.size(); ++c) {
    std::string answer;
    expected >> answer;
    if (answer == "skip")
      continue;
    const int axis = int(c % 3);
    std::vector<V> coords;
    for (const UV& p : polygons[c])
      coords.push_back(embed(p.x, p.y, axis, -2.0));
    const bool got = ring(0, uint32_t(coords.size())).isSelfIntersecting(axisNormal(axis, 1.0), coords);
    EXPECT_EQ(got, answer == "1") << c;
    ++compared;
    crossing += got;
  }
  EXPECT_GT(compared, 350);
  EXPECT_GT(crossing, 100);
  EXPECT_LT(crossing, compared - 100);
}

// Test the near-vertex limit near the origin: 7.9e-4 apart share, 8e-4 do
// not (its square is exactly 6.4e-7 there).
TEST(FacePredicates, FacesShareVertexPosition) {
  const std::vector<V> coords{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {7.9e-4, 0, 0}, {8e-4, 0, 0}, {0, 0, 0}};
  const MeshFace a = face({0, 1, 2});
  EXPECT_TRUE(Mesh::facesShareVertexPosition(coords, a, face({3})));
  EXPECT_FALSE(Mesh::facesShareVertexPosition(coords, a, face({4})));
  EXPECT_TRUE(Mesh::facesShareVertexPosition(coords, a, face({4, 5})));
  EXPECT_TRUE(Mesh::facesShareVertexPosition(coords, a, face({2})));
  EXPECT_FALSE(Mesh::facesShareVertexPosition(coords, face({}), a));
  EXPECT_FALSE(Mesh::facesShareVertexPosition(coords, a, face({})));
}

// Test crossing edges on the worked squares.
TEST(FacePredicates, FaceEdgesIntersectSquares) {
  const std::vector<V> coords{{0, 0, 0},     {2, 0, 0},     {2, 2, 0},     {0, 2, 0}, // square A
                              {1, 1, 0},     {3, 1, 0},     {3, 3, 0},     {1, 3, 0}, // overlapping with crossing sides
                              {2, 0, 0},     {4, 0, 0},     {4, 2, 0},     {2, 2, 0}, // sharing A's right side
                              {0.5, 0.5, 9}, {1.5, 0.5, 9}, {1.5, 1.5, 9}, {0.5, 1.5, 9}}; // inside, above
  const MeshFace A = ring(0, 4), crossing = ring(4, 4), sharing = ring(8, 4), inside = ring(12, 4);
  EXPECT_TRUE(Mesh::faceEdgesIntersect(coords, A, crossing));
  EXPECT_TRUE(Mesh::faceEdgesIntersect(coords, crossing, A));
  EXPECT_FALSE(Mesh::faceEdgesIntersect(coords, A, sharing));
  EXPECT_FALSE(Mesh::faceEdgesIntersect(coords, A, inside));
  EXPECT_FALSE(Mesh::faceEdgesIntersect(coords, A, face({4, 5})));
  // The first face's normal picks the plane: seen along x the squares are
  // segments that do not cross.
  MeshFace sideways = A;
  sideways.mNormal = V(1, 0, 0);
  EXPECT_FALSE(Mesh::faceEdgesIntersect(coords, sideways, crossing));
}

// Test crossing edges against a python segment test (both edges crossed
// strictly inside) on random coplanar pairs.
TEST(FacePredicates, FaceEdgesIntersectAgreesWithPython) {
  VRD_REQUIRE_PYTHON();
  std::mt19937 rng(2085);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  struct Case {
    std::vector<UV> a, b;
  };
  std::vector<Case> cases;
  std::string input;
  for (int c = 0; c < 600; ++c) {
    Case k;
    const double shift = 1.6 * unit(rng);
    for (int i = 0, n = 3 + int(rng() % 4); i < n; ++i)
      k.a.emplace_back(unit(rng), unit(rng));
    for (int i = 0, n = 3 + int(rng() % 4); i < n; ++i)
      k.b.emplace_back(unit(rng) + shift, unit(rng));
    for (const auto* poly : {&k.a, &k.b}) {
      for (const UV& p : *poly)
        input += number(p.x) + " " + number(p.y) + " ";
      input += "\n";
    }
    cases.push_back(k);
  }
  const std::string script = R"(
import sys, math
rows = [list(map(float, l.split())) for l in sys.stdin.read().split('\n') if l.strip()]
def poly(v):
    return list(zip(v[0::2], v[1::2]))
for k in range(0, len(rows), 2):
    a, b = poly(rows[k]), poly(rows[k + 1])
    answer, unsure = False, False
    for i in range(len(a)):
        p0, p1 = a[i], a[(i + 1) % len(a)]
        for j in range(len(b)):
            q0, q1 = b[j], b[(j + 1) % len(b)]
            d1 = (p1[0] - p0[0], p1[1] - p0[1]); d2 = (q1[0] - q0[0], q1[1] - q0[1])
            den = d1[0] * d2[1] - d1[1] * d2[0]
            l1, l2 = math.hypot(*d1), math.hypot(*d2)
            if abs(den) < 1e-3 * l1 * l2:
                unsure = True
                continue
            w = (q0[0] - p0[0], q0[1] - p0[1])
            t = (w[0] * d2[1] - w[1] * d2[0]) / den
            u = (w[0] * d1[1] - w[1] * d1[0]) / den
            if min(abs(t), abs(t - 1), abs(u), abs(u - 1)) < 1e-9:
                unsure = True
            if 0 < t < 1 and 0 < u < 1:
                answer = True
    print('skip' if unsure else int(answer))
)";
  std::istringstream expected(vrdtest::runPython(script, input));
  int compared = 0, crossing = 0;
  for (size_t c = 0; c < cases.size(); ++c) {
    std::string answer;
    expected >> answer;
    if (answer == "skip")
      continue;
    const int axis = int(c % 3);
    std::vector<V> coords;
    for (const UV& p : cases[c].a)
      coords.push_back(embed(p.x, p.y, axis, 3.0));
    for (const UV& p : cases[c].b)
      coords.push_back(embed(p.x, p.y, axis, 3.0));
    const uint32_t na = uint32_t(cases[c].a.size());
    const MeshFace a = ring(0, na, axisNormal(axis, c % 2 ? 1.0 : -1.0));
    const MeshFace b = ring(na, uint32_t(cases[c].b.size()), V(0, 1, 0));
    const bool got = Mesh::faceEdgesIntersect(coords, a, b);
    EXPECT_EQ(got, answer == "1") << c;
    ++compared;
    crossing += got;
  }
  EXPECT_GT(compared, 450);
  EXPECT_GT(crossing, 100);
  EXPECT_LT(crossing, compared - 100);
}

// A square-ish pentagon whose corner 2 lies on the straight edge from
// corner 1 to corner 3, with a linear uv field u = x, v = y + 0.5 and unit
// normals; the fixture offsets corner 2's uv or normal.
struct Pentagon {
  std::vector<V> coords{{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {2, 2, 0}, {0, 2, 0}};
  std::vector<std::vector<UV>> uvs = std::vector<std::vector<UV>>(10);
  std::vector<V> normals;
  MeshFace f = ring(0, 5);

  Pentagon() {
    for (const V& p : coords)
      uvs[3].push_back(UV(p.x, p.y + 0.5));
    f.mIndexLayers.addLayer(3, 5);
    for (uint32_t i = 0; i < 5; ++i)
      f.mIndexLayers.at(3, i) = i;
  }
  void addNormals(const V& atCorner2) {
    normals = {V(0, 0, 1), V(0, 0, 1), atCorner2, V(0, 0, 1), V(0, 0, 1)};
    f.mNormalIndices = {0, 1, 2, 3, 4};
  }
};

// Test re-interpolation: nothing on a linear field, one uv when off by at
// least 1e-3, one normal when off by more than 8e-4, nothing below four
// corners.
TEST(FacePredicates, ReinterpolateCornerAttributes) {
  struct Row {
    double uvOffset;
    double normalTilt; // 0: no normals
    size_t uvs, normals;
  };
  const Row rows[] = {
      {0.0, 0.0, 5, 0},    {1.01e-3, 0.0, 6, 0}, {0.99e-3, 0.0, 5, 0},
      {0.0, 8.1e-4, 5, 6}, {0.0, 7.9e-4, 5, 5},  {2e-3, 1e-2, 6, 6},
  };
  for (const Row& row : rows) {
    Pentagon p;
    p.uvs[3][2].x += row.uvOffset;
    if (row.normalTilt != 0.0) {
      V n(row.normalTilt, 0, 1);
      n.normalize();
      // The chord between unit normals at this tilt is the tilt to 1e-10.
      p.addNormals(n);
    }
    p.f.reinterpolateCornerAttributes(p.coords, p.uvs, p.normals, 2);
    EXPECT_EQ(p.uvs[3].size(), row.uvs) << row.uvOffset << " " << row.normalTilt;
    EXPECT_EQ(p.normals.size(), row.normals) << row.uvOffset << " " << row.normalTilt;
    if (row.uvs == 6) {
      EXPECT_EQ(p.f.mIndexLayers.at(3, 2), 5u);
      EXPECT_NEAR(p.uvs[3][5].x, 2.0, 1e-12);
      EXPECT_NEAR(p.uvs[3][5].y, 1.5, 1e-12);
    }
    if (row.normals == 6) {
      EXPECT_EQ(p.f.mNormalIndices[2], 5u);
      EXPECT_EQ(p.normals[5], V(0, 0, 1));
    }
  }
  // Four corners at least: a triangle is left alone.
  Pentagon p;
  p.f = ring(0, 3);
  p.f.mIndexLayers.addLayer(3, 3);
  p.uvs[3][1].x += 1.0;
  p.f.reinterpolateCornerAttributes(p.coords, p.uvs, p.normals, 1);
  EXPECT_EQ(p.uvs[3].size(), 5u);
  // Per-edge normals are not re-derived.
  Pentagon edges;
  edges.addNormals(V(1, 0, 0));
  edges.f.mNormalsPerEdge = 1;
  edges.f.reinterpolateCornerAttributes(edges.coords, edges.uvs, edges.normals, 2);
  EXPECT_EQ(edges.normals.size(), 5u);
}

// Test the shared run: a chain of three vertices, one loop both ways round,
// nothing shared.
TEST(FacePredicates, FindSharedRun) {
  struct Row {
    IndexList a, b;
    uint32_t vertex;
    uint32_t first, second, length;
  };
  const Row rows[] = {
      {{0, 1, 2, 3, 4}, {7, 3, 2, 1, 8}, 2, 1, 1, 3}, // chain 1-2-3, b runs 3-2-1
      {{0, 1, 2, 3, 4}, {7, 3, 2, 1, 8}, 1, 1, 1, 3},
      {{0, 1, 2, 3}, {3, 2, 1, 0}, 0, 1, 3, 4}, // the same loop reversed: all of it
      {{0, 1, 2, 3}, {0, 1, 2, 3}, 0, 0, 0, 1}, // the same loop the same way round
      {{0, 1, 2, 3}, {4, 5, 6}, 1, 0, 0, 0},    // nothing shared
      {{0, 1, 2, 3}, {5, 2, 1}, 9, 1, 1, 2},    // vertex absent: the next shared corner
  };
  for (const Row& row : rows) {
    const MeshFace::SharedRun run = MeshFace::findSharedRun(MeshFace(row.a), MeshFace(row.b), row.vertex);
    EXPECT_EQ(run.mLength, row.length) << row.vertex;
    if (row.length == 0)
      continue;
    EXPECT_EQ(run.mFirst, row.first) << row.vertex;
    EXPECT_EQ(run.mSecond, row.second) << row.vertex;
    // The run's corners match pairwise, opposite ways round.
    for (uint32_t k = 0; k < run.mLength; ++k)
      EXPECT_EQ(row.a[(run.mFirst + k) % row.a.size()], row.b[(run.mSecond + run.mLength - 1 - k) % row.b.size()]);
  }
}

// Test the material and uv match: 0.0009 apart match, 0.001 apart do not;
// different materials never match.
TEST(FacePredicates, HaveMatchingMaterialAndUVs) {
  Mesh mesh("m", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {face({0, 1, 2}), face({1, 3, 2}), face({1, 3, 2})});
  mesh.mUVSets[1] = {UV(0, 0), UV(0.0009, 0), UV(0.001, 0)};
  for (uint32_t f = 0; f < 3; ++f)
    mesh.mFaces[f].mIndexLayers.fillLayer(1, 3, f);
  EXPECT_TRUE(mesh.haveMatchingMaterialAndUVs(0, 1, 1, 0));
  EXPECT_FALSE(mesh.haveMatchingMaterialAndUVs(0, 2, 1, 0));
  mesh.mFaces[2].mIndexLayers.fillLayer(1, 3, 1);
  EXPECT_TRUE(mesh.haveMatchingMaterialAndUVs(0, 2, 1, 0));
  mesh.setMaterials({vrdtest::tintedMaterial(1), vrdtest::tintedMaterial(2)}, IndexList{0, 2});
  EXPECT_TRUE(mesh.haveMatchingMaterialAndUVs(0, 1, 1, 0));
  EXPECT_FALSE(mesh.haveMatchingMaterialAndUVs(0, 2, 1, 0));
  EXPECT_EQ(mesh.findFaceGroup(2), vrdtest::tintedMaterial(2));
  // A set only the first face holds cannot match.
  mesh.mFaces[0].mIndexLayers.fillLayer(4, 3, 0);
  mesh.mUVSets[4] = {UV(0, 0)};
  EXPECT_FALSE(mesh.haveMatchingMaterialAndUVs(0, 1, 1, 0));
}

} // namespace
