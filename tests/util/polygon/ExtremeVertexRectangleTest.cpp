//===- tests/util/polygon/ExtremeVertexRectangleTest.cpp - Chain search ---===//
#include "util/polygon/ExtremeVertexRectangle.h"

#include "ExtremeVertexCorpus.h"
#include "InnerRectangleOracle.h"
#include "support/PythonOracle.h"
#include "support/RandomSimpleRegions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using util::ExtremeVertexRectangle;
using util::Polygon2d;
using util::Vector2;
using Ring = std::vector<Vector2<double>>;

Ring turned(const Ring& ring, double degrees) {
  const double a = degrees * 0.017453292519943295;
  Ring out;
  for (const Vector2<double>& p : ring)
    out.push_back({p.x * std::cos(a) - p.y * std::sin(a), p.x * std::sin(a) + p.y * std::cos(a)});
  return out;
}

double boxArea(const Polygon2d& box) {
  return box.signedArea() / 2.0;
}

bool atOrigin(const Polygon2d& box) {
  return box.mPoints.size() == 4 && std::all_of(box.mPoints.begin(), box.mPoints.end(),
                                                [](const Vector2<double>& p) { return p.x == 0.0 && p.y == 0.0; });
}

// Test that axis-parallel rectilinear polygons come back as copies of
// themselves, in both modes.
TEST(ExtremeVertexRectangleTest, RectilinearPolygonsComeBackUnchanged) {
  const std::vector<Ring> shapes = {{{0, 0}, {4, 0}, {4, 2}, {0, 2}}, {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}};
  for (const Ring& shape : shapes)
    for (bool conditioned : {false, true}) {
      SCOPED_TRACE(vrdtest::ringWords(shape));
      Polygon2d polygon(shape);
      Polygon2d result;
      ExtremeVertexRectangle(polygon).find(result, conditioned);
      ASSERT_EQ(result.mPoints.size(), shape.size());
      for (size_t i = 0; i < shape.size(); ++i) {
        EXPECT_EQ(result.mPoints[i].x, shape[i].x);
        EXPECT_EQ(result.mPoints[i].y, shape[i].y);
      }
    }
}

// Test that a rectangle turned by 30 degrees goes through the chain search:
// a box of positive area, inside the polygon, no larger than the grid's
// upper bound.
TEST(ExtremeVertexRectangleTest, TurnedRectangleGoesThroughTheChains) {
  VRD_REQUIRE_PYTHON_MODULE("shapely", "python3-shapely");
  const Ring shape = turned({{0, 0}, {6, 0}, {6, 3}, {0, 3}}, 30.0);
  Polygon2d polygon(shape);
  Polygon2d result;
  ExtremeVertexRectangle(polygon).find(result, false);
  ASSERT_EQ(result.mPoints.size(), 4u);
  EXPECT_GT(boxArea(result), 0.0);
  std::ostringstream input;
  input.precision(17);
  input << "grid" << vrdtest::ringWords(shape) << "\n";
  input << vrdtest::coversLine(result.mPoints[0], result.mPoints[2], "1e-9", vrdtest::ringWords(shape));
  std::istringstream answer(vrdtest::runPython(vrdtest::innerRectangleOracle(), input.str()));
  double lower = 0, upper = 0;
  int covered = -1;
  ASSERT_TRUE(answer >> lower >> upper >> covered);
  EXPECT_EQ(covered, 1);
  EXPECT_LE(boxArea(result), upper);
}

