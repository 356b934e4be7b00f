//===- util/cutting/TrimPlaneCutTest.cpp ----------------------------------===//
//
// Mesh::trimByTrimPlanes and its ray test: the outcomes, which pieces a
// bounded trim plane judges, the crossings of a line with a polygon, and
// random convex faces trimmed to shapely's intersection with the kept
// half-planes.
//
//===----------------------------------------------------------------------===//
#include "util/cutting/TrimPlaneCut.h"

#include "CutMeshChecks.h"
#include "CutTestSupport.h"
#include "support/MeshFixtures.h"
#include "support/PythonOracle.h"
#include "util/TrimPlane.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using cuttest::Point2;
using util::Mesh;
using util::TrimPlane;
using util::TrimPlaneSet;
using util::Vector3;

constexpr double kPi = 3.14159265358979323846;

/// The vertical quad over the segment from \p a to \p b in z = 0 (z from
/// -\p h to \p h), its normal pointing left of a -> b: the side kept.
TrimPlane verticalPlane(const Point2& a, const Point2& b, double h = 10.0) {
  const std::vector<Vector3<double>> coords{
      {a.first, a.second, -h}, {a.first, a.second, h}, {b.first, b.second, h}, {b.first, b.second, -h}};
  TrimPlane plane("trim", coords, util::MeshFace({0, 1, 2, 3}), coords[0], coords[3]);
  plane.updateFaceNormals();
  return plane;
}

Mesh unitStrip() {
  return cuttest::planarFace({{0, 0}, {2, 0}, {2, 1}, {0, 1}});
}

std::vector<Point2> sortedOutline(const Mesh& mesh) {
  std::vector<Point2> out = cuttest::outlineOf(mesh, mesh.mFaces[0]);
  std::rotate(out.begin(), std::min_element(out.begin(), out.end()), out.end());
  return out;
}

TEST(TrimPlaneCut, OutcomesOfTheTrim) {
  // Keep x < 1 (the normal points to -x).
  const TrimPlane atOne = verticalPlane({1, -10}, {1, 10});
  ASSERT_LT(atOne.mFaces[0].mNormal.x, -0.999);

  Mesh unchanged = unitStrip();
  unchanged.mVertexCoords.emplace_back(7, 7, 7);
  EXPECT_EQ(unchanged.trimByTrimPlanes({}), 0);
  EXPECT_EQ(unchanged.mVertexCoords.size(), 4u) << "only the unused vertex goes";

  // Wholly inside: untouched, not rebuilt.
  Mesh inside = cuttest::planarFace({{0, 0}, {0.5, 0}, {0.5, 1}, {0, 1}});
  const Mesh insideBefore = inside;
  EXPECT_EQ(inside.trimByTrimPlanes({TrimPlaneSet{&atOne}}), 0);
  EXPECT_EQ(vrdtest::cornersOf(inside), vrdtest::cornersOf(insideBefore));
  EXPECT_EQ(inside.mVertexCoords, insideBefore.mVertexCoords);

  // Crossing: the normal's side stays, the new corners on the plane; the
  // corner 0.46 degrees off straight goes in the clean-up.
  Mesh crossing = cuttest::planarFace({{0, 0}, {2, 0}, {2, 1}, {0.5, 1.003}, {0, 1}});
  EXPECT_EQ(crossing.trimByTrimPlanes({TrimPlaneSet{&atOne}}), 2);
  ASSERT_EQ(crossing.mFaces.size(), 1u);
  EXPECT_TRUE(cuttest::sameOutline(sortedOutline(crossing), {{0, 0}, {1, 0}, {1, 1.002}, {0, 1}}));

  // A first set that changes nothing, then one that does: 2.
  const TrimPlane far = verticalPlane({5, -10}, {5, 10});
  Mesh twoSets = unitStrip();
  EXPECT_EQ(twoSets.trimByTrimPlanes({TrimPlaneSet{&far}, TrimPlaneSet{&atOne}}), 2);
  EXPECT_NEAR(cuttest::netArea(twoSets), 1.0, 1e-12);

  // Everything on the other side: 1, nothing left.
  const TrimPlane beyond = verticalPlane({3, 10}, {3, -10});
  Mesh gone = unitStrip();
  EXPECT_EQ(gone.trimByTrimPlanes({TrimPlaneSet{&beyond}}), 1);
  EXPECT_TRUE(gone.mFaces.empty());
  EXPECT_TRUE(gone.mVertexCoords.empty());
  Mesh empty("empty");
  EXPECT_EQ(empty.trimByTrimPlanes({TrimPlaneSet{&beyond}}), 1);
}

