//===- tests/util/polygon/RectangleRecordsTest.cpp - Rectangle search records ===//
#include "util/polygon/AxisRectangle2d.h"
#include "util/polygon/Polygon2d.h"
#include "util/polygon/PolygonEdge2d.h"
#include "util/polygon/PolygonVertex2d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using util::AxisRectangle2d;
using util::Polygon2d;
using util::PolygonEdge2d;
using util::PolygonVertex2d;
using util::Vector2;
using Points = std::vector<Vector2<double>>;

// Overwrites the two ranking fields after construction, so isBetterThan can be fed exact areas and
// distances without searching for corners that yield them. The unit-square bounds stay valid,
// which keeps the validity check from deciding the result; area and bounds no longer agree, so use
// it for ranking only.
AxisRectangle2d withAreaAndCentreDistance(double area, double centreDistanceSq) {
  AxisRectangle2d r({0, 0}, {1, 1});
  r.area = area;
  r.centreDistanceSq = centreDistanceSq;
  return r;
}

TEST(AxisRectangle2dTest, TwoCornersInAnyOrderSpanTheRectangle) {
  const AxisRectangle2d r({3, -1}, {1, 2});
  EXPECT_EQ(r.xmin, 1);
  EXPECT_EQ(r.ymin, -1);
  EXPECT_EQ(r.xmax, 3);
  EXPECT_EQ(r.ymax, 2);
  EXPECT_EQ(r.area, 6);
  // The centre is (2, 0.5), so its squared distance from the origin is 4 + 0.25. Both terms are
  // exact in binary, which is why plain equality works.
  EXPECT_EQ(r.centreDistanceSq, 4.0 + 0.25);

  const AxisRectangle2d empty;
  EXPECT_FALSE(empty.isValid());
  EXPECT_LT(empty.area, 0);
  EXPECT_EQ(empty.centreDistanceSq, std::numeric_limits<double>::max());
}

TEST(AxisRectangle2dTest, IsBetterThanOrdersByAreaThenCentre) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  AxisRectangle2d withNaN({0, 0}, {1, 1});
  // Set after construction, so area and centreDistanceSq still equal those of the valid unit
  // square. The NaN bound alone must make this rectangle lose.
  withNaN.xmax = nan;
  const AxisRectangle2d invalid;
  const AxisRectangle2d valid({0, 0}, {1, 1});
  struct Case {
    const char* what;
    AxisRectangle2d a, b;
    bool aBetter, bBetter;
  };
  // The area tolerance is the larger of an absolute and a relative one. 100.004 against 100
  // differs by 0.004, under 0.005, so distance 1 beats 5. 10000.5 against 10000 differs by 0.5,
  // far over 0.005, but 5e-5 of 10000.5 is 0.500025, so the distance decides again.
  const Case cases[] = {
      {"invalid against valid", invalid, valid, false, true},
      {"both invalid", invalid, invalid, false, false},
      {"NaN bound is invalid", withNaN, valid, false, true},
      {"larger area beyond the tolerance", withAreaAndCentreDistance(100.01, 50), withAreaAndCentreDistance(100, 1),
       true, false},
      {"areas within 0.005: nearer centre", withAreaAndCentreDistance(100.004, 5), withAreaAndCentreDistance(100, 1),
       false, true},
      {"areas within 5e-5 of the larger: nearer centre", withAreaAndCentreDistance(10000.5, 5),
       withAreaAndCentreDistance(10000, 1), false, true},
      {"centres within 1e-10: a tie", withAreaAndCentreDistance(100, 1 + 5e-11), withAreaAndCentreDistance(100, 1),
       false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.a.isBetterThan(c.b), c.aBetter);
    // Asking in both directions tells a tie (false both ways) from a win, so a comparison that
    // reported equals as better would fail here.
    EXPECT_EQ(c.b.isBetterThan(c.a), c.bBetter);
  }
}

