//===- tests/util/polygon/BoundaryChainTest.cpp - Chains and their edges ---===//
#include "util/polygon/BoundaryChain2d.h"
#include "util/polygon/ExtremeVertexRectangle.h"
#include "util/polygon/LineSegment2d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using util::BoundaryChain2d;
using util::LineSegment2d;
using util::Vector2;

constexpr double kSteep = 3.4028234663852886e38;

TEST(LineSegment2dTest, SlopeOfNearlyVerticalEdgesIsASignedSentinel) {
  struct Case {
    Vector2<double> p, q;
    double slope;
  };
  // The sentinel takes the sign of dy/dx, with zero counted as positive: (-1e-26, 1) gives minus,
  // (-1e-26, -1) plus, (0, -1) minus. Even (1e-26, 0), whose true slope is 0, gets it because only
  // the width matters.
  const Case cases[] = {
      {{0, 0}, {0, 1}, kSteep},       {{0, 0}, {0, -1}, -kSteep},     {{0, 0}, {1e-26, 0}, kSteep},
      {{0, 0}, {-1e-26, 1}, -kSteep}, {{0, 0}, {-1e-26, -1}, kSteep}, {{0, 0}, {2, 1}, 0.5},
      {{1, 1}, {-1, 3}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.q.x << "," << c.q.y);
    const LineSegment2d s(c.p, c.q);
    EXPECT_EQ(s.slope, c.slope);
    EXPECT_EQ(s.intercept, c.p.y - c.slope * c.p.x);
    EXPECT_EQ(s.length, std::hypot(c.q.x - c.p.x, c.q.y - c.p.y));
  }
}

TEST(LineSegment2dTest, IntersectWithSlopeFallsBackToTheNearerEndpoint) {
  const LineSegment2d diagonal({0, 0}, {4, 4});
  struct Case {
    Vector2<double> point;
    Vector2<double> expected;
  };
  // The line of slope -1 through (4, 0) meets the diagonal at (2, 2). Through (10, 0) it would
  // meet it at (5, 5), beyond the edge, so the end (4, 4) is returned; through (-10, 0) it is the
  // start.
  const Case cases[] = {{{4, 0}, {2, 2}}, {{10, 0}, {4, 4}}, {{-10, 0}, {0, 0}}};
  for (const Case& c : cases)
    EXPECT_EQ(diagonal.intersectWithSlope(c.point, -1), c.expected);
  // A horizontal edge meets the line of slope -0 nowhere: the point is not
  // finite and is handed back as it is.
  const LineSegment2d flat({0, 1}, {4, 1});
  const Vector2<double> x = flat.intersectWithSlope({2, 0}, -flat.slope);
  EXPECT_FALSE(std::isfinite(x.x) && std::isfinite(x.y));
}

// Edges of length 3 and 1, so the corner (3, 0) sits at parameter 3 / 4 = 0.75. The neighbour
// before ends where the chain starts, and after begins where it ends.
BoundaryChain2d rightThenUp() {
  BoundaryChain2d chain;
  chain.before = LineSegment2d({-1, 1}, {0, 0});
  chain.addEdge({0, 0}, {3, 0});
  chain.addEdge({3, 0}, {3, 1});
  chain.after = LineSegment2d({3, 1}, {2, 2});
  return chain;
}

TEST(BoundaryChain2dTest, PointAtWalksByArcLength) {
  const BoundaryChain2d chain = rightThenUp();
  EXPECT_EQ(chain.length, 4);
  EXPECT_EQ(chain.pointAt(0), (Vector2<double>{0, 0}));
  // 0.375 * 4 = 1.5 along the first edge; 0.875 * 4 = 3.5 is 0.5 up the second. Parameters above 1
  // stop at the end point.
  EXPECT_EQ(chain.pointAt(0.375), (Vector2<double>{1.5, 0}));
  EXPECT_EQ(chain.pointAt(0.875), (Vector2<double>{3, 0.5}));
  EXPECT_EQ(chain.pointAt(1.5), (Vector2<double>{3, 1}));
  // With no edges there is nothing to walk, so the end of the neighbour before stands in for the
  // point.
  BoundaryChain2d empty;
  empty.before = LineSegment2d({5, 5}, {6, 7});
  EXPECT_EQ(empty.pointAt(0.5), (Vector2<double>{6, 7}));
}

TEST(BoundaryChain2dTest, ParamAtCoordinate) {
  const BoundaryChain2d rising = rightThenUp();
  BoundaryChain2d falling;
  falling.addEdge({3, 1}, {3, 0});
  falling.addEdge({3, 0}, {0, 0});
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    // The temporary empty chain in the table lives as long as the array, because brace
    // initialisation binds it directly to this reference.
    const BoundaryChain2d& chain;
    int axis;
    double value, param;
  };
  // -1 and 2 mark values before the start and beyond the end in the chain's own direction, so x =
  // 4 gives 2 on the rising chain and -1 on the falling one. There, x = 1.5 comes after 1 + 1.5 of
  // 4 units, which is 0.625. At x = 3 the whole second edge of the rising chain matches, and the
  // first point reached wins.
  const Case cases[] = {
      {"before the start", rising, 0, -1, -1},       {"beyond the end", rising, 0, 4, 2},
      {"on the first edge", rising, 0, 1.5, 0.375},  {"at the corner", rising, 0, 3, 0.75},
      {"on the second edge", rising, 1, 0.5, 0.875}, {"falling, before", falling, 0, 4, -1},
      {"falling, beyond", falling, 0, -1, 2},        {"falling, inside", falling, 0, 1.5, 0.625},
      {"no edge reaches NaN", rising, 0, nan, 1},    {"empty chain", BoundaryChain2d(), 0, 7, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.axis == 0 ? c.chain.paramAtX(c.value) : c.chain.paramAtY(c.value), c.param);
  }
}