TEST(TrimPlaneCut, OnlyPlanesThatBoundAPieceJudgeIt) {
  // The plane x = 1 as a polygon beside the face (y 5 to 6): the ray of
  // the right-hand piece passes it by, so that piece is kept.
  const TrimPlane beside = verticalPlane({1, 5}, {1, 6});
  Mesh mesh = unitStrip();
  EXPECT_EQ(mesh.trimByTrimPlanes({TrimPlaneSet{&beside}}), 0);
  EXPECT_NEAR(cuttest::netArea(mesh), 2.0, 1e-12);

  // A plane parallel to the face plays no part, though the face lies on
  // its far side.
  const std::vector<Vector3<double>> coords{{-10, -10, 0.5}, {10, -10, 0.5}, {10, 10, 0.5}, {-10, 10, 0.5}};
  TrimPlane above("trim", coords, util::MeshFace({0, 1, 2, 3}), coords[0], coords[1]);
  above.updateFaceNormals();
  ASSERT_GT(above.mFaces[0].mNormal.z, 0.999);
  const Mesh strip = unitStrip();
  EXPECT_TRUE(util::isPieceInsideTrimPlanes(strip.mVertexCoords, strip.mFaces[0], TrimPlaneSet{&above}));
  const TrimPlane atOne = verticalPlane({1, -10}, {1, 10});
  // The right half judged by x = 1 alone, the parallel plane beside it.
  const Mesh right = cuttest::planarFace({{1, 0}, {2, 0}, {2, 1}, {1, 1}});
  EXPECT_FALSE(util::isPieceInsideTrimPlanes(right.mVertexCoords, right.mFaces[0], TrimPlaneSet{&above, &atOne}));
  EXPECT_TRUE(util::isPieceInsideTrimPlanes(right.mVertexCoords, right.mFaces[0], TrimPlaneSet{}));
}

