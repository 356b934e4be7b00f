//===- tests/util/polygon/LargestRectangleCandidatesTest.cpp - Contacts ---===//
#include "util/polygon/LargestRectangleDanielsFast.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace largest_rectangle_candidates_test {

using util::AxisRectangle2d;
using util::LargestRectangleDanielsFast;
using util::Trapezoidalization;
using util::Vector2;
using Segment = std::pair<Vector2<double>, Vector2<double>>;

/// Each segment becomes edge 2k, from vertex 2k to vertex 2k + 1.
LargestRectangleDanielsFast::Vertices segments(const std::vector<Segment>& list) {
  LargestRectangleDanielsFast::Vertices v;
  for (const Segment& s : list) {
    const size_t k = v.size();
    Trapezoidalization::Vertex a, b;
    a.x = s.first.x;
    a.y = s.first.y;
    a.next = k + 1;
    b.x = s.second.x;
    b.y = s.second.y;
    // The pair links back to its own start, forming a closed two-vertex loop. Following next from
    // any vertex therefore stays inside its segment, and edge 2k + 1 is the same segment walked
    // backwards.
    b.next = k;
    v.push_back(a);
    v.push_back(b);
  }
  return v;
}

/// A ring of the given points.
LargestRectangleDanielsFast::Vertices ring(const std::vector<Vector2<double>>& points) {
  LargestRectangleDanielsFast::Vertices v(points.size());
  for (size_t i = 0; i < points.size(); ++i) {
    v[i].x = points[i].x;
    v[i].y = points[i].y;
    // The modulo links the last point back to vertex 0. An empty list skips the loop, so there is
    // no modulo by zero.
    v[i].next = (i + 1) % points.size();
  }
  return v;
}

void expectBox(const AxisRectangle2d& r, double xmin, double ymin, double xmax, double ymax, const char* what) {
  EXPECT_NEAR(r.xmin, xmin, 1e-9) << what;
  EXPECT_NEAR(r.ymin, ymin, 1e-9) << what;
  EXPECT_NEAR(r.xmax, xmax, 1e-9) << what;
  EXPECT_NEAR(r.ymax, ymax, 1e-9) << what;
  // The area is a stored field, so it is checked separately from the sides.
  EXPECT_NEAR(r.area, (xmax - xmin) * (ymax - ymin), 1e-9) << what;
}

TEST(LargestRectangleCandidatesTest, TwoContactsAxisParallelParallelAndVertexFixed) {
  LargestRectangleDanielsFast leaf{AxisRectangle2d()};
  AxisRectangle2d out;
  const auto box = ring({{-5, -2}, {5, -2}, {5, 2}, {-5, 2}});
  // Edge 0 is the bottom side at y = -2 and edge 2 the top side at y = 2.
  ASSERT_TRUE(leaf.twoContact(box, 0, 2, out));
  expectBox(out, -5, -2, 5, 2, "two horizontal edges span their corners");

  // Nearly parallel lines: the diagonal has minus their mean slope.
  const double s = 0.5 + 1e-4;
  const auto nearlyParallel = segments({{{-10, -8}, {10, 2}}, {{10, 3 + 10 * s}, {-10, 3 - 10 * s}}});
  // Reset so that the checks below cannot pass on the previous call's result.
  out = AxisRectangle2d();
  ASSERT_TRUE(leaf.twoContact(nearlyParallel, 0, 2, out));
  // Height over negative width is the slope of the diagonal from the upper-left to the lower-right
  // corner. With slopes 0.5 and 0.5001 it must be -0.50005.
  EXPECT_NEAR((out.ymax - out.ymin) / (out.xmin - out.xmax), -(0.5 + s) / 2, 1e-9);

  // Slopes 0.5 and 0.6: one corner sits on an endpoint of an edge, the
  // other on the other edge's line.
  const auto diverging = segments({{{-10, -8}, {10, 2}}, {{10, 9}, {-10, -3}}});
  out = AxisRectangle2d();
  ASSERT_TRUE(leaf.twoContact(diverging, 0, 2, out));
  const Vector2<double> lowerRight(out.xmax, out.ymin), upperLeft(out.xmin, out.ymax);
  // The comparisons are exact: the corner has to carry the endpoint's coordinates without
  // rounding. Any of the four endpoints is accepted.
  const bool endpointCorner = (upperLeft.x == -10 && upperLeft.y == -3) || (upperLeft.x == 10 && upperLeft.y == 9) ||
                              (lowerRight.x == -10 && lowerRight.y == -8) || (lowerRight.x == 10 && lowerRight.y == 2);
  EXPECT_TRUE(endpointCorner);
  // -0.55 is the diagonal that the mean-slope rule for nearly parallel lines would give here, so
  // the result must stay clear of it.
  EXPECT_GT(std::fabs((out.ymax - out.ymin) / (out.xmin - out.xmax) + 0.55), 1e-3);
}

