//===- tests/util/polygon/ConvexHullTest.cpp - Hull corners, rectangles ---===//
#include "util/polygon/ConvexHull.h"

#include "support/PythonOracle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <limits>
#include <random>
#include <sstream>

namespace {

using util::Vector2;
using Points = std::vector<Vector2<double>>;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

std::vector<bool> hullFlags(const Points& points) {
  std::vector<bool> flags = {true, true}; // resized and cleared by the call
  util::markConvexHullCorners(points, flags);
  return flags;
}

// Test that up to three points are all flagged, that points on a side or
// inside are not, and that non-finite points never are.
TEST(ConvexHull, MarksStrictCorners) {
  const struct {
    Points points;
    std::vector<bool> expected;
  } cases[] = {
      {{}, {}},
      {{{1, 1}}, {true}},
      {{{0, 0}, {1, 1}, {2, 2}}, {true, true, true}},
      {{{0, 0}, {4, 0}, {0, 3}}, {true, true, true}},
      {{{0, 0}, {kNaN, 1}, {2, 2}}, {true, false, true}},
      // square with a mid-side point and an interior point
      {{{0, 0}, {2, 0}, {4, 0}, {4, 4}, {1, 2}, {0, 4}}, {true, false, true, true, false, true}},
      // repeated corner and a collinear run on the left side
      {{{0, 0}, {3, 0}, {3, 3}, {0, 3}, {0, 1}, {0, 2}, {3, 3}}, {true, true, true, true, false, false, true}},
      {{{0, 0}, {kInf, 5}, {3, 0}, {3, 3}, {kNaN, kNaN}, {0, 3}, {-kInf, 0}},
       {true, false, true, true, false, true, false}},
  };
  for (const auto& c : cases) {
    std::vector<bool> flags = hullFlags(c.points);
    // A repeated corner: exactly one of its copies is flagged.
    if (c.points.size() == 7 && c.points[6] == c.points[2]) {
      EXPECT_TRUE(flags[2] != flags[6]);
      flags[2] = true;
      flags[6] = true;
    }
    EXPECT_EQ(flags, c.expected) << c.points.size() << " points";
  }
}

const char* const kShapelyHulls = R"(
import sys
from shapely.geometry import MultiPoint
for line in sys.stdin:
    v = [float(t) for t in line.split()]
    hull = MultiPoint(list(zip(v[0::2], v[1::2]))).convex_hull
    coords = list(hull.exterior.coords)[:-1]
    print(len(coords), ' '.join('%r %r' % c for c in coords))
)";

// Test that random integer point sets with repeats and collinear runs flag
// exactly the positions of shapely's hull vertices, each once.
TEST(ConvexHull, MatchesShapelyHull) {
  VRD_REQUIRE_PYTHON_MODULE("shapely", "python3-shapely");
  std::mt19937_64 rng(15108);
  std::uniform_int_distribution<int> coordinate(0, 12), count(4, 60);
  std::vector<Points> sets;
  std::string input;
  for (int i = 0; i < 300; ++i) {
    Points points;
    const int n = count(rng);
    for (int k = 0; k < n; ++k)
      points.push_back({double(coordinate(rng)), double(coordinate(rng))});
    points.push_back({0, 0}); // the set always spans an area
    points.push_back({12, 1});
    points.push_back({5, 12});
    for (int k = 0; k < 6; ++k) // collinear runs along the box sides and repeats
      points.push_back({double(k % 2 == 0 ? 0 : coordinate(rng)), double(k % 2 == 0 ? coordinate(rng) : 0)});
    points.push_back(points[rng() % points.size()]);
    std::shuffle(points.begin(), points.end(), rng);
    std::ostringstream line;
    for (const auto& p : points)
      line << p.x << ' ' << p.y << ' ';
    input += line.str() + "\n";
    sets.push_back(points);
  }
  std::istringstream answers(vrdtest::runPython(kShapelyHulls, input));
  for (const Points& points : sets) {
    size_t n = 0;
    answers >> n;
    std::vector<std::pair<double, double>> expected(n);
    for (auto& p : expected)
      answers >> p.first >> p.second;
    const std::vector<bool> flags = hullFlags(points);
    std::vector<std::pair<double, double>> flagged;
    for (size_t k = 0; k < points.size(); ++k)
      if (flags[k])
        flagged.emplace_back(points[k].x, points[k].y);
    std::sort(expected.begin(), expected.end());
    std::sort(flagged.begin(), flagged.end());
    EXPECT_EQ(flagged, expected);
  }
  ASSERT_TRUE(answers);
}

