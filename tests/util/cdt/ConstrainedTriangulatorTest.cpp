//===- tests/util/cdt/ConstrainedTriangulatorTest.cpp - Planar CDT --------===//
#include "util/cdt/ConstrainedTriangulator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace {

using util::ConstrainedTriangulator;
using util::Vector2;
using Edges = std::vector<std::pair<uint32_t, uint32_t>>;

// Three nested squares of side 6, 4 and 2: rings 0-3, 4-7, 8-11.
std::vector<Vector2<double>> nestedSquares() {
  std::vector<Vector2<double>> points;
  for (double r : {3.0, 2.0, 1.0})
    for (auto [x, y] : {std::pair{-r, -r}, {r, -r}, {r, r}, {-r, r}})
      points.emplace_back(x, y);
  return points;
}

Edges ringEdges(uint32_t rings) {
  Edges edges;
  for (uint32_t r = 0; r < rings; ++r)
    for (uint32_t k = 0; k < 4; ++k)
      edges.emplace_back(4 * r + k, 4 * r + (k + 1) % 4);
  return edges;
}

double area(const std::vector<Vector2<double>>& p, const std::vector<ConstrainedTriangulator::Triangle>& triangles) {
  double sum = 0;
  for (const auto& t : triangles) {
    const double a2 =
        (p[t[1]].x - p[t[0]].x) * (p[t[2]].y - p[t[0]].y) - (p[t[1]].y - p[t[0]].y) * (p[t[2]].x - p[t[0]].x);
    EXPECT_GT(a2, 0.0) << "not counter-clockwise";
    sum += a2 / 2;
  }
  return sum;
}

// Test the two finishing removals over nested rings: with holes the odd
// nesting levels stay (outer ring less the middle one, plus the island);
// without, everything inside the outermost constraint stays.
TEST(ConstrainedTriangulator, NestingLevelsDecideTheDomain) {
  const auto points = nestedSquares();
  std::vector<ConstrainedTriangulator::Triangle> triangles;
  const ConstrainedTriangulator cdt;
  ASSERT_TRUE(cdt.triangulate(points, ringEdges(3), true, triangles));
  EXPECT_DOUBLE_EQ(area(points, triangles), 36.0 - 16.0 + 4.0);
  ASSERT_TRUE(cdt.triangulate(points, ringEdges(3), false, triangles));
  EXPECT_DOUBLE_EQ(area(points, triangles), 36.0);
  // A constraint listed twice is one constraint.
  Edges twice = ringEdges(1);
  twice.push_back({1, 0});
  ASSERT_TRUE(cdt.triangulate({points.begin(), points.begin() + 4}, twice, false, triangles));
  EXPECT_EQ(triangles.size(), 2u);
}

// Test the refusals: a repeated position, crossing constraints, an edge
// naming no point or one point twice, a point that is not finite; and that collinear points give no triangle.
TEST(ConstrainedTriangulator, RefusesWhatItCannotKeep) {
  std::vector<ConstrainedTriangulator::Triangle> triangles{{0, 1, 2}};
  const ConstrainedTriangulator cdt;
  std::vector<Vector2<double>> square{{0, 0}, {2, 0}, {2, 2}, {0, 2}};
  std::vector<Vector2<double>> repeated = square;
  repeated.emplace_back(2, 2);
  EXPECT_FALSE(cdt.triangulate(repeated, ringEdges(1), false, triangles));
  EXPECT_TRUE(triangles.empty());
  Edges crossing = ringEdges(1);
  crossing.push_back({0, 2});
  crossing.push_back({1, 3});
  EXPECT_FALSE(cdt.triangulate(square, crossing, false, triangles));
  EXPECT_FALSE(cdt.triangulate(square, {{0, 4}}, false, triangles));
  EXPECT_FALSE(cdt.triangulate(square, {{2, 2}}, false, triangles));
  std::vector<Vector2<double>> notFinite = square;
  notFinite[1].x = std::nan("");
  EXPECT_FALSE(cdt.triangulate(notFinite, ringEdges(1), false, triangles));
  notFinite[1].x = HUGE_VAL;
  EXPECT_FALSE(cdt.triangulate(notFinite, ringEdges(1), false, triangles));
  EXPECT_TRUE(cdt.triangulate({{0, 0}, {1, 1}, {2, 2}}, {{0, 1}, {1, 2}}, false, triangles));
  EXPECT_TRUE(triangles.empty());
}

} // namespace