// Test that triangles and a trapezoid with shared coordinates, where chains
// run empty or the conditioned mode turns the polygon, still give a box
// whose corners lie in the polygon as it was handed in.
TEST(ExtremeVertexRectangleTest, EmptyChainsAndConditioningStillGiveABoxInside) {
  struct Case {
    Ring shape;
    bool conditioned;
  };
  const std::vector<Case> cases = {
      {{{0, 0}, {4, 0}, {0, 3}}, false}, // right angle at the lowest-leftmost vertex: lower-left chain empty
      {{{0, 0}, {4, 0}, {0, 3}}, true},
      {{{0, 0}, {10, 0}, {7, 5}, {3, 5}}, true}, // shared y values and parallel edges
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(vrdtest::ringWords(c.shape));
    SCOPED_TRACE(c.conditioned);
    Polygon2d polygon(c.shape);
    Polygon2d result;
    ExtremeVertexRectangle(polygon).find(result, c.conditioned);
    ASSERT_EQ(result.mPoints.size(), 4u);
    EXPECT_GT(boxArea(result), 0.1);
    const Polygon2d original(c.shape);
    for (const Vector2<double>& corner : result.mPoints) {
      // Inside, or within the conditioning's tiny rotation and jitter of it.
      Vector2<double> pulled = corner;
      EXPECT_TRUE(util::pointInPolygon2d(corner, original) || original.pullInside(pulled, 1e-3))
          << corner.x << "," << corner.y;
    }
  }
}

// Test that a clockwise polygon gives four points at the origin, without
// the chord sweep that its reversed chains would still feed.
TEST(ExtremeVertexRectangleTest, ClockwisePolygonGivesTheOriginQuadrilateral) {
  Ring shape = turned({{0, 0}, {6, 0}, {6, 3}, {0, 3}}, 30.0);
  {
    Polygon2d counterClockwise(shape);
    Polygon2d result;
    ExtremeVertexRectangle(counterClockwise).find(result, false);
    ASSERT_GT(boxArea(result), 0.1); // the same region has a box the other way round
  }
  std::reverse(shape.begin(), shape.end());
  for (bool conditioned : {false, true}) {
    Polygon2d polygon(shape);
    Polygon2d result;
    ExtremeVertexRectangle(polygon).find(result, conditioned);
    EXPECT_TRUE(atOrigin(result)) << conditioned;
  }
}

/// The driver's use: plain mode, and the conditioned mode on a fresh copy
/// when that gives the all-zero quadrilateral.
Polygon2d driverBox(const Ring& shape) {
  Polygon2d polygon(shape);
  Polygon2d result;
  ExtremeVertexRectangle(polygon).find(result, false);
  if (atOrigin(result)) {
    Polygon2d again(shape);
    ExtremeVertexRectangle(again).find(result, true);
  }
  return result;
}

/// Asks shapely, for each shape grown by 1e-9, whether it covers the box
/// and each of its four corners.
std::vector<int> coveredWholly(const std::vector<Ring>& shapes, const std::vector<Polygon2d>& boxes) {
  std::string input;
  for (size_t i = 0; i < shapes.size(); ++i) {
    const std::vector<Vector2<double>>& p = boxes[i].mPoints;
    input += vrdtest::coversLine(p[0], p[2], "1e-9", vrdtest::ringWords(shapes[i]));
    for (const Vector2<double>& corner : p)
      input += vrdtest::coversLine(corner, corner, "1e-9", vrdtest::ringWords(shapes[i]));
  }
  std::istringstream answers(vrdtest::runPython(vrdtest::innerRectangleOracle(), input));
  std::vector<int> all(shapes.size(), 1);
  for (size_t i = 0; i < shapes.size(); ++i)
    for (int k = 0; k < 5; ++k) {
      int covered = -1;
      answers >> covered;
      all[i] = all[i] && covered == 1;
    }
  return all;
}

// Test that on a polygon with a reflex corner, where pulling a corner
// inward left the box with a corner 0.01 outside and its side across the
// notch, the box lies inside, corners and area alike.
TEST(ExtremeVertexRectangleTest, BoxOfANotchedPolygonLiesInside) {
  VRD_REQUIRE_PYTHON_MODULE("shapely", "python3-shapely");
  const Ring shape = {{-4.01, -6.75}, {5.78, -6.7}, {3.08, 6.6}, {-4.1, 2.42}, {-2.99, -1.28}};
  Polygon2d polygon(shape);
  Polygon2d result;
  ExtremeVertexRectangle(polygon).find(result, false);
  ASSERT_EQ(result.mPoints.size(), 4u);
  EXPECT_GT(boxArea(result), 10.0);
  EXPECT_EQ(coveredWholly({shape}, {result}), std::vector<int>{1});
}

