//===- tests/util/mesh/MeshMeasuresTest.cpp - Volume, boundary, height ----===//
#include "util/Mesh.h"

#include "CgalVolumeOracle.h"
#include "support/MeshFixtures.h"
#include "support/PythonOracle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace {

using util::Mesh;
using util::MeshFace;
using V = util::Vector3<double>;
using vrdtest::boxMesh;
constexpr auto polygon = vrdtest::polygonMesh;

Mesh reversed(Mesh mesh) {
  for (MeshFace& face : mesh.mFaces)
    std::reverse(face.mVertexIndices.begin(), face.mVertexIndices.end());
  mesh.updateFaceNormals();
  return mesh;
}

Mesh fromTriangles(const std::vector<std::array<double, 3>>& points,
                   const std::vector<std::array<uint32_t, 3>>& triangles) {
  std::vector<V> coords;
  for (const auto& p : points)
    coords.emplace_back(p[0], p[1], p[2]);
  std::vector<MeshFace> faces;
  for (const auto& t : triangles)
    faces.push_back(MeshFace({t[0], t[1], t[2]}));
  Mesh mesh("triangles", coords, faces);
  mesh.updateFaceNormals();
  return mesh;
}

// A torus around the y axis (radii 2 and 0.5), outward triangles.
void torus(std::vector<std::array<double, 3>>& points, std::vector<std::array<uint32_t, 3>>& triangles) {
  const uint32_t around = 24, tube = 12;
  for (uint32_t i = 0; i < around; ++i)
    for (uint32_t j = 0; j < tube; ++j) {
      const double a = 6.283185307179586 * i / around, b = 6.283185307179586 * j / tube;
      const double r = 2 + 0.5 * std::cos(b);
      points.push_back({r * std::cos(a), 0.5 * std::sin(b), r * std::sin(a)});
    }
  auto at = [&](uint32_t i, uint32_t j) { return (i % around) * tube + j % tube; };
  for (uint32_t i = 0; i < around; ++i)
    for (uint32_t j = 0; j < tube; ++j) {
      triangles.push_back({at(i, j), at(i, j + 1), at(i + 1, j + 1)});
      triangles.push_back({at(i, j), at(i + 1, j + 1), at(i + 1, j)});
    }
}

// An L-shaped prism (the L in the xz-plane, extruded along y), triangulated
// as fans from a convex corner of each cap.
void extrudedL(std::vector<std::array<double, 3>>& points, std::vector<std::array<uint32_t, 3>>& triangles) {
  const double outline[6][2] = {{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 2.5}, {0, 2.5}};
  for (double y : {0.0, 1.7})
    for (const auto& p : outline)
      points.push_back({p[0], y, p[1]});
  for (uint32_t k = 1; k + 1 < 6; ++k) {
    triangles.push_back({0, k, k + 1});         // bottom, facing -y
    triangles.push_back({6, 6 + k + 1, 6 + k}); // top, facing +y
  }
  for (uint32_t k = 0; k < 6; ++k) {
    const uint32_t n = (k + 1) % 6;
    triangles.push_back({k, 6 + k, 6 + n});
    triangles.push_back({k, 6 + n, n});
  }
}

// Test the volume: the unit cube and its reversal, CGAL on closed non-convex
// meshes (an L prism and a torus), hole faces counted like other faces.
TEST(MeshMeasures, Volume) {
  EXPECT_DOUBLE_EQ(boxMesh(V(0, 0, 0), V(1, 1, 1)).getVolume(), 1.0);
  EXPECT_DOUBLE_EQ(reversed(boxMesh(V(0, 0, 0), V(1, 1, 1))).getVolume(), -1.0);
  EXPECT_DOUBLE_EQ(boxMesh(V(-3, 2, 5), V(-1, 5, 9)).getVolume(), 24.0);
  EXPECT_EQ(Mesh("empty").getVolume(), 0.0);

  for (auto make : {torus, extrudedL}) {
    std::vector<std::array<double, 3>> points;
    std::vector<std::array<uint32_t, 3>> triangles;
    make(points, triangles);
    const double expected = vrdtest::cgalTriangleMeshVolume(points, triangles);
    EXPECT_GT(expected, 0.0);
    EXPECT_NEAR(fromTriangles(points, triangles).getVolume(), expected, 1e-12 * expected);
  }

  // Faces of fewer than three corners add nothing.
  Mesh cube = boxMesh(V(0, 0, 0), V(1, 1, 1));
  cube.mFaces.push_back(MeshFace({0, 7}));
  cube.mFaces.push_back(MeshFace());
  EXPECT_DOUBLE_EQ(cube.getVolume(), 1.0);
}

