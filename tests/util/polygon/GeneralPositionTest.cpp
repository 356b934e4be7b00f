//===- tests/util/polygon/GeneralPositionTest.cpp - Conditioning -----------===//
#include "util/polygon/ExtremeVertexRectangle.h"
#include "util/polygon/PolygonRandom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

namespace {

using util::ExtremeVertexRectangle;
using util::Polygon2d;
using util::PolygonRandom;
using util::Vector2;
using Points = std::vector<Vector2<double>>;

// Distinct coordinates, but the first and third edges run anti-parallel.
const Points kParallelPair = {{0, 0}, {10, 1}, {7, 6}, {2, 5.5}};

// The second draw follows from the first by x * 4096 + 150889 modulo 714025, so 207178 is followed
// by 490277. The unsigned product stays below 2^32 here and does not wrap. The exact angles
// expected further down rest on this sequence.
TEST(PolygonRandomTest, DrawsFromTheFixedSequence) {
  PolygonRandom random;
  EXPECT_EQ(random.next(), 207178u);
  EXPECT_EQ(random.next(), (207178u * 4096u + 150889u) % 714025u);
  PolygonRandom again;
  // A new generator starts at the same state, and fraction() uses up one draw. The divisor is one
  // less than the modulus, so the largest possible remainder would give exactly 1.
  EXPECT_EQ(again.fraction(), 207178.0f / 714024.0f);
}

TEST(GeneralPositionTest, DistinctCoordinatesAndParallelEdges) {
  struct Case {
    const char* what;
    Points points;
    bool distinct, noParallel;
  };
  const Case cases[] = {
      {"empty", {}, true, true},
      {"axis-parallel rectangle", {{0, 0}, {10, 0}, {10, 5}, {0, 5}}, false, false},
      {"x within 0.001", {{0, 0}, {4, 1}, {0.0009, 3}}, false, true},
      {"x 0.001 apart", {{0, 0}, {4, 1}, {0.001, 3}}, true, true},
      {"anti-parallel pair", kParallelPair, true, false},
      {"triangle", {{0, 0}, {4, 1}, {1, 3}}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Polygon2d polygon(c.points);
    EXPECT_EQ(polygon.hasDistinctCoordinates(), c.distinct);
    EXPECT_EQ(polygon.hasNoParallelEdges(), c.noParallel);
  }
}

// Corners of the rectangle share x and y values, which calls for a rotation. condition() changes
// the polygon in place and reports the sum of the rotations over its passes.
TEST(GeneralPositionTest, RectangleIsRotatedByTheFirstDrawThenJittered) {
  const Points rectangle = {{0, 0}, {10, 0}, {10, 5}, {0, 5}};
  Polygon2d polygon(rectangle);
  double angle = 0.0;
  EXPECT_TRUE(ExtremeVertexRectangle(polygon).condition(angle));
  // The first draw rotates by 0.02902264846235514 degrees; the jitter that
  // follows leaves two y values 0.0004 apart, so a second pass rotates by
  // 0.06265526773512364 more (sequence replayed in python).
  EXPECT_DOUBLE_EQ(angle, 0.02902264846235514 + 0.06265526773512364);
  EXPECT_TRUE(polygon.hasDistinctCoordinates());
  EXPECT_TRUE(polygon.hasNoParallelEdges());

  // Equal input must give exactly equal output. A generator shared between searches would break
  // this, since the second search would go on from the state the first one left.
  Polygon2d second(rectangle);
  double secondAngle = 0.0;
  EXPECT_TRUE(ExtremeVertexRectangle(second).condition(secondAngle));
  EXPECT_EQ(secondAngle, angle);
  EXPECT_EQ(second.mPoints, polygon.mPoints);
}

TEST(GeneralPositionTest, ParallelEdgesAloneAreOnlyJittered) {
  Polygon2d polygon(kParallelPair);
  double angle = 0.0;
  EXPECT_TRUE(ExtremeVertexRectangle(polygon).condition(angle));
  EXPECT_EQ(angle, 0.0);
  EXPECT_TRUE(polygon.hasNoParallelEdges());
  EXPECT_NE(polygon.mPoints, kParallelPair);

  // A polygon that passes both checks from the start must not even be jittered.
  const Points general = {{0, 0}, {4, 1}, {1, 3}};
  Polygon2d unchanged(general);
  EXPECT_TRUE(ExtremeVertexRectangle(unchanged).condition(angle));
  EXPECT_EQ(angle, 0.0);
  EXPECT_EQ(unchanged.mPoints, general);
}

// The shift to negative coordinates tells the polygon's extent from the magnitude of its
// coordinates: x runs from -500 to -470, so a step is at most 0.08 * 30 = 2.4, and in y 0.08 * 6 =
// 0.48.
TEST(GeneralPositionTest, JitterMovesTowardsTheAverageInProportionToTheSize) {
  Points negative;
  for (const Vector2<double>& p : kParallelPair)
    negative.push_back({p.x * 3 - 500, p.y - 200});
  const double width = 30, height = 6, cx = (0 + 30 + 21 + 6) / 4.0 - 500, cy = (0 + 1 + 6 + 5.5) / 4.0 - 200;
  Polygon2d polygon(negative);
  PolygonRandom random;
  polygon.jitterTowardsCentre(random, 0.08);
  for (size_t i = 0; i < negative.size(); ++i) {
    SCOPED_TRACE(i);
    const double dx = polygon.mPoints[i].x - negative[i].x;
    const double dy = polygon.mPoints[i].y - negative[i].y;
    // The product is positive only if the vertex moved towards the average on this axis. Vertex 0
    // at x = -500 lies left of cx = -485.75, so its dx must be positive.
    EXPECT_GT(dx * (cx - negative[i].x), 0);
    EXPECT_GT(dy * (cy - negative[i].y), 0);
    EXPECT_LE(std::abs(dx), 0.08 * width + 1e-12);
    EXPECT_LE(std::abs(dy), 0.08 * height + 1e-12);
  }
  // The first vertex takes the first two draws.
  PolygonRandom replay;
  const double u = replay.fraction();
  EXPECT_NEAR(polygon.mPoints[0].x - negative[0].x, u * 0.08 * width, 1e-9);
}

// Failure leaves no trace: condition() returns false, and the angle and all points, including the
// two outer ones that rotation would move, equal the input.
TEST(GeneralPositionTest, PolygonThatCannotBeConditionedStaysAsItWas) {
  // Two vertices on the vertex average: rotation about the origin and
  // jitter towards the average never separate them.
  const Points stuck = {{-2, -1}, {0, 0}, {2, 1}, {0, 0}};
  Polygon2d polygon(stuck);
  double angle = 0.0;
  EXPECT_FALSE(ExtremeVertexRectangle(polygon).condition(angle));
  EXPECT_EQ(angle, 0.0);
  EXPECT_EQ(polygon.mPoints, stuck);
}

// What condition() returns is left open here; it has to end and keep the vertex count. With
// coordinates of 1e300, products overflow to infinity.
TEST(GeneralPositionTest, DegenerateInputsEndWithoutACrash) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<Points> inputs = {{},
                                      {{1, 1}},
                                      {{0, 0}, {1, 1}},
                                      {{0, 0}, {1, 1}, {2, 2}},
                                      {{0, 0}, {0, 0}, {1, 0}, {1, 0}, {0, 1}},
                                      {{0, 0}, {nan, 1}, {2, 3}},
                                      {{0, 0}, {inf, 1}, {2, -inf}},
                                      {{-1e300, 0}, {1e300, 1}, {0, 1e300}}};
  for (const Points& points : inputs) {
    Polygon2d polygon(points);
    double angle = 0.0;
    ExtremeVertexRectangle search(polygon);
    search.condition(angle);
    EXPECT_EQ(polygon.mPoints.size(), points.size());
    // Both modes get a fresh copy, because condition() above has already been free to move the
    // vertices of the first one.
    for (bool conditioned : {false, true}) {
      Polygon2d working(points);
      Polygon2d result;
      ExtremeVertexRectangle(working).find(result, conditioned);
      EXPECT_TRUE(result.mPoints.size() == 4 || result.mPoints.size() == points.size()) << result.mPoints.size();
    }
  }
}

} // namespace
