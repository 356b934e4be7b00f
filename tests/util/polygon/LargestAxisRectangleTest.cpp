//===- tests/util/polygon/LargestAxisRectangleTest.cpp - Entry and pieces -===//
#include "util/polygon/LargestAxisRectangle.h"

#include "util/polygon/LargestRectangleDanielsFast.h"
#include "util/polygon/Trapezoidalization.h"

#include "InnerRectangleOracle.h"
#include "RegionFixture.h"
#include "support/PythonOracle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace largest_axis_rectangle_test {

using util::AxisRectangle2d;
using util::LargestRectangleDanielsFast;
using util::Polygon2d;
using util::Trapezoidalization;
using util::Vector2;
using util::Polygon2DUtils::findLargestAxisRectangle;
using util::Polygon2DUtils::Polygon2dWithHoles;
using Ring = vrdtest::RingPoints;
using vrdtest::regionOf;

Ring ellipse(double a, double b, int n) {
  Ring ring;
  for (int i = 0; i < n; ++i) {
    const double t = 6.283185307179586 * i / n;
    ring.push_back({a * std::cos(t), b * std::sin(t)});
  }
  return ring;
}

void expectSame(const AxisRectangle2d& a, const AxisRectangle2d& b) {
  EXPECT_EQ(a.xmin, b.xmin);
  EXPECT_EQ(a.ymin, b.ymin);
  EXPECT_EQ(a.xmax, b.xmax);
  EXPECT_EQ(a.ymax, b.ymax);
  EXPECT_EQ(a.area, b.area);
  EXPECT_EQ(a.centreDistanceSq, b.centreDistanceSq);
}

// Test that regions with a known largest rectangle give it, in their own
// frame: axis-parallel boxes by two contacts, sloped sides by three and four.
TEST(LargestAxisRectangleTest, KnownOptima) {
  const double kTruncation = 2e-4;
  struct Case {
    const char* name;
    Polygon2dWithHoles region;
    double area;
    // The expected box, or NaN when only the area is pinned.
    double xmin, ymin, xmax, ymax;
  };
  const double any = std::numeric_limits<double>::quiet_NaN();
  // The largest rectangle in an ellipse has half-sides a/sqrt 2 and b/sqrt 2,
  // and its corners are vertices of the 64-gon inscribed in it.
  const Case cases[] = {
      {"box yields itself", regionOf({{2, 3}, {12, 3}, {12, 8}, {2, 8}}), 50, 2, 3, 12, 8},
      {"L-shape", regionOf({{0, 0}, {10, 0}, {10, 5}, {5, 5}, {5, 10}, {0, 10}}), 50, 0, 0, 10, 5},
      {"diamond", regionOf({{0, -5}, {5, 0}, {0, 5}, {-5, 0}}), 25, -2.5, -2.5, 2.5, 2.5},
      {"right triangle", regionOf({{0, 0}, {10, 0}, {0, 10}}), 25, 0, 0, 5, 5},
      {"ellipse", regionOf(ellipse(10, 6, 64)), 120, -7.0710678, -4.2426407, 7.0710678, 4.2426407},
      {"holed square", regionOf({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{{1, 1}, {1, 9}, {9, 9}, {9, 1}}}), 10, any, any,
       any, any},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AxisRectangle2d best;
    ASSERT_TRUE(findLargestAxisRectangle(c.region, best));
    EXPECT_NEAR(best.area, c.area, std::max(0.02, 2e-3 * c.area));
    EXPECT_NEAR(best.area, (best.xmax - best.xmin) * (best.ymax - best.ymin), 1e-9);
    if (!std::isnan(c.xmin)) {
      EXPECT_NEAR(best.xmin, c.xmin, kTruncation);
      EXPECT_NEAR(best.ymin, c.ymin, kTruncation);
      EXPECT_NEAR(best.xmax, c.xmax, kTruncation);
      EXPECT_NEAR(best.ymax, c.ymax, kTruncation);
    }
  }
}