// Test the direction of the least rectangle for the documented rings and that
// rings without a usable edge leave the preset direction.
TEST(ConvexHull, RectangleDirection) {
  const struct {
    Points ring;
    Vector2<double> expected;
  } cases[] = {
      {{{0, 0}, {4, 0}, {4, 1}, {0, 1}}, {1, 0}},         // long bottom side first
      {{{4, 0}, {4, 1}, {0, 1}, {0, 0}}, {-1, 0}},        // short right side first
      {{{1, 1}, {1, 1}, {3, 1}, {3, 3}, {1, 3}}, {1, 0}}, // square: first real edge
      {{{0, 0}, {0, 0}, {0, 0}}, {7, 7}},                 // no edge: preset stays
      {{}, {7, 7}},
      {{{2, 0}, {0, 2}, {-2, 0}, {0, -2}}, {-M_SQRT1_2, M_SQRT1_2}}, // diamond: its own edge
  };
  for (const auto& c : cases) {
    Vector2<double> direction = {7, 7};
    util::minAreaRectangleDirection(c.ring, direction);
    EXPECT_NEAR(direction.x, c.expected.x, 1e-15) << c.ring.size();
    EXPECT_NEAR(direction.y, c.expected.y, 1e-15) << c.ring.size();
  }
}

const char* const kShapelyRectangles = R"(
import sys
from shapely.geometry import MultiPoint
for line in sys.stdin:
    v = [float(t) for t in line.split()]
    print(repr(MultiPoint(list(zip(v[0::2], v[1::2]))).minimum_rotated_rectangle.area))
)";

double rectangleArea(const Points& points, const Vector2<double>& u) {
  const Vector2<double> v = {-u.y, u.x};
  double minU = 1e300, maxU = -1e300, minV = 1e300, maxV = -1e300;
  for (const auto& p : points) {
    const double a = p.x * u.x + p.y * u.y, b = p.x * v.x + p.y * v.y;
    minU = std::min(minU, a), maxU = std::max(maxU, a), minV = std::min(minV, b), maxV = std::max(maxV, b);
  }
  return (maxU - minU) * (maxV - minV);
}

// Test that the rectangle of the answered direction has shapely's minimum
// rotated rectangle area on random convex hulls.
TEST(ConvexHull, RectangleMatchesShapely) {
  VRD_REQUIRE_PYTHON_MODULE("shapely", "python3-shapely");
  std::mt19937_64 rng(15109);
  std::uniform_real_distribution<double> coordinate(-50, 50);
  std::vector<Points> hulls;
  std::ostringstream input;
  input << std::setprecision(17);
  while (hulls.size() < 300) {
    Points points(3 + rng() % 40);
    const double squash = 0.05 + (rng() % 100) / 100.0;
    for (auto& p : points)
      p = {coordinate(rng), coordinate(rng) * squash};
    std::vector<bool> flags;
    util::markConvexHullCorners(points, flags);
    // The hull in order: flagged points sorted by angle around their mean.
    Points hull;
    Vector2<double> mean;
    for (size_t k = 0; k < points.size(); ++k)
      if (flags[k])
        hull.push_back(points[k]), mean = mean + points[k];
    mean = mean * (1.0 / hull.size());
    std::sort(hull.begin(), hull.end(), [&](const auto& a, const auto& b) {
      return std::atan2(a.y - mean.y, a.x - mean.x) < std::atan2(b.y - mean.y, b.x - mean.x);
    });
    for (const auto& p : hull)
      input << p.x << ' ' << p.y << ' ';
    input << '\n';
    hulls.push_back(hull);
  }
  std::istringstream answers(vrdtest::runPython(kShapelyRectangles, input.str()));
  for (const Points& hull : hulls) {
    double expected = 0;
    answers >> expected;
    Vector2<double> direction = {0, 0};
    util::minAreaRectangleDirection(hull, direction);
    EXPECT_NEAR(std::hypot(direction.x, direction.y), 1.0, 1e-12);
    EXPECT_NEAR(rectangleArea(hull, direction), expected, 2e-5 * expected);
  }
  ASSERT_TRUE(answers);
}

} // namespace