// Test the volume of convex hulls of random point clouds against scipy.
TEST(MeshMeasures, VolumeOfConvexHulls) {
  VRD_REQUIRE_PYTHON_MODULE("scipy.spatial", "python3-scipy");
  const char* script = R"PY(
import numpy as np
from scipy.spatial import ConvexHull
rng = np.random.default_rng(5)
for trial in range(40):
    points = rng.normal(size=(int(rng.integers(8, 60)), 3)) * rng.uniform(0.1, 20) + rng.uniform(-50, 50, 3)
    hull = ConvexHull(points)
    print('hull %d %d %r' % (len(points), len(hull.simplices), hull.volume))
    for p in points:
        print('%r %r %r' % tuple(p))
    for simplex, equation in zip(hull.simplices, hull.equations):
        a, b, c = (points[i] for i in simplex)
        if np.dot(np.cross(b - a, c - a), equation[:3]) < 0:
            simplex = simplex[[0, 2, 1]]
        print('%d %d %d' % tuple(simplex))
)PY";
  std::istringstream in(vrdtest::runPython(script));
  in.imbue(std::locale::classic());
  std::string word;
  int hulls = 0;
  while (in >> word) {
    ASSERT_EQ(word, "hull");
    size_t pointCount = 0, triangleCount = 0;
    double expected = 0;
    in >> pointCount >> triangleCount >> expected;
    std::vector<std::array<double, 3>> points(pointCount);
    std::vector<std::array<uint32_t, 3>> triangles(triangleCount);
    for (auto& p : points)
      in >> p[0] >> p[1] >> p[2];
    for (auto& t : triangles)
      in >> t[0] >> t[1] >> t[2];
    EXPECT_NEAR(fromTriangles(points, triangles).getVolume(), expected, 1e-12 * expected) << "hull " << hulls;
    ++hulls;
  }
  EXPECT_EQ(hulls, 40);
}

// Test the boundary length of faces, lines and points.
TEST(MeshMeasures, BoundaryLength) {
  const std::vector<V> squares{{0, 0, 0}, {2, 0, 0}, {2, 0, 2}, {0, 0, 2}, {4, 0, 0}, {4, 0, 2}};
  Mesh one("one", squares, {MeshFace({0, 3, 2, 1})});
  EXPECT_DOUBLE_EQ(one.getBoundaryLength(), 8.0);
  Mesh two("two", squares, {MeshFace({0, 3, 2, 1}), MeshFace({1, 2, 5, 4})});
  EXPECT_DOUBLE_EQ(two.getBoundaryLength(), 12.0);
  EXPECT_DOUBLE_EQ(boxMesh(V(0, 0, 0), V(1, 1, 1)).getBoundaryLength(), 0.0); // closed

  Mesh withPoint = two;
  withPoint.mPoints = {MeshFace(0, V(0, 1, 0))};
  EXPECT_EQ(withPoint.getBoundaryLength(), 0.0);

  Mesh lines("lines", std::vector<V>{{0, 0, 0}, {3, 0, 0}, {3, 4, 0}}, {MeshFace({0, 1, 2})});
  lines.mLines = {MeshFace(0, 1, V(0, 1, 0)), MeshFace(1, 2, V(0, 1, 0))};
  EXPECT_DOUBLE_EQ(lines.getBoundaryLength(), 7.0); // faces are ignored then
  EXPECT_EQ(Mesh("empty").getBoundaryLength(), 0.0);

  // A square with a square hole: both boundaries count.
  const std::vector<V> ring{{0, 0, 0}, {4, 0, 0}, {4, 0, 4}, {0, 0, 4}, {1, 0, 1}, {2, 0, 1}, {2, 0, 2}, {1, 0, 2}};
  Mesh holed("holed", ring, {MeshFace({0, 3, 2, 1}), MeshFace({4, 5, 6, 7})}, util::IndexList{0, 1, util::kNoIndex});
  EXPECT_DOUBLE_EQ(holed.getBoundaryLength(), 20.0);
}