// Test that unusable regions answer false and leave best untouched, both an
// empty and a found best.
TEST(LargestAxisRectangleTest, RefusedRegionsLeaveBestUnchanged) {
  const Ring square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  Polygon2dWithHoles nullOuter;
  Polygon2dWithHoles nullHole = regionOf(square);
  nullHole.mHoles.push_back(nullptr);
  const struct {
    const char* name;
    Polygon2dWithHoles region;
  } cases[] = {
      {"clockwise outer ring", regionOf({{0, 0}, {0, 10}, {10, 10}, {10, 0}})},
      {"counter-clockwise hole", regionOf(square, {{{2, 2}, {4, 2}, {4, 4}, {2, 4}}})},
      {"crossing edges", regionOf({{0, 0}, {10, 0}, {0, 10}, {10, 10}, {5, 12}, {-2, 6}})},
      {"hole touching the outer ring", regionOf(square, {{{0, 2}, {0, 4}, {4, 4}, {4, 2}}})},
      {"empty outer ring", regionOf({})},
      {"null outer ring", nullOuter},
      {"null hole", nullHole},
      {"collinear outer ring", regionOf({{0, 0}, {1, 0}, {2, 0}})},
      {"NaN coordinate", regionOf({{0, 0}, {10, 0}, {10, nan}, {0, 10}})},
      {"infinite coordinate", regionOf({{0, 0}, {10, 0}, {inf, 10}, {0, 10}})},
      {"1e300 coordinate", regionOf({{0, 0}, {1e300, 0}, {10, 10}, {0, 10}})},
  };
  AxisRectangle2d found({-1, -2}, {0.5, 0.25});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const AxisRectangle2d& start : {AxisRectangle2d(), found}) {
      AxisRectangle2d best = start;
      EXPECT_FALSE(findLargestAxisRectangle(c.region, best));
      expectSame(best, start);
    }
  }
}

// Test that a footprint's sliver with near-collinear corners, whose
// collinearity classes differ from those of edges it does not touch, is
// searched rather than refused: the sliver covers the rectangle, whose area
// is the brute force's within the comparison tolerance, as is that of the
// same sliver a hundred times larger.
TEST(LargestAxisRectangleTest, NearCollinearSliverIsSearched) {
  VRD_REQUIRE_PYTHON_MODULE("shapely", "python3-shapely");
  const Ring sliver = {{30.754233602011851, -70.189943003679929},
                       {30.764645607530905, -70.184963183626166},
                       {30.769343721533222, -70.182715517350175},
                       {31.506954327083641, -69.824652576881803},
                       {38.898290976667916, -65.632008880251092}};
  Ring larger;
  for (const Vector2<double>& p : sliver)
    larger.push_back({sliver[0].x + 100 * (p.x - sliver[0].x), sliver[0].y + 100 * (p.y - sliver[0].y)});
  std::string input;
  std::vector<AxisRectangle2d> found;
  for (const Ring& ring : {sliver, larger}) {
    AxisRectangle2d best;
    ASSERT_TRUE(findLargestAxisRectangle(regionOf(ring), best)) << vrdtest::ringWords(ring);
    ASSERT_TRUE(best.isValid());
    found.push_back(best);
    input += "convex" + vrdtest::ringWords(ring) + "\n";
    input += vrdtest::coversLine({best.xmin, best.ymin}, {best.xmax, best.ymax}, "0.001", vrdtest::ringWords(ring));
  }
  std::istringstream answers(vrdtest::runPython(vrdtest::innerRectangleOracle(), input));
  for (const AxisRectangle2d& best : found) {
    double optimum = -1;
    int covered = -1;
    ASSERT_TRUE(answers >> optimum >> covered);
    EXPECT_NEAR(best.area, optimum, std::max(0.005, 5e-5 * optimum));
    EXPECT_EQ(covered, 1);
  }
  EXPECT_GT(found[1].area, 10.0); // the larger sliver pins the search, not just the tolerance
}

