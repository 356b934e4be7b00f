//===- tests/util/mesh/RectifyTest.cpp - Straightening edges ---------------===//
#include "util/Rectify.h"
#include "util/Mesh.h"
#include "util/MeshEdges.h"

#include "support/MeshFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using util::Mesh;
using V = util::Vector3<double>;

std::vector<V> rectified(const Mesh& mesh, double tolerance) {
  std::vector<V> coords = mesh.mVertexCoords;
  const util::MeshEdgeMap edges(mesh, nullptr, 0, nullptr);
  util::rectifyMesh(coords, mesh.mFaces, edges, tolerance);
  return coords;
}

// One face over the outline with the given stored normal (not recomputed).
Mesh faceWithNormal(const std::vector<V>& outline, const V& normal) {
  Mesh mesh = vrdtest::polygonMesh(outline);
  mesh.mFaces[0].mNormal = normal;
  return mesh;
}

// A quadrilateral whose sides are turned by one degree from the axes: on the plane z = 0.1x + 0.2y (dominant z)
// at tolerance 2 it becomes an exact rectangle in (x, y), every side at the length-weighted mean of its two ends,
// and every vertex moves within the plane of the stored (unnormalised) face normal.
TEST(Rectify, OneDegreeOffQuadBecomesAnExactRectangle) {
  const double t = std::tan(1.0 * 0.017453292519943295);
  const std::vector<std::pair<double, double>> xy = {{0, 0}, {4, 4 * t}, {4 - 2 * t, 2 + 4 * t}, {-2 * t, 2}};
  std::vector<V> outline;
  for (auto [x, y] : xy)
    outline.emplace_back(x, y, 0.1 * x + 0.2 * y);
  const V normal(-0.1 * 1.3, -0.2 * 1.3, 1.3);
  const Mesh mesh = faceWithNormal(outline, normal);
  const std::vector<V> out = rectified(mesh, 2.0);

  const double bottom = (0 + 4 * t) / 2, top = (2 + 4 * t + 2) / 2;
  const double left = (0 - 2 * t) / 2, right = (4 + 4 - 2 * t) / 2;
  const std::vector<std::pair<double, double>> expected = {{left, bottom}, {right, bottom}, {right, top}, {left, top}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(expected[i].first, out[i].x, 1e-15) << i;
    EXPECT_NEAR(expected[i].second, out[i].y, 1e-15) << i;
    EXPECT_NEAR(0.0, normal.dot(out[i] - outline[i]), 1e-12) << i;
  }
  EXPECT_EQ(out[0].y, out[1].y);
  EXPECT_EQ(out[1].x, out[2].x);
  EXPECT_EQ(out[2].y, out[3].y);
  EXPECT_EQ(out[3].x, out[0].x);
}

// Test the tolerance: 0 or less changes nothing, above 45 degrees acts as 45, an axis-aligned rectangle stays and
// short edges are never straightened.
TEST(Rectify, ToleranceLimitsAndEdgesLeftAlone) {
  const Mesh rhombus = vrdtest::polygonMesh({{0, 0, 0}, {10, 9, 0}, {10, 19, 0}, {0, 10, 0}});
  for (double tolerance : {0.0, -5.0})
    EXPECT_EQ(rhombus.mVertexCoords, rectified(rhombus, tolerance)) << tolerance;
  // 42 degrees: straightened at 45 and above, not at 40.
  EXPECT_EQ(rhombus.mVertexCoords, rectified(rhombus, 40.0));
  const std::vector<V> at45 = rectified(rhombus, 45.0);
  EXPECT_NE(rhombus.mVertexCoords, at45);
  EXPECT_EQ(at45, rectified(rhombus, 80.0));
  EXPECT_EQ(at45[0].y, at45[1].y);

  const Mesh rectangle = vrdtest::polygonMesh({{1, 2, 5}, {4, 2, 5}, {4, 7, 5}, {1, 7, 5}});
  EXPECT_EQ(rectangle.mVertexCoords, rectified(rectangle, 10.0));

  // A 7e-4 step is below the coincidence distance: it is made parallel to neither axis, and the straightened
  // sides at its ends keep 8e-4 away from its midpoint.
  const Mesh step = vrdtest::polygonMesh({{0, 0, 0}, {1, 0, 0}, {1.0007, 0.00001, 0}, {1.0007, 1, 0}, {0, 1, 0}});
  const std::vector<V> out = rectified(step, 5.0);
  EXPECT_NE(out[1].x, out[2].x);
  EXPECT_NE(out[1].y, out[2].y);
  EXPECT_NEAR(1.00035 + 8e-4, out[2].x, 1e-15);
  EXPECT_NEAR(0.000005 - 8e-4, out[1].y, 1e-15);
}

// Two edges leave one vertex toward smaller x: only the straighter keeps its class; the other bounds the group.
// A group squeezed between neighbours closer than 0.0016 takes the middle of its interval.
TEST(Rectify, ConflictsAndPinnedGroups) {
  const Mesh fan = faceWithNormal({{1, 0, 0}, {0, 0.01, 0}, {0, 0.02, 0}}, {0, 0, 1});
  const std::vector<V> out = rectified(fan, 2.0);
  EXPECT_EQ(0.005, out[0].y);
  EXPECT_EQ(0.005, out[1].y);
  EXPECT_EQ(0.02, out[2].y);
  EXPECT_EQ(0.0, out[1].x);
  EXPECT_EQ(0.0, out[2].x);

  // Edge (0, 0)-(1, 0.001) between a vertical going up to 0.0015 and one going down to -0.0005: the bounds
  // 0.00025 and 0.00075 lie closer than 0.0016.
  const Mesh pinned = faceWithNormal({{0, 0.0015, 0}, {0, 0, 0}, {1, 0.001, 0}, {1, -0.0005, 0}}, {0, 0, 1});
  const std::vector<V> p = rectified(pinned, 2.0);
  const double middle = ((0.001 + -0.0005) * 0.5 + (0 + 0.0015) * 0.5) * 0.5;
  EXPECT_EQ(middle, p[1].y);
  EXPECT_EQ(middle, p[2].y);
}

} // namespace
