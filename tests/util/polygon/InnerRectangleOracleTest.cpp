//===- tests/util/polygon/InnerRectangleOracleTest.cpp - Against brute force -===//
//
// The contact search on random orthogonal regions with holes, against a
// python brute force that tries every rectangle on vertex coordinates and
// keeps the largest one shapely covers.
//
//===----------------------------------------------------------------------===//
#include "util/polygon/InnerRectangleSearch.h"

#include "InnerRectangleOracle.h"
#include "OrthogonalRegionFixture.h"
#include "support/PythonOracle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using util::Polygon2d;
using util::Vector2;
using util::Polygon2DUtils::Polygon2dWithHoles;
using Ring = std::vector<Vector2<double>>;
using vrdtest::OrthogonalRegion;

// Test that on 50 random orthogonal regions with holes the contact search
// finds the brute force's area and a rectangle the region covers.
TEST(InnerRectangleOracleTest, OrthogonalRegionsMatchTheBruteForce) {
  VRD_REQUIRE_PYTHON_MODULE("shapely", "python3-shapely");
  std::mt19937 random(20261217);
  std::vector<OrthogonalRegion> regions;
  std::string exactInput;
  for (int i = 0; i < 50; ++i) {
    regions.push_back(OrthogonalRegion::random(random));
    exactInput += "exact" + regions.back().ringsText() + "\n";
  }
  std::istringstream expected(vrdtest::runPython(vrdtest::innerRectangleOracle(), exactInput));

  std::string coversInput;
  std::vector<std::string> labels;
  for (const OrthogonalRegion& shape : regions) {
    SCOPED_TRACE(shape.ringsText());
    double area = 0;
    ASSERT_TRUE(expected >> area);
    std::string rest;
    std::getline(expected, rest);
    util::InnerRectangleSearch search(shape.toRegion());
    ASSERT_TRUE(search.run());
    const util::AxisRectangle2d& best = search.best();
    EXPECT_NEAR(best.area, area, std::max(0.005, 5e-5 * area));
    const Polygon2d result = search.resultPolygon();
    ASSERT_EQ(result.mPoints.size(), 4u);
    coversInput += vrdtest::coversLine(result.mPoints[0], result.mPoints[2], "0.001", shape.ringsText());
    labels.push_back(shape.ringsText());
  }
  std::istringstream covered(vrdtest::runPython(vrdtest::innerRectangleOracle(), coversInput));
  for (const std::string& label : labels) {
    int answer = -1;
    ASSERT_TRUE(covered >> answer);
    EXPECT_EQ(answer, 1) << label;
  }
}

} // namespace

namespace {

// A convex polygon with \p n vertices at sorted random angles on an ellipse
// with random radii, counter-clockwise.
Ring randomConvex(std::mt19937& random, int n) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<double> angles;
  for (int i = 0; i < n; ++i)
    angles.push_back(unit(random) * 6.283185307179586);
  std::sort(angles.begin(), angles.end());
  const double a = 2.0 + 8.0 * unit(random), b = 2.0 + 8.0 * unit(random);
  const double cx = 20.0 * unit(random) - 10.0, cy = 20.0 * unit(random) - 10.0;
  Ring ring;
  for (double t : angles)
    ring.push_back({cx + a * std::cos(t), cy + b * std::sin(t)});
  return ring;
}

// Test that on random convex polygons, where the best rectangle rests on
// sloped edges, the contact search lands between the grid's bounds and the
// polygon covers its rectangle.
TEST(InnerRectangleOracleTest, ConvexPolygonsLieWithinTheGridBounds) {
  VRD_REQUIRE_PYTHON_MODULE("shapely", "python3-shapely");
  std::mt19937 random(1217);
  std::vector<Ring> rings;
  std::string input;
  for (int i = 0; i < 8; ++i) {
    rings.push_back(randomConvex(random, 5 + i));
    input += "grid" + vrdtest::ringWords(rings.back()) + "\n";
  }
  std::istringstream bounds(vrdtest::runPython(vrdtest::innerRectangleOracle(), input));
  std::string coversInput;
  for (const Ring& ring : rings) {
    SCOPED_TRACE(vrdtest::ringWords(ring));
    double lower = 0, upper = 0;
    ASSERT_TRUE(bounds >> lower >> upper);
    Polygon2dWithHoles region;
    region.mOuter = std::make_shared<Polygon2d>(ring);
    util::InnerRectangleSearch search(region);
    ASSERT_TRUE(search.run());
    EXPECT_GE(search.best().area, lower * (1.0 - 1e-9));
    EXPECT_LE(search.best().area, upper);
    const Polygon2d result = search.resultPolygon();
    coversInput += vrdtest::coversLine(result.mPoints[0], result.mPoints[2], "0.001", vrdtest::ringWords(ring));
  }
  std::istringstream covered(vrdtest::runPython(vrdtest::innerRectangleOracle(), coversInput));
  for (const Ring& ring : rings) {
    int answer = -1;
    ASSERT_TRUE(covered >> answer);
    EXPECT_EQ(answer, 1) << vrdtest::ringWords(ring);
  }
}

// Test that four sloped edges whose corner system has no solution (slopes
// 2, -1, 1, -2: 2 x 1 = -1 x -2) are skipped, not thrown out of the search.
TEST(InnerRectangleOracleTest, SingularFourEdgeSystemIsSkipped) {
  Polygon2dWithHoles region;
  region.mOuter = std::make_shared<Polygon2d>(Ring{{0, 2}, {-1, 0}, {0, -1}, {1, 0}});
  util::InnerRectangleSearch search(region);
  bool found = false;
  EXPECT_NO_THROW(found = search.run());
  EXPECT_TRUE(found);
  EXPECT_GT(search.best().area, 0.0);
}

} // namespace