// Test the lower height: boxes standing on a level, corner pairs more than
// half a unit apart, and the last corner entering only as a second member.
TEST(MeshMeasures, LowerHeight) {
  EXPECT_DOUBLE_EQ(boxMesh(V(0, 1, 0), V(2, 4, 2)).getLowerHeight(), 3.0);
  const std::vector<V> flat{{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}};
  EXPECT_EQ(Mesh("flat", flat, {MeshFace({0, 3, 2, 1})}).getLowerHeight(), 0.0);
  EXPECT_EQ(Mesh("empty").getLowerHeight(), 0.0);
  // A wall whose only low corner is the last: the low end of the minimum is
  // taken from the earlier corners only (y 1), the pair (0, 3) is above each
  // other with top max(5, -2) = 5.
  const std::vector<V> wall{{0, 5, 0}, {3, 1, 0}, {3, 7, 0}, {0, -2, 0}};
  EXPECT_DOUBLE_EQ(Mesh("wall", wall, {MeshFace({0, 1, 2, 3})}).getLowerHeight(), 4.0);
  // Corners 0.49 apart count as above each other, 0.5 apart do not.
  const std::vector<V> leaning{{0, 0, 0}, {0.49, 2, 0}, {5, 0, 0}};
  EXPECT_DOUBLE_EQ(Mesh("near", leaning, {MeshFace({0, 1, 2})}).getLowerHeight(), 2.0);
  const std::vector<V> apart{{0, 0, 0}, {0.5, 2, 0}, {5, 0, 0}};
  EXPECT_EQ(Mesh("apart", apart, {MeshFace({0, 1, 2})}).getLowerHeight(), 0.0);
}

// Test the concavity test on convex, L-shaped, holed and straight-cornered
// faces and on triangles.
TEST(MeshMeasures, Concavity) {
  EXPECT_FALSE(polygon({{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}}).isConcave());
  EXPECT_TRUE(polygon({{0, 0, 0}, {0, 0, 2}, {1, 0, 2}, {1, 0, 1}, {2, 0, 1}, {2, 0, 0}}).isConcave());
  EXPECT_FALSE(polygon({{0, 0, 0}, {0, 0, 1}, {0.5, 0, 1}, {1, 0, 1}, {1, 0, 0}}).isConcave()); // straight corner
  // A corner turning against the normal by half a degree is ignored, by two
  // degrees it is reflex.
  const double half = std::tan(0.25 * util::kDegreesToRadians), two = std::tan(util::kDegreesToRadians);
  EXPECT_FALSE(polygon({{0, 0, 0}, {0, 0, 1}, {1, 0, 1 - half}, {2, 0, 1}, {2, 0, 0}}).isConcave());
  EXPECT_TRUE(polygon({{0, 0, 0}, {0, 0, 1}, {1, 0, 1 - two}, {2, 0, 1}, {2, 0, 0}}).isConcave());
  Mesh triangle = polygon({{0, 0, 0}, {0, 0, 1}, {1, 0, 0}});
  EXPECT_FALSE(triangle.isConcave());
  triangle.mFaces[0].mNormal = -triangle.mFaces[0].mNormal; // triangles are skipped
  EXPECT_FALSE(triangle.isConcave());
  Mesh holed = polygon({{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}});
  holed.mHoles = {0, util::kNoIndex};
  EXPECT_TRUE(holed.isConcave());
  EXPECT_FALSE(Mesh("empty").isConcave());
  EXPECT_FALSE(boxMesh(V(0, 0, 0), V(1, 2, 3)).isConcave());
}

} // namespace
