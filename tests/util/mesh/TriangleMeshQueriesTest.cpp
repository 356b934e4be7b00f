//===- tests/util/mesh/TriangleMeshQueriesTest.cpp - Exact mesh tests -----===//
#include "support/TriangleMeshFixtures.h"
#include "util/TriangleMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

using V = util::Vector3<double>;
using vrdtest::boxTriangles;
using vrdtest::TriangleList;

bool inside(const V& p, const TriangleList& t) {
  return util::isPointInsideMesh(p, t.points, t.indices);
}

// Test the ray cases on the closed unit cube: the centre's ray meets the top
// face's shared diagonal twice and counts once; above and on the top face
// (t = 0) are outside, for both diagonals of the top face.
TEST(PointInsideMesh, UnitCube) {
  for (unsigned diagonals : {0u, 63u}) {
    const TriangleList cube = boxTriangles(V(0, 0, 0), V(1, 1, 1), diagonals);
    EXPECT_TRUE(inside(V(0.5, 0.5, 0.5), cube)) << diagonals;
    EXPECT_TRUE(inside(V(0.25, 0.5, 0.75), cube));
    EXPECT_FALSE(inside(V(0.5, 1.001, 0.5), cube));
    EXPECT_FALSE(inside(V(0.5, 1.0, 0.5), cube));
    EXPECT_FALSE(inside(V(0.5, -0.5, 0.5), cube)); // two crossings
    EXPECT_FALSE(inside(V(1.5, 0.5, 0.5), cube));
  }
  // The TriangleMesh form answers as the list form.
  const TriangleList cube = boxTriangles(V(0, 0, 0), V(1, 1, 1));
  const auto mesh = vrdtest::toTriangleMesh(cube);
  EXPECT_TRUE(util::isPointInsideMesh(V(0.5, 0.5, 0.5), *mesh));
  EXPECT_FALSE(util::isPointInsideMesh(V(0.5, 1.0, 0.5), *mesh));
}

// Test the skipped triangles: a plane containing the ray direction, a
// determinant below 1e-5 however large the point's distance, and an
// incomplete last triple.
TEST(PointInsideMesh, SkippedTriangles) {
  TriangleList t;
  t.points = {V(0, 0, 0), V(0, 5, 0), V(0, 0, 5)};
  t.indices = {0, 1, 2};
  EXPECT_FALSE(inside(V(0, -1, 1), t));
  // A horizontal triangle of doubled area 1e-5 is hit; below that not.
  t.points = {V(0, 1, 0), V(1e-5, 1, 0), V(0, 1, 1)};
  EXPECT_TRUE(inside(V(1e-6, 0, 0.5), t));
  t.points = {V(0, 1, 0), V(0.99e-5, 1, 0), V(0, 1, 1)};
  EXPECT_FALSE(inside(V(1e-6, 0, 0.5), t));
  t.points = {V(0, 1, 0), V(1, 1, 0), V(0, 1, 1)};
  t.indices = {0, 1, 2, 0, 1};
  EXPECT_TRUE(inside(V(0.2, 0, 0.2), t));
  const TriangleList none;
  EXPECT_FALSE(inside(V(0, 0, 0), none));
}

// Test the far-hit rule: a cube scaled by 2^33 (every hit beyond 1e9, past
// the 64-bit quantised keys) answers as at unit scale; the power of two
// scales every hit distance exactly.
TEST(PointInsideMesh, FarHitsAnswerAsNearOnes) {
  const double s = std::ldexp(1.0, 33);
  const TriangleList unit = boxTriangles(V(0, 0, 0), V(1, 1, 1));
  const TriangleList far = boxTriangles(V(0, 0, 0), V(s, s, s));
  std::mt19937_64 rng(1129);
  std::uniform_real_distribution<double> xz(-0.5, 1.5), below(-2.0, -0.2), within(0.2, 0.8);
  int insideCount = 0;
  for (int i = 0; i < 2000; ++i) {
    const V p(xz(rng), i % 2 == 0 ? below(rng) : within(rng), xz(rng));
    const bool expected = p.x > 0 && p.x < 1 && p.z > 0 && p.z < 1 && p.y > 0 && p.y < 1;
    ASSERT_EQ(inside(p, unit), expected) << i;
    ASSERT_EQ(inside(p * s, far), expected) << i;
    insideCount += expected;
  }
  EXPECT_GT(insideCount, 100);
  EXPECT_TRUE(inside(V(0.5, 0.5, 0.5) * s, far)); // the shared diagonal, once
  // Hits on both sides of the 2^62-quantum boundary (t about 4.6e8) count
  // as distinct crossings.
  const TriangleList slab = boxTriangles(V(0, 4.6e8, 0), V(1, 4.7e8, 1));
  EXPECT_FALSE(inside(V(0.5, 0, 0.5), slab));
  EXPECT_TRUE(inside(V(0.5, 4.65e8, 0.5), slab));
}

