//===- tests/util/mesh/TriangleMeshQueriesOracleTest.cpp - Against CGAL ---===//
#include "CgalTriangleTestsOracle.h"
#include "support/TriangleMeshFixtures.h"
#include "util/TriangleMesh.h"
#include "util/mesh/TrianglePairSearch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>

namespace {

using V = util::Vector3<double>;
using vrdtest::OraclePoint;
using vrdtest::OracleTriangle;
using vrdtest::TriangleList;

/// Closed meshes of three kinds: convex hulls of random points, radially
/// perturbed icospheres, boxes under random rotations.
TriangleList randomClosedMesh(std::mt19937_64& rng, int kind) {
  std::uniform_real_distribution<double> unit(-1.0, 1.0), size(0.2, 3.0);
  if (kind == 0) {
    std::vector<OraclePoint> cloud;
    const int n = 8 + int(rng() % 40);
    for (int i = 0; i < n; ++i)
      cloud.push_back({unit(rng) * 2, unit(rng), unit(rng) * 1.5});
    std::vector<OraclePoint> hull;
    std::vector<OracleTriangle> triangles;
    vrdtest::cgalConvexHull(cloud, hull, triangles);
    TriangleList t;
    for (const auto& p : hull)
      t.points.emplace_back(p[0], p[1], p[2]);
    for (const auto& tri : triangles)
      t.indices.insert(t.indices.end(), tri.begin(), tri.end());
    return t;
  }
  if (kind == 1)
    return vrdtest::perturbedIcosphere(1 + int(rng() % 2), rng, 0.35, 1.5, V(unit(rng), unit(rng), unit(rng)));
  return vrdtest::transformed(vrdtest::boxTriangles(V(-size(rng), -size(rng), -size(rng)),
                                                    V(size(rng), size(rng), size(rng)), unsigned(rng() % 64)),
                              vrdtest::randomRigidMotion(rng, V(unit(rng), unit(rng), unit(rng))));
}

// Test the ray-cast containment against CGAL's Side_of_triangle_mesh on 200
// random closed meshes, 10^3 points each; points within 1e-6 of the surface
// are left out.
TEST(TriangleMeshQueriesOracle, PointInsideMeshMatchesCgal) {
  std::mt19937_64 rng(20112);
  std::uniform_real_distribution<double> coordinate(-3.5, 3.5);
  size_t compared = 0, insideCount = 0;
  for (int m = 0; m < 200; ++m) {
    const TriangleList mesh = randomClosedMesh(rng, m % 3);
    std::vector<OraclePoint> queries;
    for (int i = 0; i < 1000; ++i)
      queries.push_back({coordinate(rng), coordinate(rng), coordinate(rng)});
    const auto sides =
        vrdtest::cgalSidesOfMesh(vrdtest::pointArrays(mesh.points), vrdtest::triangleArrays(mesh.indices), queries);
    for (size_t i = 0; i < queries.size(); ++i) {
      if (sides[i].side == 0 || sides[i].squaredDistance < 1e-12)
        continue;
      const V q(queries[i][0], queries[i][1], queries[i][2]);
      ASSERT_EQ(util::isPointInsideMesh(q, mesh.points, mesh.indices), sides[i].side == 1)
          << "mesh " << m << " point " << i;
      ++compared;
      insideCount += sides[i].side == 1;
    }
  }
  EXPECT_GT(compared, 190000u);
  EXPECT_GT(insideCount, 5000u);
}

/// The smallest unnormalised |N·U + d| of the other triangle's corners
/// that is not 0, relative to |N| times the triangle's size, over both
/// directions; and whether some corner lies in the 1e-7 zeroing band.
struct PlaneCloseness {
  double relative = 1e300;
  bool inZeroingBand = false;
};

PlaneCloseness planeCloseness(const std::array<V, 6>& t) {
  PlaneCloseness out;
  for (int side = 0; side < 2; ++side) {
    const V& a = t[3 * side];
    const V n = (t[3 * side + 1] - a).cross(t[3 * side + 2] - a);
    const double size = std::max(
        {(t[3 * side + 1] - a).length(), (t[3 * side + 2] - a).length(), (t[3 * side + 2] - t[3 * side + 1]).length()});
    for (int c = 0; c < 3; ++c) {
      const double d = n.dot(t[3 * (1 - side) + c]) - n.dot(a);
      if (d == 0.0)
        continue;
      out.relative = std::min(out.relative, std::fabs(d) / (n.length() * size));
      out.inZeroingBand |= std::fabs(d) < 1e-7;
    }
  }
  return out;
}

std::array<OraclePoint, 6> oracleSix(const std::array<V, 6>& t) {
  std::array<OraclePoint, 6> out;
  for (int i = 0; i < 6; ++i)
    out[i] = {t[i].x, t[i].y, t[i].z};
  return out;
}

/// Pairs the comparison leaves out: a corner within 1e-9 (relative) of the
/// other plane or in the 1e-7 zeroing band, or an exact separation below
/// 1e-9.
bool inLeftOutBand(const std::array<V, 6>& t) {
  const PlaneCloseness close = planeCloseness(t);
  return close.relative < 1e-9 || close.inZeroingBand || vrdtest::cgalTrianglesSquaredDistance(oracleSix(t)) < 1e-18;
}

std::string describe(const std::array<V, 6>& t) {
  std::ostringstream out;
  out.precision(17);
  for (const V& p : t)
    out << "(" << p.x << ", " << p.y << ", " << p.z << ") ";
  return out.str();
}

/// A triangle in the plane z = 0 turned by a multiple of 90° about x, y or z
/// into an axis plane, exactly.
std::array<V, 3> axisPlaneTriangle(std::mt19937_64& rng, int axis, int quarterTurns) {
  std::uniform_int_distribution<int> grid(-8, 8);
  std::array<V, 3> t;
  for (V& p : t) {
    V q(grid(rng) * 0.25, grid(rng) * 0.25, 0.0);
    for (int k = 0; k < quarterTurns; ++k)
      q = V(-q.y, q.x, 0.0);
    p = axis == 0 ? V(0.5, q.x, q.y) : (axis == 1 ? V(q.y, 0.5, q.x) : V(q.x, q.y, 0.5));
  }
  return t;
}

// Test Möller's test against CGAL's exact do_intersect on 10^5 random pairs,
// a tenth of them exactly coplanar in axis planes; near-coplanar pairs (a
// corner within 1e-9 relative of the other plane, or within the 1e-7
// zeroing band of the unnormalised distances) and pairs closer than 1e-9 are
// left out.
TEST(TriangleMeshQueriesOracle, IntersectTrianglesMatchesExact) {
  std::mt19937_64 rng(20113);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  size_t compared = 0, hits = 0, coplanar = 0;
  for (int i = 0; i < 100000; ++i) {
    std::array<V, 6> t;
    if (i % 10 == 0) {
      const int axis = int(rng() % 3);
      const auto a = axisPlaneTriangle(rng, axis, int(rng() % 4));
      const auto b = axisPlaneTriangle(rng, axis, int(rng() % 4));
      t = {a[0], a[1], a[2], b[0], b[1], b[2]};
    } else {
      const V centre(unit(rng), unit(rng), unit(rng));
      for (int k = 0; k < 6; ++k) {
        const V off = k < 3 ? V(0, 0, 0) : centre * 0.8;
        t[k] = off + V(unit(rng), unit(rng), unit(rng));
      }
    }
    // Triangles without area (grid corners may repeat or line up) are
    // segments, outside what the test is for.
    if ((t[1] - t[0]).cross(t[2] - t[0]).lengthSquared() == 0.0 ||
        (t[4] - t[3]).cross(t[5] - t[3]).lengthSquared() == 0.0)
      continue;
    const bool exact = vrdtest::cgalTrianglesIntersect(oracleSix(t));
    const bool ours = util::intersectTriangles(t[0], t[1], t[2], t[3], t[4], t[5]);
    // The bands are looked at only where the answers differ.
    if (ours != exact && inLeftOutBand(t))
      continue;
    ASSERT_EQ(ours, exact) << "pair " << i << ": " << describe(t);
    ++compared;
    hits += exact;
    coplanar += i % 10 == 0;
  }
  EXPECT_GT(compared, 95000u);
  EXPECT_GT(hits, 15000u);
  EXPECT_GT(coplanar, 8000u);
}

// Test mesh against mesh against Polygon_mesh_processing::do_intersect on
// the surfaces of 500 pairs of random closed meshes under random motions.
TEST(TriangleMeshQueriesOracle, MeshIntersectsMatchesCgal) {
  std::mt19937_64 rng(20114);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  size_t hits = 0, compared = 0;
  for (int i = 0; i < 500; ++i) {
    const TriangleList a = randomClosedMesh(rng, i % 3);
    const TriangleList b = vrdtest::transformed(
        randomClosedMesh(rng, (i / 3) % 3), vrdtest::randomRigidMotion(rng, V(unit(rng), unit(rng), unit(rng)) * 3.0));
    const bool exact =
        vrdtest::cgalSurfacesIntersect(vrdtest::pointArrays(a.points), vrdtest::triangleArrays(a.indices),
                                       vrdtest::pointArrays(b.points), vrdtest::triangleArrays(b.indices));
    const bool ours = vrdtest::toTriangleMesh(a)->intersects(b.points, b.indices);
    if (ours != exact) {
      // Only a pair of triangles in the left-out bands may disagree.
      bool excused = false;
      for (size_t p = 0; p + 2 < a.indices.size() && !excused; p += 3)
        for (size_t q = 0; q + 2 < b.indices.size() && !excused; q += 3) {
          const std::array<V, 6> t{a.points[a.indices[p]], a.points[a.indices[p + 1]], a.points[a.indices[p + 2]],
                                   b.points[b.indices[q]], b.points[b.indices[q + 1]], b.points[b.indices[q + 2]]};
          excused = inLeftOutBand(t);
        }
      ASSERT_TRUE(excused) << "mesh pair " << i << " ours " << ours;
      continue;
    }
    ++compared;
    hits += exact;
  }
  EXPECT_GT(compared, 490u);
  EXPECT_GT(hits, 100u);
  EXPECT_LT(hits, 450u);
}

// Test contact against an exact reference: every corner of the other
// triangle closer than 2d to this triangle's plane, then exact overlap of
// the projections in the plane that drops the normal's largest component.
// Pairs within 1e-9 of the 2d band are left out.
TEST(TriangleMeshQueriesOracle, TouchesMatchesExactReference) {
  std::mt19937_64 rng(20115);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  const double d = 1e-3;
  size_t compared = 0, hits = 0;
  for (int i = 0; i < 20000; ++i) {
    TriangleList a, b;
    for (int k = 0; k < 3; ++k)
      a.points.emplace_back(unit(rng), unit(rng), unit(rng));
    a.indices = {0, 1, 2};
    V n = (a.points[1] - a.points[0]).cross(a.points[2] - a.points[0]);
    if (!n.normalize())
      continue;
    const double o = -n.dot(a.points[0]);
    // The other triangle near the plane: corners in the plane, moved off it
    // by up to 3d.
    for (int k = 0; k < 3; ++k) {
      V p(unit(rng), unit(rng), unit(rng));
      p = p - n * (n.dot(p) + o);
      b.points.push_back(p + n * (3 * d * unit(rng)));
    }
    b.indices = {0, 1, 2};
    bool near = true, inBand = false;
    std::array<V, 3> projected;
    for (int k = 0; k < 3; ++k) {
      const double dist = n.dot(b.points[k]) + o;
      near = near && std::fabs(dist) < 2 * d;
      inBand = inBand || std::fabs(std::fabs(dist) - 2 * d) < 1e-9;
      projected[k] = b.points[k] - n * dist;
    }
    if (inBand)
      continue;
    bool expected = false;
    if (near) {
      const double ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
      const int drop = ax > ay ? (ax > az ? 0 : 2) : (az > ay ? 2 : 1);
      const int i0 = drop == 0 ? 1 : 0, i1 = drop == 2 ? 1 : 2;
      std::array<std::array<double, 2>, 6> flat;
      for (int k = 0; k < 3; ++k) {
        flat[k] = {a.points[k][i0], a.points[k][i1]};
        flat[k + 3] = {projected[k][i0], projected[k][i1]};
      }
      expected = vrdtest::cgalTriangles2dIntersect(flat);
    }
    ASSERT_EQ(vrdtest::toTriangleMesh(a)->touches(b.points, b.indices, d), expected) << i;
    ++compared;
    hits += expected;
  }
  EXPECT_GT(compared, 19000u);
  EXPECT_GT(hits, 3000u);
}

TriangleList scaled(TriangleList t, double s, const V& at) {
  for (V& p : t.points)
    p = p * s + at;
  return t;
}

// Test the pruned pair search against the plain n·m loop: the random mesh
// pairs above, tiny meshes (whose 1e-7 zeroing band reaches far in real
// units) next to each other, near-coplanar boxes stacked 1e-12 to 1e-3
// apart, and soups of tiny random triangles.
TEST(TriangleMeshQueriesOracle, PrunedPairSearchEqualsPlainLoop) {
  std::mt19937_64 rng(20116);
  std::uniform_real_distribution<double> unit(-1.0, 1.0), logGap(-12.0, -3.0);
  size_t hits = 0, cases = 0;
  auto check = [&](const TriangleList& a, const TriangleList& b, const std::string& what) {
    const bool plain = util::anyTrianglePairMeetsPlain(a.points, a.indices, b.points, b.indices);
    ASSERT_EQ(util::anyTrianglePairMeetsPruned(a.points, a.indices, b.points, b.indices), plain) << what;
    ASSERT_EQ(vrdtest::toTriangleMesh(a)->intersects(b.points, b.indices), plain) << what;
    hits += plain;
    ++cases;
  };
  for (int i = 0; i < 500; ++i) {
    const TriangleList a = randomClosedMesh(rng, i % 3);
    const TriangleList b = vrdtest::transformed(
        randomClosedMesh(rng, (i / 3) % 3), vrdtest::randomRigidMotion(rng, V(unit(rng), unit(rng), unit(rng)) * 3.0));
    check(a, b, "random pair " + std::to_string(i));
  }
  for (int i = 0; i < 300; ++i) {
    const double s = std::pow(10.0, -2.0 - 3.0 * std::fabs(unit(rng)));
    const TriangleList a = scaled(randomClosedMesh(rng, i % 3), s, V(0, 0, 0));
    const TriangleList b = scaled(randomClosedMesh(rng, (i + 1) % 3), s, V(unit(rng), unit(rng), unit(rng)) * (4 * s));
    check(a, b, "tiny pair " + std::to_string(i));
  }
  for (int i = 0; i < 300; ++i) {
    const double gap = std::pow(10.0, logGap(rng)) * (i % 2 == 0 ? 1 : -1);
    const util::Matrix<double> m = vrdtest::randomRigidMotion(rng, V(unit(rng), unit(rng), unit(rng)));
    const TriangleList a = vrdtest::transformed(vrdtest::boxTriangles(V(0, 0, 0), V(1, 1, 1), unsigned(i)), m);
    const TriangleList b = vrdtest::transformed(
        vrdtest::boxTriangles(V(unit(rng) * 0.5, 1 + gap, unit(rng) * 0.5), V(1.5, 2, 1.5), unsigned(i + 1)), m);
    check(a, b, "stacked boxes " + std::to_string(i));
  }
  for (int i = 0; i < 40; ++i) {
    TriangleList a, b;
    const double s = std::pow(10.0, -3.0 - 2.0 * std::fabs(unit(rng)));
    for (TriangleList* t : {&a, &b})
      for (int k = 0; k < 300; ++k) {
        const V c(unit(rng), unit(rng), unit(rng));
        for (int c3 = 0; c3 < 3; ++c3) {
          t->indices.push_back(uint32_t(t->points.size()));
          t->points.push_back(c * 0.05 + V(unit(rng), unit(rng), unit(rng)) * s);
        }
      }
    check(a, b, "soup " + std::to_string(i));
  }
  EXPECT_GT(hits, 300u);
  EXPECT_LT(hits, cases - 300);
}

} // namespace
