//===- tests/util/polygon/InnerRectangleSearchTest.cpp - Contact search ----===//
#include "util/polygon/InnerRectangleSearch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

using util::AxisRectangle2d;
using util::InnerRectangleSearch;
using util::Polygon2d;
using util::Vector2;
using util::Polygon2DUtils::Polygon2dWithHoles;
using Points = std::vector<Vector2<double>>;

// The rings are taken by value and moved into shared polygons, so a test can still compare the
// result with the points it passed in.
Polygon2dWithHoles searchRegion(Points outer, std::vector<Points> holes = {}) {
  Polygon2dWithHoles r;
  r.mOuter = std::make_shared<Polygon2d>(std::move(outer));
  for (Points& hole : holes)
    r.mHoles.push_back(std::make_shared<Polygon2d>(std::move(hole)));
  return r;
}

// With x0 < x1 and y0 < y1 the corners run counter-clockwise from the lower left. expectCorners()
// relies on that order when a box is the expected result.
Points searchBox(double x0, double y0, double x1, double y1) {
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// Reversal flips the orientation and also the start: searchBox(3, 4, 7, 8) becomes (3, 8), (7, 8),
// (7, 4), (3, 4).
Points searchReversed(Points points) {
  std::reverse(points.begin(), points.end());
  return points;
}

// Corners are compared index by index, so a right rectangle with another start corner or
// orientation fails. The size assertion leaves this helper before a short result could be indexed
// past its end; the calling test goes on.
void expectCorners(const Polygon2d& result, const Points& expected, double tolerance) {
  ASSERT_EQ(result.mPoints.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NEAR(result.mPoints[i].x, expected[i].x, tolerance) << i;
    EXPECT_NEAR(result.mPoints[i].y, expected[i].y, tolerance) << i;
  }
}

// The off-origin squares show that the result is moved back from the search's centred coordinates
// to where the region lies.
TEST(InnerRectangleSearchTest, AxisParallelSquareAnywhereGivesItself) {
  for (const Vector2<double>& at : {Vector2<double>{0, 0}, Vector2<double>{-37.5, 1200.25}, Vector2<double>{1e4, -3}}) {
    SCOPED_TRACE(::testing::Message() << at.x << "," << at.y);
    const Points square = searchBox(at.x - 2, at.y - 2, at.x + 2, at.y + 2);
    InnerRectangleSearch search(searchRegion(square));
    EXPECT_TRUE(search.run());
    const Polygon2d result = search.resultPolygon();
    expectCorners(result, square, 8e-4);
    EXPECT_GT(result.signedArea(), 0);
  }
}

// The result takes over the orientation of the outer ring, hence the reversed corner order and the
// negative signed area.
TEST(InnerRectangleSearchTest, ClockwiseInputGivesTheSameRectangleClockwise) {
  const Points square = searchBox(3, 4, 7, 8);
  InnerRectangleSearch search(searchRegion(searchReversed(square)));
  EXPECT_TRUE(search.run());
  const Polygon2d result = search.resultPolygon();
  expectCorners(result, searchReversed(square), 8e-4);
  EXPECT_LT(result.signedArea(), 0);
}

TEST(InnerRectangleSearchTest, FrameWithALargeHoleKeepsTheRectangleInTheFrame) {
  InnerRectangleSearch search(searchRegion(searchBox(0, 0, 10, 10), {searchReversed(searchBox(1, 1, 9, 9))}));
  ASSERT_TRUE(search.run());
  // A copy, so that the comparisons after the refused offer below test against the values from
  // before it. The best area is that of one strip beside the hole, 10 * 1 = 10, while the hole's
  // box would have 8 * 8 = 64 and win if only size counted.
  const AxisRectangle2d found = search.best();
  EXPECT_NEAR(found.area, 10.0, 1e-9);
  const Polygon2d result = search.resultPolygon();
  double xmin = 1e9, ymin = 1e9, xmax = -1e9, ymax = -1e9;
  for (const Vector2<double>& p : result.mPoints) {
    xmin = std::min(xmin, p.x), ymin = std::min(ymin, p.y);
    xmax = std::max(xmax, p.x), ymax = std::max(ymax, p.y);
  }
  EXPECT_GE(xmin, -8e-4);
  EXPECT_LE(xmax, 10 + 8e-4);
  // One of the four strips: it does not reach into the hole.
  const bool clearOfHole = ymax <= 1 + 8e-4 || ymin >= 9 - 8e-4 || xmax <= 1 + 8e-4 || xmin >= 9 - 8e-4;
  EXPECT_TRUE(clearOfHole);

  // The hole's own box touches both rings only along its sides, but its
  // centre lies in the hole (the search works around the centroid (5, 5)).
  EXPECT_FALSE(search.offer(AxisRectangle2d({-4, -4}, {4, 4})));
  EXPECT_EQ(search.best().area, found.area);
  EXPECT_EQ(search.best().xmin, found.xmin);
  EXPECT_EQ(search.best().ymin, found.ymin);
}

// In the diamond a centred box with half sides a and b needs a + b = 2, and its area 4ab peaks at
// a = b = 1. In the triangle the free corner is (w, 4 - w), and w * (4 - w) peaks at w = 2. Both
// areas are 4.
TEST(InnerRectangleSearchTest, CornersOnSlopedEdges) {
  struct Case {
    const char* what;
    Points ring;
    Points expected;
  };
  const Case cases[] = {
      // Parallel edges facing opposite corners: the middle of the strip.
      {"diamond", {{2, 0}, {0, 2}, {-2, 0}, {0, -2}}, searchBox(-1, -1, 1, 1)},
      // Two sides from vertices, the opposite corner at the largest area.
      {"right triangle", {{0, 0}, {4, 0}, {0, 4}}, searchBox(0, 0, 2, 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InnerRectangleSearch search(searchRegion(c.ring));
    EXPECT_TRUE(search.run());
    expectCorners(search.resultPolygon(), c.expected, 1e-9);
  }
}

// offer() works without a prior run() and returns whether the candidate became the best. The ring
// is centred on the origin, so centred and region coordinates agree. The areas offered are 4, 1,
// 4, 14 and 100; the third names the first box by its other diagonal.
TEST(InnerRectangleSearchTest, OfferTakesTiesAndRefusesWorseOrCuttingCandidates) {
  InnerRectangleSearch search(searchRegion(searchBox(-5, -5, 5, 5)));
  EXPECT_TRUE(search.offer(AxisRectangle2d({-1, -1}, {1, 1})));
  EXPECT_FALSE(search.offer(AxisRectangle2d({-0.5, -0.5}, {0.5, 0.5})));
  // Equal area and centre distance: the later one replaces the best.
  EXPECT_TRUE(search.offer(AxisRectangle2d({1, -1}, {-1, 1})));
  // Larger, but sticking out of the ring.
  EXPECT_FALSE(search.offer(AxisRectangle2d({-6, -1}, {1, 1})));
  // Sides lying on the ring do not count as cutting it, so the whole square is accepted.
  EXPECT_TRUE(search.offer(AxisRectangle2d({-5, -5}, {5, 5})));
  EXPECT_EQ(search.best().area, 100);
}

// Whether a rectangle is found is left open for most of these inputs. Either way resultPolygon()
// must hold four corners, and after a failed run all four are the origin.
TEST(InnerRectangleSearchTest, DegenerateRegionsEndWithoutACrash) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    Polygon2dWithHoles input;
  };
  Polygon2dWithHoles nullOuter;
  Polygon2dWithHoles nullHole = searchRegion(searchBox(0, 0, 4, 4));
  // The outer ring is a plain 4 x 4 box, so the null hole alone makes run() return false at the
  // end of this test.
  nullHole.mHoles.push_back(nullptr);
  const Case cases[] = {
      {"null outer ring", nullOuter},
      {"null hole", nullHole},
      {"no points", searchRegion({})},
      {"one point", searchRegion({{1, 1}})},
      {"two points", searchRegion({{0, 0}, {3, 1}})},
      {"collinear", searchRegion({{0, 0}, {1, 1}, {2, 2}, {3, 3}})},
      {"duplicate vertices", searchRegion({{0, 0}, {0, 0}, {2, 0}, {2, 0}, {2, 2}, {0, 2}})},
      {"NaN", searchRegion({{0, 0}, {nan, 0}, {2, 2}, {0, 2}})},
      {"infinite", searchRegion({{0, 0}, {inf, 0}, {inf, -inf}, {0, 2}})},
      {"huge", searchRegion(searchBox(-1e300, -1e300, 1e300, 1e300))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InnerRectangleSearch search(c.input);
    const bool found = search.run();
    const Polygon2d result = search.resultPolygon();
    ASSERT_EQ(result.mPoints.size(), 4u);
    if (!found) {
      for (const Vector2<double>& p : result.mPoints)
        EXPECT_EQ(p, (Vector2<double>{0, 0}));
    }
  }
  EXPECT_FALSE(InnerRectangleSearch(nullOuter).run());
  EXPECT_FALSE(InnerRectangleSearch(nullHole).run());
}

} // namespace