TEST(TrimPlaneCut, LineCrossingsCountEachCornerOnce) {
  const Mesh square = cuttest::planarFace({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  struct Case {
    Vector3<double> mPoint;
    Vector3<double> mDirection;
    std::vector<double> mExpected;
  };
  const double h = std::sqrt(0.5);
  const std::vector<Case> cases{
      // Through two corners: each counted by the edge it starts.
      {{0.5, 0.5, 0}, {h, h, 0}, {-h, h}},
      // Across two edges, the point outside the square.
      {{0.5, -1, 0}, {0, 1, 0}, {1, 2}},
      // 0.0005 from the start of edge 0: counted there.
      {{0.0005, 0, 0}, {0.6, 0.8, 0}, {0, 1.25}},
      // 0.0005 from its end: left to edge 1, which meets the line 0.00067
      // from its start.
      {{0.9995, 0, 0}, {-0.6, 0.8, 0}, {-0.0005 / 0.6, 1.25}},
  };
  std::vector<double> out;
  for (const Case& c : cases) {
    util::intersectLineWithPolygon(square.mVertexCoords, square.mFaces[0], c.mPoint, c.mDirection, out);
    std::sort(out.begin(), out.end());
    ASSERT_EQ(out.size(), c.mExpected.size()) << c.mPoint.x << " " << c.mPoint.y;
    for (size_t i = 0; i < out.size(); ++i)
      EXPECT_NEAR(out[i], c.mExpected[i], 1e-12);
  }
}

const char* const kShapelyHalfPlanes = R"(
import sys
from shapely.geometry import Polygon
for line in sys.stdin:
    v = [float(t) for t in line.split()]
    n = int(v[0])
    region = Polygon([(v[1 + 2 * k], v[2 + 2 * k]) for k in range(n)])
    i = 1 + 2 * n
    for _ in range(int(v[i])):
        ax, ay, bx, by = v[i + 1:i + 5]
        i += 4
        # The side left of a -> b, as a polygon reaching far beyond.
        dx, dy = bx - ax, by - ay
        region = region.intersection(Polygon([(ax, ay), (bx, by), (bx - dy, by + dx), (ax - dy, ay + dx)]))
    print(repr(region.area))
)";

TEST(TrimPlaneCut, RandomConvexFacesKeepShapelysIntersection) {
  VRD_REQUIRE_PYTHON_MODULE("shapely", "python3-shapely");
  std::mt19937_64 rng(0x0807714);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  struct Case {
    std::vector<Point2> mFace;
    std::vector<std::pair<Point2, Point2>> mPlanes;
  };
  std::vector<Case> cases;
  std::ostringstream input;
  for (int i = 0; i < 150; ++i) {
    Case c;
    std::vector<double> angles;
    const int corners = 3 + static_cast<int>(rng() % 6);
    for (int k = 0; k < corners; ++k)
      angles.push_back(2 * kPi * unit(rng));
    std::sort(angles.begin(), angles.end());
    const double r = 1 + 2 * unit(rng);
    for (const double a : angles)
      c.mFace.emplace_back(r * std::cos(a), r * std::sin(a));
    const int planes = 1 + static_cast<int>(rng() % 3);
    for (int k = 0; k < planes; ++k) {
      // A line through a point of the face's disc, 100 long each way.
      const double a = 2 * kPi * unit(rng), d = r * (2 * unit(rng) - 1);
      const Point2 through(d * std::cos(a), d * std::sin(a));
      const Point2 dir(-std::sin(a), std::cos(a));
      c.mPlanes.push_back({{through.first - 100 * dir.first, through.second - 100 * dir.second},
                           {through.first + 100 * dir.first, through.second + 100 * dir.second}});
    }
    cuttest::appendOracleRing(input, c.mFace);
    input << c.mPlanes.size() << ' ';
    std::string numbers;
    for (const auto& [a, b] : c.mPlanes) {
      const double ab[4] = {a.first, a.second, b.first, b.second};
      vrdtest::appendOracleNumbers(numbers, ab, 4);
    }
    input << numbers << '\n';
    cases.push_back(c);
  }
  std::istringstream answers(vrdtest::runPython(kShapelyHalfPlanes, input.str()));
  for (size_t i = 0; i < cases.size(); ++i) {
    double expected = 0.0;
    answers >> expected;
    ASSERT_TRUE(answers) << i;
    Mesh mesh = cuttest::planarFace(cases[i].mFace);
    const double area = cuttest::netArea(mesh);
    // One set per plane, applied in turn: within one set a piece is judged
    // by the nearest plane its ray meets, which need not be the plane it
    // lies outside of when the half-planes do not bound a common region.
    std::vector<TrimPlane> planes;
    for (const auto& [a, b] : cases[i].mPlanes)
      planes.push_back(verticalPlane(a, b, 100.0));
    std::vector<TrimPlaneSet> sets;
    for (const TrimPlane& plane : planes)
      sets.push_back(TrimPlaneSet{&plane});
    const int result = mesh.trimByTrimPlanes(sets);
    EXPECT_NEAR(cuttest::netArea(mesh), expected, 1e-9 * area) << "case " << i << " result " << result;
  }
}

} // namespace