// Test that on 300 simple polygons of each family (the outer rings of the
// holed family) the driver's box is found and lies inside, corners and
// area alike: on star-shaped polygons boxes with all four corners inside
// used to stick out by a median 12 % of their area.
TEST(ExtremeVertexRectangleTest, BoxesOfSimplePolygonsOfEveryFamilyLieInside) {
  VRD_REQUIRE_PYTHON_MODULE("shapely", "python3-shapely");
  std::vector<Ring> shapes;
  std::vector<Polygon2d> boxes;
  std::vector<std::string> families;
  for (vrdtest::RegionFamily family : vrdtest::kRegionFamilies) {
    std::mt19937 random(6200 + static_cast<int>(family));
    for (int i = 0; i < 300; ++i) {
      shapes.push_back(vrdtest::randomSimpleRegion(random, family).outer);
      boxes.push_back(driverBox(shapes.back()));
      families.push_back(vrdtest::familyName(family));
      ASSERT_EQ(boxes.back().mPoints.size(), 4u);
      EXPECT_FALSE(atOrigin(boxes.back())) << families.back() << ":" << vrdtest::ringWords(shapes.back());
      EXPECT_GT(boxArea(boxes.back()), 0.0) << families.back() << ":" << vrdtest::ringWords(shapes.back());
    }
  }
  const std::vector<int> covered = coveredWholly(shapes, boxes);
  for (size_t i = 0; i < shapes.size(); ++i)
    EXPECT_EQ(covered[i], 1) << families[i] << ":" << vrdtest::ringWords(shapes[i]);
}

// Test that on random convex polygons of 20 to 60 vertices the box lies
// inside, lies between the grid's bounds, and a second run gives the same
// bits.
TEST(ExtremeVertexRectangleTest, RandomConvexPolygonsGiveBoxesInside) {
  VRD_REQUIRE_PYTHON_MODULE("shapely", "python3-shapely");
  const std::vector<Ring> corpus = vrdtest::extremeVertexCorpus(12);
  std::string input;
  std::vector<double> areas;
  for (const Ring& shape : corpus) {
    Polygon2d polygon(shape);
    Polygon2d result;
    ExtremeVertexRectangle(polygon).find(result, false);
    ASSERT_EQ(result.mPoints.size(), 4u);
    EXPECT_GT(boxArea(result), 0.0) << vrdtest::ringWords(shape);
    Polygon2d again(shape);
    Polygon2d second;
    ExtremeVertexRectangle(again).find(second, false);
    EXPECT_EQ(vrdtest::boxBits(result), vrdtest::boxBits(second));
    input += vrdtest::coversLine(result.mPoints[0], result.mPoints[2], "1e-9", vrdtest::ringWords(shape));
    input += "grid:64" + vrdtest::ringWords(shape) + "\n";
    areas.push_back(boxArea(result));
  }
  std::istringstream answers(vrdtest::runPython(vrdtest::innerRectangleOracle(), input));
  for (size_t i = 0; i < corpus.size(); ++i) {
    int covered = -1;
    double lower = 0, upper = 0;
    ASSERT_TRUE(answers >> covered >> lower >> upper);
    EXPECT_EQ(covered, 1) << vrdtest::ringWords(corpus[i]);
    EXPECT_LE(areas[i], upper) << vrdtest::ringWords(corpus[i]);
    // On convex polygons the chains find a near-largest box (0.96 to 1.03
    // times the grid's lower bound on this corpus); a lost candidate kind
    // shows as a drop.
    EXPECT_GE(areas[i], 0.9 * lower) << vrdtest::ringWords(corpus[i]);
  }
}

} // namespace