// Test that a best the region cannot beat gives false and stays, while the
// empty rectangle lets the same region answer.
TEST(LargestAxisRectangleTest, OnlyImprovementsAreReported) {
  const Polygon2dWithHoles box = regionOf({{0, 0}, {4, 0}, {4, 3}, {0, 3}});
  const AxisRectangle2d larger({100, 100}, {110, 110});
  AxisRectangle2d best = larger;
  EXPECT_FALSE(findLargestAxisRectangle(box, best));
  expectSame(best, larger);

  // Equal area and equal distance: not better either.
  AxisRectangle2d same;
  ASSERT_TRUE(findLargestAxisRectangle(box, same));
  AxisRectangle2d again = same;
  EXPECT_FALSE(findLargestAxisRectangle(box, again));
  expectSame(again, same);
  EXPECT_DOUBLE_EQ(same.area, 12);
}

// Test that the result follows the region when it moves and that its
// centre distance is measured from the outer ring's centroid, not the
// frame's origin.
TEST(LargestAxisRectangleTest, ResultIsInTheRegionsFrame) {
  const Ring outer = {{0, 0}, {10, 1}, {9, 6}, {1, 5}};
  const std::vector<Ring> holes = {{{4, 2}, {4, 3}, {5, 3}, {5, 2}}};
  const Vector2<double> shift(1000, -500);
  Ring movedOuter;
  for (const Vector2<double>& p : outer)
    movedOuter.push_back({p.x + shift.x, p.y + shift.y});
  std::vector<Ring> movedHoles(1);
  for (const Vector2<double>& p : holes[0])
    movedHoles[0].push_back({p.x + shift.x, p.y + shift.y});

  AxisRectangle2d here, there;
  ASSERT_TRUE(findLargestAxisRectangle(regionOf(outer, holes), here));
  ASSERT_TRUE(findLargestAxisRectangle(regionOf(movedOuter, movedHoles), there));
  EXPECT_NEAR(there.xmin, here.xmin + shift.x, 2e-4);
  EXPECT_NEAR(there.ymin, here.ymin + shift.y, 2e-4);
  EXPECT_NEAR(there.xmax, here.xmax + shift.x, 2e-4);
  EXPECT_NEAR(there.ymax, here.ymax + shift.y, 2e-4);
  EXPECT_NEAR(there.centreDistanceSq, here.centreDistanceSq, 1e-3);

  const Vector2<double> c = Polygon2d(outer).centroid();
  const double cx = (here.xmin + here.xmax) / 2 - c.x, cy = (here.ymin + here.ymax) / 2 - c.y;
  EXPECT_NEAR(here.centreDistanceSq, cx * cx + cy * cy, 1e-3);
}

// Two 4 x 4 squares joined by a corridor; a thin spur above the right one
// pulls the outer ring's centroid towards it.
const Ring kTwinSquares = {{0, 0},  {4, 0},  {4, 1.5}, {10, 1.5}, {10, 0},  {14, 0}, {14, 8},
                           {13, 8}, {13, 4}, {10, 4},  {10, 2.5}, {4, 2.5}, {4, 4},  {0, 4}};

// Test that of equal largest rectangles the one nearer the centroid wins,
// within a call and across calls, where the stored distance decides.
TEST(LargestAxisRectangleTest, EqualAreasGoToTheNearerCentre) {
  AxisRectangle2d best;
  ASSERT_TRUE(findLargestAxisRectangle(regionOf(kTwinSquares), best));
  EXPECT_NEAR(best.xmin, 10, 2e-4);
  EXPECT_NEAR(best.ymin, 0, 2e-4);
  EXPECT_NEAR(best.xmax, 14, 2e-4);
  EXPECT_NEAR(best.ymax, 4, 2e-4);

  // A lone 4 x 4 square has its best centred on its centroid (distance 0):
  // it beats the twin squares' best, which has not.
  const Polygon2dWithHoles lone = regionOf({{50, 50}, {54, 50}, {54, 54}, {50, 54}});
  AxisRectangle2d fromTwins = best;
  EXPECT_TRUE(findLargestAxisRectangle(lone, fromTwins));
  EXPECT_NEAR(fromTwins.xmin, 50, 2e-4);
  EXPECT_NEAR(fromTwins.centreDistanceSq, 0, 1e-6);
  AxisRectangle2d fromLone;
  ASSERT_TRUE(findLargestAxisRectangle(lone, fromLone));
  AxisRectangle2d kept = fromLone;
  EXPECT_FALSE(findLargestAxisRectangle(regionOf(kTwinSquares), kept));
  expectSame(kept, fromLone);
}