TEST(LargestRectangleCandidatesTest, ThreeContactsAgainstHandSolvedOptima) {
  struct Case {
    const char* what;
    LargestRectangleDanielsFast::Vertices v;
    size_t e1, e2, e3;
    // True when the third edge bounds the rectangle at the upper left, as from (0, 10) to (-10,
    // 0); false when it lies at the upper right or along the top.
    bool leftSide;
    double xmin, ymin, xmax, ymax;
  };
  // The diamond |x| + |y| <= 10 holds the square of side 10; the triangle
  // (0,0), (10,10), (0,10) the 5 x 5 square at its corner (0, 10).
  const Case cases[] = {
      {"all sloped, left side", segments({{{-10, 0}, {0, -10}}, {{0, -10}, {10, 0}}, {{0, 10}, {-10, 0}}}), 0, 2, 4,
       true, -5, -5, 5, 5},
      {"all sloped, right side", segments({{{-10, 0}, {0, -10}}, {{0, -10}, {10, 0}}, {{10, 0}, {0, 10}}}), 0, 2, 4,
       false, -5, -5, 5, 5},
      {"vertical edge 1, sloped edge 2, horizontal top",
       segments({{{0, 10}, {0, 0}}, {{0, 0}, {10, 10}}, {{10, 10}, {0, 10}}}), 0, 2, 4, false, 0, 5, 5, 10},
  };
  for (const Case& c : cases) {
    // A new object per case starts without a best rectangle, which would otherwise decide whether
    // a candidate is accepted.
    LargestRectangleDanielsFast leaf{AxisRectangle2d()};
    AxisRectangle2d out;
    ASSERT_TRUE(leaf.threeContact(c.v, c.e1, c.e2, c.e3, c.leftSide, out)) << c.what;
    expectBox(out, c.xmin, c.ymin, c.xmax, c.ymax, c.what);
  }

  // A best the candidate cannot beat: nothing is written.
  LargestRectangleDanielsFast leaf{AxisRectangle2d({0, 0}, {20, 20})};
  AxisRectangle2d out;
  EXPECT_FALSE(leaf.threeContact(cases[0].v, 0, 2, 4, true, out));
  EXPECT_FALSE(out.isValid());
}

TEST(LargestRectangleCandidatesTest, FourContactsSolveTheSystemOrGiveNothing) {
  // Lines through the corners of (-2, -1)-(3, 4): lower-left slope -1,
  // lower-right 2, upper-right -0.5, upper-left 3.
  const Segment lowerLeft{{-3, 0}, {-1, -2}}, lowerRight{{2, -3}, {4, 1}}, upperRight{{5, 3}, {1, 5}};
  // The short edge lies on the same line as upperLeft but spans only x from -1.5 to -1. The solved
  // corner (-2, 4) is on the line yet off the edge.
  const Segment upperLeft{{-1, 7}, {-3, 1}}, shortUpperLeft{{-1, 7}, {-1.5, 5.5}};
  struct Case {
    const char* what;
    std::vector<Segment> edges; // lower-left, lower-right, upper-right, upper-left
    bool found;
  };
  // The corner equations have no unique solution when lower-right times upper-left slope equals
  // lower-left times upper-right slope. The third case gives 1 * 1 = -1 * -1 and the fourth 1 * 2
  // = -1 * -2; the kite gives 6 against 0.5. In the last case the horizontal edge still passes
  // through (3, 4), so the call must refuse it for its direction alone.
  const Case cases[] = {
      {"kite", {lowerLeft, lowerRight, upperRight, upperLeft}, true},
      {"upper-left corner outside its edge", {lowerLeft, lowerRight, upperRight, shortUpperLeft}, false},
      {"slopes 1, -1, 1, -1 (upper-left, lower-left, lower-right, upper-right)",
       {{{0, -1}, {1, -2}}, {{0, -2}, {1, -1}}, {{1, 1}, {0, 2}}, {{0, 1}, {-1, 0}}},
       false},
      {"singular: 2, -1, 1, -2", {{{0, -1}, {1, -2}}, {{0, -2}, {1, -1}}, {{1, 1}, {0, 3}}, {{0, 2}, {-1, 0}}}, false},
      {"an axis-parallel edge", {lowerLeft, lowerRight, {{5, 4}, {1, 4}}, upperLeft}, false},
  };
  for (const Case& c : cases) {
    LargestRectangleDanielsFast leaf{AxisRectangle2d()};
    bool found = false;
    // The result goes straight into mBest, so a refused candidate must leave it invalid, as
    // checked below.
    EXPECT_NO_THROW(found = leaf.fourContact(segments(c.edges), 0, 2, 4, 6, leaf.mBest)) << c.what;
    EXPECT_EQ(found, c.found) << c.what;
    if (c.found)
      expectBox(leaf.mBest, -2, -1, 3, 4, c.what);
    else
      EXPECT_FALSE(leaf.mBest.isValid()) << c.what;
  }
}