// Test Möller's test and its coplanar case on hand-made pairs.
TEST(IntersectTriangles, Table) {
  struct Row {
    const char* name;
    V v0, v1, v2, u0, u1, u2;
    bool expected;
  };
  const V a(0, 0, 0), b(2, 0, 0), c(0, 2, 0); // n1 = (0, 0, 4)
  const Row rows[] = {
      {"coplanar partial overlap", a, b, c, V(1, 0.5, 0), V(3, 0.5, 0), V(1, 2.5, 0), true},
      {"coplanar apart", a, b, c, V(11, 0.5, 0), V(13, 0.5, 0), V(11, 2.5, 0), false},
      {"coplanar shared edge", a, b, c, V(0, 0, 0), V(0, -2, 0), V(2, 0, 0), true},
      {"coplanar touching corners", a, b, c, V(2, 0, 0), V(4, 0, 0), V(3, -1, 0), true},
      {"coplanar one inside the other", a, b, c, V(0.2, 0.2, 0), V(0.6, 0.2, 0), V(0.2, 0.6, 0), true},
      {"other inside the first", V(0.2, 0.2, 0), V(0.6, 0.2, 0), V(0.2, 0.6, 0), a, b, c, true},
      // 4 · 2e-8 = 8e-8 is below 1e-7: the corner counts as on the plane.
      {"corner within 1e-7 of the plane", a, b, c, V(0.5, 0.5, 2e-8), V(0.5, 0.5, 1), V(1, 0.5, 1), true},
      {"corner beyond 1e-7 of the plane", a, b, c, V(0.5, 0.5, 3e-8), V(0.5, 0.5, 1), V(1, 0.5, 1), false},
      {"intervals only touch", a, b, c, V(1, 1, -1), V(1, 1, 1), V(3, 3, 0), true},
      {"intervals apart", a, b, c, V(1.5, 1.5, -1), V(1.5, 1.5, 1), V(3.5, 3.5, 0), false},
      {"piercing", a, b, c, V(0.5, 0.5, -1), V(0.5, 0.5, 1), V(0.7, 0.5, 1), true},
      {"all on one side", a, b, c, V(0, 0, 1), V(1, 0, 1), V(0, 1, 2), false},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(util::intersectTriangles(r.v0, r.v1, r.v2, r.u0, r.u1, r.u2), r.expected) << r.name;
    EXPECT_EQ(util::intersectTriangles(r.u0, r.u1, r.u2, r.v0, r.v1, r.v2), r.expected) << r.name << " swapped";
  }
  // The coplanar test on its own picks its plane from the normal.
  EXPECT_TRUE(util::intersectCoplanarTriangles(V(0, 0, 1), a, b, c, V(1, 0.5, 0), V(3, 0.5, 0), V(1, 2.5, 0)));
  EXPECT_FALSE(util::intersectCoplanarTriangles(V(0, 0, 1), a, b, c, V(3, 0, 0), V(4, 0, 0), V(3, 1, 0)));
  EXPECT_TRUE(util::intersectCoplanarTriangles(V(1, 0, 0), V(0, 0, 0), V(0, 2, 0), V(0, 0, 2), V(0, 1, 1), V(0, 3, 1),
                                               V(0, 1, 3)));
}

// Test mesh against mesh: surfaces that cross, nested and far apart boxes,
// and meshes without triangles.
TEST(TriangleMeshIntersects, Boxes) {
  const auto cube = vrdtest::toTriangleMesh(boxTriangles(V(0, 0, 0), V(1, 1, 1)));
  const TriangleList shifted = boxTriangles(V(0.5, 0.5, 0.5), V(1.5, 1.5, 1.5));
  const TriangleList nested = boxTriangles(V(0.2, 0.2, 0.2), V(0.8, 0.8, 0.8));
  const TriangleList far = boxTriangles(V(5, 5, 5), V(6, 6, 6));
  const TriangleList touching = boxTriangles(V(1, 0, 0), V(2, 1, 1));
  EXPECT_TRUE(cube->intersects(shifted.points, shifted.indices));
  EXPECT_FALSE(cube->intersects(nested.points, nested.indices));
  EXPECT_FALSE(cube->intersects(far.points, far.indices));
  EXPECT_TRUE(cube->intersects(touching.points, touching.indices));
  const TriangleList none;
  EXPECT_FALSE(cube->intersects(none.points, none.indices));
  const auto empty = vrdtest::toTriangleMesh(none);
  EXPECT_FALSE(empty->intersects(shifted.points, shifted.indices));
  EXPECT_FALSE(empty->touches(shifted.points, shifted.indices, 1.0));
  EXPECT_FALSE(cube->touches(none.points, none.indices, 1.0));
}

// Test contact: within the 2d band on both sides of a face, overlapping
// there; d = 0 never touches, not even the mesh itself.
TEST(TriangleMeshTouches, Band) {
  const TriangleList cubeList = boxTriangles(V(0, 0, 0), V(1, 1, 1));
  const auto cube = vrdtest::toTriangleMesh(cubeList);
  EXPECT_FALSE(cube->touches(cubeList.points, cubeList.indices, 0.0));
  EXPECT_TRUE(cube->touches(cubeList.points, cubeList.indices, 1e-6));
  TriangleList above;
  above.points = {V(0.2, 1.001, 0.2), V(0.8, 1.001, 0.2), V(0.2, 1.001, 0.8)};
  above.indices = {0, 1, 2};
  EXPECT_TRUE(cube->touches(above.points, above.indices, 1e-3));  // 0.001 < 0.002
  EXPECT_FALSE(cube->touches(above.points, above.indices, 4e-4)); // 0.001 > 0.0008
  EXPECT_FALSE(cube->touches(above.points, above.indices, 0.0));
  // Near the plane but beside the face: projected, no overlap.
  TriangleList beside = above;
  for (auto& p : beside.points)
    p.x += 2.0;
  EXPECT_FALSE(cube->touches(beside.points, beside.indices, 1e-2));
  // A degenerate triangle of this mesh takes the normal (0, 1, 0).
  TriangleList flat;
  flat.points = {V(0, 0, 0), V(1, 0, 0), V(2, 0, 0)};
  flat.indices = {0, 1, 2};
  TriangleList crossing;
  crossing.points = {V(0.5, 0.001, -1), V(1.5, 0.001, -1), V(1, -0.001, 1)};
  crossing.indices = {0, 1, 2};
  EXPECT_TRUE(vrdtest::toTriangleMesh(flat)->touches(crossing.points, crossing.indices, 1e-2));
}

} // namespace