// Test that a rectangle whose left side rests on a hole above its lower-left
// corner, with its lower-right corner free, is found: eleven tiny square
// holes in a 100 x 60 box, where it is the largest.
TEST(LargestAxisRectangleTest, LeftSideOnAHoleAboveTheLowerLeftCorner) {
  const Vector2<double> centres[] = {{6.0207057564756976, 37.79236449113904},  {45.576964114395125, 24.659787573635519},
                                     {16.022513714934497, 28.003051929200378}, {73.292791117251383, 23.454337019703186},
                                     {81.982246510386048, 36.522844664096326}, {95.330686524173188, 19.859655111133556},
                                     {76.946802555617197, 12.889221500686787}, {29.511949054149735, 13.237611941975318},
                                     {98.602229614994542, 36.17793283673327},  {94.875053854611267, 18.810416497940778},
                                     {65.760909003605718, 2.8688426979329118}};
  std::vector<Ring> holes;
  const double h = 0.005;
  for (const Vector2<double>& c : centres)
    holes.push_back({{c.x - h, c.y - h}, {c.x - h, c.y + h}, {c.x + h, c.y + h}, {c.x + h, c.y - h}});
  AxisRectangle2d best;
  ASSERT_TRUE(findLargestAxisRectangle(regionOf({{0, 0}, {100, 0}, {100, 60}, {0, 60}}, holes), best));
  EXPECT_NEAR(best.xmin, 6.0257, 2e-4);
  EXPECT_NEAR(best.ymin, 28.0081, 2e-4);
  EXPECT_NEAR(best.xmax, 81.9772, 2e-4);
  EXPECT_NEAR(best.ymax, 60, 2e-4);
}

/// A single counter-clockwise ring as a piece with its four extreme vertices.
Trapezoidalization monotonePiece(const Ring& ring, size_t left, size_t bottom, size_t right, size_t top) {
  Trapezoidalization piece;
  for (size_t i = 0; i < ring.size(); ++i) {
    Trapezoidalization::Vertex v;
    v.x = ring[i].x;
    v.y = ring[i].y;
    v.next = (i + 1) % ring.size();
    piece.mVertices.push_back(v);
  }
  piece.mLeft = left;
  piece.mBottom = bottom;
  piece.mRight = right;
  piece.mTop = top;
  piece.mHasLeftRight = piece.mHasTopBottom = true;
  return piece;
}

// Test that a monotone piece on its own finds its largest rectangle through
// every kind of contact: a convex piece whose optimum touches four sloped
// edges, one whose optimum lies under a flat top and one that only the
// mirrored pass sees with its lower-left corner on a chain.
TEST(LargestAxisRectangleTest, MonotonePieceFindsItsOptimum) {
  const struct {
    const char* name;
    Trapezoidalization piece;
    double area;
  } cases[] = {
      {"diamond", monotonePiece({{-5, 0}, {0, -5}, {5, 0}, {0, 5}}, 0, 1, 2, 3), 25},
      {"triangle under a flat top", monotonePiece({{0, -4}, {4, 4}, {-4, 4}}, 2, 0, 1, 1), 16},
      {"sloped top", monotonePiece({{-4, -4}, {4, -4}, {-4, 4}}, 0, 0, 1, 2), 16},
      {"hexagon", monotonePiece({{-4, 0}, {-2, -3}, {2, -3}, {4, 0}, {2, 3}, {-2, 3}}, 0, 1, 3, 4), 24},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LargestRectangleDanielsFast leaf{AxisRectangle2d()};
    leaf.processPiece(c.piece);
    ASSERT_TRUE(leaf.mBest.isValid());
    EXPECT_NEAR(leaf.mBest.area, c.area, 1e-6);
  }

  // A piece whose box cannot beat the best is not searched.
  const AxisRectangle2d large({0, 0}, {100, 100});
  LargestRectangleDanielsFast pruned{large};
  pruned.processPiece(cases[0].piece);
  expectSame(pruned.mBest, large);
}

} // namespace largest_axis_rectangle_test