// The code is a bit set: 1 bottom, 2 right, 4 top, 8 left. With tolerance 8e-4, y = 0.0007 still
// counts as beyond the bottom while y = 0.0009 does not. Corners combine two bits: (0, 0) gives 1
// + 8 = 9 and (-3, 20) gives 8 + 4 = 12.
TEST(AxisRectangle2dTest, OutcodeCountsPointsOnOrNearASideAsBeyondIt) {
  const AxisRectangle2d r({0, 0}, {10, 10});
  struct Case {
    Vector2<double> point;
    uint8_t code;
  };
  const Case cases[] = {
      {{5, 5}, 0}, {{5, 0}, 1}, {{5, 0.0007}, 1}, {{5, 0.0009}, 0}, {{10, 5}, 2},  {{9.9993, 5}, 2}, {{5, 10}, 4},
      {{0, 5}, 8}, {{0, 0}, 9}, {{10, 10}, 6},    {{-3, 20}, 12},   {{20, -3}, 3}, {{5, -1}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.point.x << "," << c.point.y);
    EXPECT_EQ(r.outcode(c.point, 8e-4), c.code);
  }
  EXPECT_TRUE(r.hasSides({0, 0}, 9));
  EXPECT_TRUE(r.hasSides({0, 0}, 8));
  // All bits of the mask are required: (0, 5) touches the left side (8) but not the bottom (1), so
  // mask 9 fails, whereas a subset of a point's bits, as in the line above, passes.
  EXPECT_FALSE(r.hasSides({0, 5}, 9));
  EXPECT_TRUE(r.bothHaveSides({0, 0}, 9, {10, 10}, 6));
  EXPECT_FALSE(r.bothHaveSides({0, 0}, 9, {10, 5}, 6));
  EXPECT_TRUE(r.allHaveSides({0, 3}, 8, {3, 0}, 1, {10, 3}, 2));
  EXPECT_FALSE(r.allHaveSides({0, 3}, 8, {3, 0}, 1, {9, 3}, 2));
}