TEST(ChainSearchHelpersTest, PullInsideMovesOnePercentTowardsTheVertexAverage) {
  const util::Polygon2d square({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  struct Case {
    Vector2<double> point;
    bool inside;
    Vector2<double> after;
  };
  // Points on the left or bottom side count as outside; one percent of the
  // way to (5, 5) brings (0, 2) in, but not (-1, 2).
  const Case cases[] = {{{3, 4}, true, {3, 4}}, {{0, 2}, true, {0.05, 2.03}}, {{-1, 2}, false, {-1, 2}}};
  for (const Case& c : cases) {
    Vector2<double> p = c.point;
    // Moves p in place, but a failed pull leaves it alone: (-1, 2) would come to (-0.94, 2.03),
    // still outside.
    EXPECT_EQ(square.pullInside(p, 0.01), c.inside);
    EXPECT_NEAR(p.x, c.after.x, 1e-12);
    EXPECT_NEAR(p.y, c.after.y, 1e-12);
  }
}

TEST(ChainSearchHelpersTest, KeepLargerInnerBoxKeepsTheEarlierOfEqualBoxes) {
  util::Polygon2d best(std::vector<Vector2<double>>(4, Vector2<double>{0, 0}));
  double bestArea = 0;
  // The box runs between the inner coordinates of the four corners: x from 1 to 4, y from 1 to 3.
  // bestArea holds twice the area, hence 2 * 3 * 2 = 12.
  util::keepLargerInnerBox(bestArea, best, {0, 1}, {4, 0}, {5, 3}, {1, 4});
  EXPECT_EQ(bestArea, 2 * 3 * 2);
  EXPECT_EQ(best.mPoints, (std::vector<Vector2<double>>{{1, 1}, {4, 1}, {4, 3}, {1, 3}}));
  // Also 3 by 2, so it ties at 12 and must not replace the first box.
  util::keepLargerInnerBox(bestArea, best, {10, 10}, {13, 10}, {13, 12}, {10, 12});
  EXPECT_EQ(best.mPoints[0], (Vector2<double>{1, 1}));
  util::keepLargerInnerBox(bestArea, best, {10, 10}, {14, 10}, {14, 13}, {10, 13});
  EXPECT_EQ(bestArea, 24);
  EXPECT_EQ(best.mPoints[0], (Vector2<double>{10, 10}));
  // A larger box that leaves the polygon it must lie in is not kept.
  const util::Polygon2d within({{9, 9}, {15, 9}, {15, 14}, {9, 14}});
  // Its doubled area of 72 beats 24, but its bottom at y = 8 lies below the polygon's at 9.
  util::keepLargerInnerBox(bestArea, best, {9, 8}, {15, 8}, {15, 14}, {9, 14}, &within);
  EXPECT_EQ(bestArea, 24);
  // Coincides with the polygon, which shows that sides on the boundary are accepted: 2 * 6 * 5 =
  // 60.
  util::keepLargerInnerBox(bestArea, best, {9, 9}, {15, 9}, {15, 14}, {9, 14}, &within);
  EXPECT_EQ(bestArea, 60);
}

// Test the box containment on an L-shape: sides along the boundary and
// corners on it are inside, a box whose corners are all inside but whose
// side passes the reflex corner is not, nor one a hair outside.
TEST(ChainSearchHelpersTest, BoxLiesInsideTestsTheWholeBox) {
  const util::Polygon2d l({{0, 0}, {10, 0}, {10, 5}, {5, 5}, {5, 10}, {0, 10}});
  struct Case {
    const char* what;
    Vector2<double> low, high;
    bool inside;
  };
  // The thin box has zero height and still counts as inside, so an empty area is no reason to
  // refuse.
  const Case cases[] = {
      {"lower arm, sides on the boundary", {0, 0}, {10, 5}, true},
      {"left arm", {0, 0}, {5, 10}, true},
      {"strictly inside", {1, 1}, {4, 4}, true},
      {"corners inside, reflex corner within", {1, 1}, {9, 9}, false},
      {"just below the reflex corner", {4, 4}, {9, 4.9}, true},
      {"a hair past the right side", {1, 1}, {10.001, 4}, false},
      {"wholly outside", {6, 6}, {9, 9}, false},
      {"thin box inside", {1, 2}, {9, 2}, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(util::boxLiesInside(l, c.low, c.high), c.inside) << c.what;
}

} // namespace