TEST(LargestRectangleCandidatesTest, ChainBlocking) {
  const AxisRectangle2d rect({0, 0}, {4, 4});
  // A chain right of the rectangle, one through it, one that leaves the
  // right side for the top.
  const auto v = ring({{5, -1}, {5, 5}, {2, 2}, {2, 6}, {6, 6}});
  struct Case {
    size_t first, last;
    uint8_t mask;
    bool blocking;
  };
  // Edge 0-1 runs along x = 5, clear of the rectangle, yet passes with mask 2 and blocks with mask
  // 8: the mask matters as well as the position. Chain 0-2 ends at (2, 2), inside the rectangle.
  // Chain 3-0 wraps past the end of the ring through vertex 4.
  const Case cases[] = {{0, 0, 3, false}, {0, 1, 2, false}, {0, 2, 2, true}, {0, 1, 8, true}, {3, 0, 6, false}};
  for (const Case& c : cases)
    EXPECT_EQ(LargestRectangleDanielsFast::isChainBlocking(v, c.first, c.last, rect, c.mask), c.blocking)
        << c.first << "-" << c.last << " mask " << int(c.mask);
}

TEST(LargestRectangleCandidatesTest, TrapezoidOfARectangleIsItselfAndTurnsBack) {
  const auto quad = ring({{4, 3}, {-4, 3}, {-4, -3}, {4, -3}});
  Trapezoidalization t;
  t.mVertices = quad;
  // The 8 x 6 box must come back as 6 x 8 when rotated is set, because the result is stored after
  // a quarter turn.
  for (bool rotated : {false, true}) {
    LargestRectangleDanielsFast leaf{AxisRectangle2d()};
    leaf.processTrapezoid(t, 0, 2, 1, 3, rotated);
    if (rotated)
      expectBox(leaf.mBest, -3, -4, 3, 4, "turned back");
    else
      expectBox(leaf.mBest, -4, -3, 4, 3, "unrotated");
    // Box and best both have area 48, so a tie does not count as promising.
    EXPECT_FALSE(leaf.isPromising(t, false)) << "the box cannot beat the rectangle it holds";
  }
  // Without a best the same trapezoid is promising, so the refusal above comes from the stored
  // rectangle.
  LargestRectangleDanielsFast fresh{AxisRectangle2d()};
  EXPECT_TRUE(fresh.isPromising(t, false));
}

TEST(LargestRectangleCandidatesTest, CornersFromTheLowerLeftCounterClockwise) {
  // The stale point shows that corners() replaces the contents instead of appending; otherwise the
  // size would be 5.
  std::vector<Vector2<double>> corners{{9, 9}};
  AxisRectangle2d({1, 2}, {4, 6}).corners(corners);
  const double expected[4][2] = {{1, 2}, {4, 2}, {4, 6}, {1, 6}};
  ASSERT_EQ(corners.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(corners[i].x, expected[i][0]);
    EXPECT_EQ(corners[i].y, expected[i][1]);
  }
  // A default rectangle still yields four points, all at the origin, and overwrites the corners
  // left from the call above.
  AxisRectangle2d().corners(corners);
  ASSERT_EQ(corners.size(), 4u);
  for (const auto& p : corners) {
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
  }
}

} // namespace largest_rectangle_candidates_test