// Outside means no entry into the interior, so running along a side or touching a corner still
// counts. From (9, 11) to (11, 8) the endpoints share no side bit, and at x = 10 the segment is at
// y = 9.5, below the corner, so it cuts in. From (11, 5) to (9, 15) it meets x = 10 at exactly y =
// 10 and stays outside.
TEST(AxisRectangle2dTest, SegmentStaysOutsideOnlyWhenItMissesTheInterior) {
  const AxisRectangle2d r({0, 0}, {10, 10});
  struct Case {
    const char* what;
    Vector2<double> p, q;
    bool outside;
  };
  // Lines x + y = c run from beyond the top-left to beyond the bottom-right,
  // lines y = x + c from beyond the bottom-left to beyond the top-right.
  const Case cases[] = {
      {"endpoint strictly inside", {5, 5}, {20, 5}, false},
      {"both beyond the left side", {-1, -5}, {-2, 15}, true},
      {"along the bottom side", {-1, 0}, {11, 0}, true},
      {"left to right across", {-1, 5}, {11, 5}, false},
      {"bottom to top across", {5, -1}, {5, 11}, false},
      {"top to right, cutting the corner", {9, 11}, {11, 8}, false},
      {"top, past the right end", {11, 11}, {12, 9}, true},
      {"left, above the top", {-1, 12}, {2, 10.5}, true},
      {"right to top, cutting the corner", {11, 5}, {8, 15}, false},
      {"right to top, through the corner point", {11, 5}, {9, 15}, true},
      {"passes top-right more than the tolerance out", {-1, 21.01}, {21.01, -1}, true},
      {"passes bottom-left more than the tolerance out", {-20, 19.99}, {19.99, -20}, true},
      {"passes top-right within the tolerance", {-1, 20.9995}, {20.9995, -1}, true},
      {"cuts through the top-left corner", {-1, 11}, {11, -1}, false},
      {"cuts the middle", {-5, 20}, {20, -5}, false},
      {"passes top-left more than the tolerance out", {-20, -9.99}, {20, 30.01}, true},
      {"passes bottom-right more than the tolerance out", {-20, -30.01}, {30, 19.99}, true},
      {"cuts through the top-right corner", {-20, -20}, {20, 20}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const uint8_t a = r.outcode(c.p, 8e-4);
    const uint8_t b = r.outcode(c.q, 8e-4);
    EXPECT_EQ(r.segmentStaysOutside(c.p, c.q, a, b), c.outside);
    // Points and outcodes are swapped together, since each code must describe the point in the
    // same position. The answer may not depend on the segment's direction.
    EXPECT_EQ(r.segmentStaysOutside(c.q, c.p, b, a), c.outside);
  }
}

TEST(AxisRectangle2dTest, IsClearOfRingTestsEveryEdgeIncludingTheClosingOne) {
  const AxisRectangle2d r({0, 0}, {10, 10});
  EXPECT_TRUE(r.isClearOfRing(Polygon2d()));
  EXPECT_TRUE(r.isClearOfRing(Polygon2d(Points{{0, 0}, {10, 0}, {10, 10}, {0, 10}})));
  // A ring that surrounds the rectangle is clear too: the test concerns edges crossing the
  // interior, not whether the rectangle lies inside or outside the ring.
  EXPECT_TRUE(r.isClearOfRing(Polygon2d(Points{{-1, -1}, {11, -1}, {11, 11}, {-1, 11}})));
  // Only the closing edge, from (12, 5) back to (-1, 5), crosses.
  EXPECT_FALSE(r.isClearOfRing(Polygon2d(Points{{-1, 5}, {-1, -1}, {12, -1}, {12, 5}})));
  EXPECT_FALSE(r.isClearOfRing(Polygon2d(Points{{5, 5}})));
}

// The corner uses the outcode bits and depends on direction, with the ring's interior on the
// edge's left. Going up and right from (0, 1) to (2, 5), a rectangle on the left meets the edge
// with its bottom-right corner, 1 + 2 = 3; reversed, it is top-left, 12. Axis-parallel edges give
// 0, and vertical ones also slope and intercept 0. In double, 1 + 1e-26 equals 1, so that edge is
// vertical.
TEST(PolygonEdge2dTest, SlopeInterceptAndFacingCorner) {
  struct Case {
    Vector2<double> p, q;
    double slope, intercept;
    uint8_t corner;
  };
  const Case cases[] = {
      {{0, 1}, {2, 5}, 2, 1, 3},         {{0, 1}, {2, -3}, -2, 1, 9}, {{2, 5}, {0, 1}, 2, 1, 12},
      {{2, -3}, {0, 1}, -2, 1, 6},       {{0, 1}, {3, 1}, 0, 1, 0},   {{1, 0}, {1, 4}, 0, 0, 0},
      {{1, 0}, {1 + 1e-26, 4}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.p.x << "," << c.p.y << " -> " << c.q.x << "," << c.q.y);
    const PolygonEdge2d e(c.p, c.q);
    EXPECT_EQ(e.slope, c.slope);
    EXPECT_EQ(e.intercept, c.intercept);
    EXPECT_EQ(e.corner, c.corner);
    // The edge keeps the addresses of its endpoints, so the points must outlive it; a temporary
    // would leave it dangling.
    EXPECT_EQ(e.first, &c.p);
    EXPECT_EQ(e.second, &c.q);
    EXPECT_EQ(e.xmin, std::min(c.p.x, c.q.x));
    EXPECT_EQ(e.ymax, std::max(c.p.y, c.q.y));
  }
}

TEST(PolygonEdge2dTest, ClipRangeNarrowsFromBothSides) {
  const Vector2<double> p{0, 0}, q{10, 20}; // y = 2x
  const PolygonEdge2d e(p, q);
  struct Case {
    // Laid out as xmin, ymin, xmax, ymax, so box[axis] and box[axis + 2] are one axis's bounds.
    // The other axis's bounds are put through the line: x from 1 to 3 on y = 2x gives y from 2 to
    // 6. Against 10 to 12 that leaves lower 10 and upper 6, which are written back crossed while
    // the call returns false.
    double box[4];
    int axis;
    double lower, upper;
    bool nonEmpty;
  };
  const Case cases[] = {
      {{1, -100, 3, 100}, 1, 2, 6, true}, // y narrowed from both sides
      {{1, 3, 3, 5}, 1, 3, 5, true},      // already inside the line's range
      {{1, 10, 3, 12}, 1, 10, 6, false},  // line below the box
      {{-100, 2, 100, 8}, 0, 1, 4, true}, // x from y = 2 and y = 8
      {{2, 2, 3, 8}, 0, 2, 3, true},
  };
  for (const Case& c : cases) {
    double box[4] = {c.box[0], c.box[1], c.box[2], c.box[3]};
    EXPECT_EQ(e.clipRange(box, c.axis), c.nonEmpty);
    EXPECT_EQ(box[c.axis], c.lower);
    EXPECT_EQ(box[c.axis + 2], c.upper);
    EXPECT_EQ(box[1 - c.axis], c.box[1 - c.axis]);
  }
  // A falling line gives its values in ascending order too.
  const Vector2<double> r{0, 10}, s{10, 0};
  // On y = 10 - x, x = 2 gives 8 and x = 4 gives 6, so the two values must be ordered before they
  // narrow the box.
  double box[4] = {2, -100, 4, 100};
  EXPECT_TRUE(PolygonEdge2d(r, s).clipRange(box, 1));
  EXPECT_EQ(box[1], 6);
  EXPECT_EQ(box[3], 8);
}

TEST(PolygonVertex2dTest, SidesOfTheLShapeVertices) {
  const Points l = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
  // The reflex corner (1, 1) bounds the right and the top side; the others
  // bound a side along their outgoing edge.
  const uint8_t expected[] = {1, 2, 4, 6, 4, 8};
  const size_t n = l.size();
  for (size_t b = 0; b < n; ++b) {
    SCOPED_TRACE(b);
    // Adding n before subtracting 1 keeps the unsigned index from wrapping at b = 0. The elements
    // of l are passed directly because the vertex stores the address of its middle point.
    const PolygonVertex2d v(l[(b + n - 1) % n], l[b], l[(b + 1) % n]);
    EXPECT_EQ(v.point, &l[b]);
    EXPECT_EQ(v.sides, expected[b]);
  }
  // A convex peak points away from the interior and bounds nothing; a notch
  // dipping into the ring from above bounds the top side of what lies below.
  const Points spike = {{0, 0}, {4, 0}, {2, 3}};
  EXPECT_EQ(PolygonVertex2d(spike[1], spike[2], spike[0]).sides, 0);
  const Points notch = {{4, 4}, {2, 1}, {0, 4}};
  EXPECT_EQ(PolygonVertex2d(notch[0], notch[1], notch[2]).sides, 4);
}

TEST(Polygon2dCentroidTest, AreaCentroid) {
  EXPECT_EQ(Polygon2d(Points{{0, 0}, {1, 0}, {1, 1}, {0, 1}}).centroid(), (Vector2<double>{0.5, 0.5}));
  // Split into a 2 by 1 part centred at (1, 0.5) and a unit square centred at (0.5, 1.5): x = (2 *
  // 1 + 1 * 0.5) / 3 = 5/6, and y comes out the same. It is not exact in binary, hence the
  // tolerance.
  const Vector2<double> c = Polygon2d(Points{{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}).centroid();
  EXPECT_NEAR(c.x, 5.0 / 6.0, 1e-15);
  EXPECT_NEAR(c.y, 5.0 / 6.0, 1e-15);
  EXPECT_EQ(Polygon2d(Points{{0, 0}, {2, 0}, {2, 1}, {0, 1}}).centroid(),
            Polygon2d(Points{{0, 1}, {2, 1}, {2, 0}, {0, 0}}).centroid());
  // Without area there is nothing to divide by, so the result is the origin rather than the
  // midpoint (4, 5). Callers can't tell this from a real centroid at (0, 0).
  EXPECT_EQ(Polygon2d(Points{{3, 4}, {5, 6}}).centroid(), (Vector2<double>{0, 0}));
  EXPECT_EQ(Polygon2d().centroid(), (Vector2<double>{0, 0}));
}

} // namespace
