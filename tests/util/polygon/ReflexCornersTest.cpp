//===- tests/util/polygon/ReflexCornersTest.cpp - Reflex corners and rays --===//
#include "util/polygon/Polygon2d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using util::Polygon2d;
using util::Vector2;
using Points = std::vector<Vector2<double>>;

const Points kReflexLShape = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};

Points reflexReversed(Points points) {
  std::reverse(points.begin(), points.end());
  return points;
}

/// Corner 1 turns clockwise by \p degrees (counter-clockwise when negative).
Polygon2d turnAtCorner1(double degrees) {
  const double radians = degrees * std::acos(-1.0) / 180.0;
  return Polygon2d(Points{{0, 0}, {10, 0}, {10 + 10 * std::cos(radians), -10 * std::sin(radians)}, {5, 20}});
}

// Test that only clockwise turns of at least 1 degree are reflex, and that
// rings of three points have no reflex corner whatever their orientation.
TEST(ReflexCorners, OnlyClockwiseTurnsOfOneDegreeOrMore) {
  for (const Points& triangle : {Points{{0, 0}, {4, 0}, {1, 3}}, reflexReversed(Points{{0, 0}, {4, 0}, {1, 3}})})
    for (size_t i = 0; i < 3; ++i)
      EXPECT_FALSE(Polygon2d(triangle).isReflexCorner(i)) << i;

  const Polygon2d l(kReflexLShape);
  for (size_t i = 0; i < kReflexLShape.size(); ++i)
    EXPECT_EQ(l.isReflexCorner(i), i == 3) << i;

  const struct {
    double degrees;
    bool reflex;
  } turns[] = {{0.5, false}, {1.5, true}, {-1.5, false}, {90, true}, {170, true}, {0, false}};
  for (const auto& t : turns)
    EXPECT_EQ(turnAtCorner1(t.degrees).isReflexCorner(1), t.reflex) << t.degrees;
  EXPECT_FALSE(l.isReflexCorner(6)) << "past the last corner";
}

// Test the L-shape's two edge extensions at its reflex corner, with and
// without the facing test.
TEST(ReflexCorners, EdgeExtensionsOfTheLShape) {
  const Polygon2d l(kReflexLShape);
  for (bool facing : {false, true}) {
    Vector2<double> hit;
    int edge = -2;
    l.castEdgeExtension(3, 2, hit, edge, facing);
    EXPECT_EQ(edge, 5);
    EXPECT_EQ(hit, (Vector2<double>{0, 1}));
    l.castEdgeExtension(3, 4, hit, edge, facing);
    EXPECT_EQ(edge, 0);
    EXPECT_EQ(hit, (Vector2<double>{1, 0}));
  }
}

struct CastCase {
  const char* name;
  Points ring;
  Vector2<double> start, direction;
  int edge;
  Vector2<double> point;
};

// Test castRay's choice between proper and near hits, the facing test, the
// positive ray parameter and parallel edges.
TEST(ReflexCorners, RayChoice) {
  const Points square = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
  const Points unitSquare = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  const CastCase cases[] = {
      // Through corner (4, 4): proper hits on edges 1 and 2 at one point;
      // the earlier edge wins the tie.
      {"through a corner", square, {1, 1}, {1, 1}, 1, {4, 4}},
      // 5e-4 beyond the end of edge 2 at the reflex corner, then the
      // non-neighbouring edge 5 properly: the near hit wins.
      {"near beats a far proper hit", kReflexLShape, {1.5, 0.5}, {-0.5005, 0.5}, 2, {0.9995, 1}},
      // 5e-4 beyond the end of edge 2, then edge 3 (its neighbour) properly
      // within 0.0016: the proper hit stays.
      {"neighbour's proper hit stays", kReflexLShape, {0.5, 0.5}, {0.4995, 0.5}, 3, {1, 1.0005005005005005}},
      // The edge behind the start (ray parameter -0.5) is not counted.
      {"only forward hits", unitSquare, {0.5, 0.5}, {1, 0}, 1, {1, 0.5}},
      // The start lies 5e-4 left of edge 0's line: edge 0 is dropped, the
      // other edges are parallel or behind.
      {"facing drops a close edge", unitSquare, {0.5, 0.0005}, {0, -1}, -1, {7, 7}},
      {"facing keeps a farther one", unitSquare, {0.5, 0.001}, {0, -1}, 0, {0.5, 0}},
      {"parallel to every edge", Points{{0, 1}, {4, 1}}, {1, 0}, {1, 0}, -1, {7, 7}},
  };
  for (const CastCase& c : cases) {
    Vector2<double> hit{7, 7};
    int edge = -2;
    Polygon2d(c.ring).castRay(c.start, c.direction, hit, edge);
    EXPECT_EQ(edge, c.edge) << c.name;
    EXPECT_NEAR(hit.x, c.point.x, 1e-12) << c.name;
    EXPECT_NEAR(hit.y, c.point.y, 1e-12) << c.name;
  }
}

// Test that castEdgeExtension applies the facing test only when asked, and
// counts hits beyond corner a only (ray parameter above 1).
TEST(ReflexCorners, EdgeExtensionFacingAndRange) {
  // The clockwise L: edge 5, (0,0)-(0,2), has the start (2,1) on its right.
  const Polygon2d clockwise(reflexReversed(kReflexLShape));
  Vector2<double> hit{7, 7};
  int edge = -2;
  clockwise.castEdgeExtension(2, 3, hit, edge, false);
  EXPECT_EQ(edge, 5);
  EXPECT_EQ(hit, (Vector2<double>{0, 1}));
  hit = {7, 7};
  clockwise.castEdgeExtension(2, 3, hit, edge, true);
  EXPECT_EQ(edge, -1);
  EXPECT_EQ(hit, (Vector2<double>{7, 7}));

  // From (0,1) through (2,1): edge 4 crosses at x = 1 (between b and a),
  // edge 2 at x = 3 (beyond a).
  const Polygon2d crossing(Points{{0, 1}, {2, 1}, {3, 0}, {3, 4}, {1, 4}, {1, -2}, {-1, -2}});
  crossing.castEdgeExtension(1, 0, hit, edge, false);
  EXPECT_EQ(edge, 2);
  EXPECT_EQ(hit, (Vector2<double>{3, 1}));

  crossing.castEdgeExtension(1, 9, hit, edge, false);
  EXPECT_EQ(edge, -1) << "corner past the end";
}

// Test the corner angle, with a degenerate direction counting as (0, 1).
TEST(ReflexCorners, CornerAngle) {
  EXPECT_NEAR(util::cornerAngleDegrees({1, 0}, {0, 0}, {0, 1}), 90.0, 1e-12);
  EXPECT_NEAR(util::cornerAngleDegrees({-1, 0}, {0, 0}, {1, 0}), 180.0, 1e-12);
  EXPECT_NEAR(util::cornerAngleDegrees({2, 2}, {1, 1}, {3, 3}), 0.0, 1e-12);
  EXPECT_NEAR(util::cornerAngleDegrees({0, 0}, {0, 0}, {0, 5}), 0.0, 1e-12);
  EXPECT_NEAR(util::cornerAngleDegrees({0, 0}, {0, 0}, {5, 0}), 90.0, 1e-12);
}

} // namespace
