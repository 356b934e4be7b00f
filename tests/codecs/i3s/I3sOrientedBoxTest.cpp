//===- tests/codecs/i3s/I3sOrientedBoxTest.cpp - Oriented boxes of node points
//
// Exact cases of the box fitting, then invariants on seeded clouds: every
// point inside, orthonormal axes, never worse than the axis-aligned box.
//
//===----------------------------------------------------------------------===//
#include "codecs/i3s/OrientedBoxFitting.h"

#include "OrientedBoxClouds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using Vec = std::array<double, 3>;
using vrdtest::cloud;

double dot(const Vec& a, const util::Vector3<double>& b) {
  return a[0] * b.x + a[1] * b.y + a[2] * b.z;
}

util::OBB<double> fit(const std::vector<Vec>& points) {
  return i3s::fitOrientedBoundingBox(points.empty() ? nullptr : points[0].data(), int32_t(points.size()));
}

util::OBB<double> fit(const std::vector<Vec>& points, int32_t count) {
  return i3s::fitOrientedBoundingBox(points.empty() ? nullptr : points[0].data(), count);
}

/// Whether the box's (axis, half extent) pairs equal the expected ones up to
/// axis sign and order, and its centre the expected one.
::testing::AssertionResult matches(const util::OBB<double>& box, const std::vector<std::pair<Vec, double>>& expected,
                                   const Vec& center, double tolerance) {
  std::vector<bool> used(3, false);
  for (const auto& [axis, half] : expected) {
    bool found = false;
    for (int k = 0; k < 3 && !found; ++k) {
      if (used[k])
        continue;
      const util::Vector3<double>& a = box.mAxes[k];
      for (const double sign : {1.0, -1.0})
        if (std::fabs(a.x - sign * axis[0]) <= tolerance && std::fabs(a.y - sign * axis[1]) <= tolerance &&
            std::fabs(a.z - sign * axis[2]) <= tolerance && std::fabs(box.mHalfExtents[k] - half) <= tolerance) {
          used[k] = found = true;
          break;
        }
    }
    if (!found)
      return ::testing::AssertionFailure()
             << "no axis (" << axis[0] << ", " << axis[1] << ", " << axis[2] << ") with half extent " << half;
  }
  const util::Vector3<double>& c = box.mCenter;
  if (std::fabs(c.x - center[0]) > tolerance || std::fabs(c.y - center[1]) > tolerance ||
      std::fabs(c.z - center[2]) > tolerance)
    return ::testing::AssertionFailure() << "centre (" << c.x << ", " << c.y << ", " << c.z << ")";
  return ::testing::AssertionSuccess();
}

const Vec X = {1, 0, 0}, Y = {0, 1, 0}, Z = {0, 0, 1};

// Test the exact cases: no points, one point repeated, a line, the unit cube, a turned cuboid.
TEST(I3sOrientedBox, ExactCases) {
  const double s3 = 1 / std::sqrt(3.0);
  std::vector<Vec> cube;
  for (int i = 0; i < 8; ++i)
    cube.push_back({double(i & 1), double((i >> 1) & 1), double((i >> 2) & 1)});
  // 4 × 2 × 1 turned 30° about y, centred at (10, 5, -3).
  const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
  const Vec u = {c, 0, -s}, w = {s, 0, c};
  std::vector<Vec> cuboid;
  for (int i = 0; i < 8; ++i) {
    const double a = (i & 1) ? 2 : -2, b = (i & 2) ? 1 : -1, h = (i & 4) ? 0.5 : -0.5;
    cuboid.push_back({10 + a * u[0] + h * w[0], 5 + b, -3 + a * u[2] + h * w[2]});
  }
  struct Case {
    std::string name;
    std::vector<Vec> points;
    std::optional<int32_t> count;
    std::vector<std::pair<Vec, double>> expected;
    Vec center;
    double tolerance;
  };
  const std::vector<Case> cases = {
      {"count 0", {}, 0, {{X, 0}, {Y, 0}, {Z, 0}}, {0, 0, 0}, 0},
      {"count -3", {{1, 2, 3}}, -3, {{X, 0}, {Y, 0}, {Z, 0}}, {0, 0, 0}, 0},
      {"one point five times", std::vector<Vec>(5, {1, 2, 3}), std::nullopt, {{X, 0}, {Y, 0}, {Z, 0}}, {1, 2, 3}, 0},
      {"line",
       {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}},
       std::nullopt,
       {{{s3, s3, s3}, 1.5 * std::sqrt(3.0)}},
       {1.5, 1.5, 1.5},
       1e-12},
      {"unit cube", cube, std::nullopt, {{X, 0.5}, {Y, 0.5}, {Z, 0.5}}, {0.5, 0.5, 0.5}, 0},
      {"turned cuboid", cuboid, std::nullopt, {{u, 2}, {Y, 1}, {w, 0.5}}, {10, 5, -3}, 1e-9},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const util::OBB<double> box = k.count ? fit(k.points, *k.count) : fit(k.points);
    EXPECT_TRUE(matches(box, k.expected, k.center, k.tolerance));
    if (k.name == "line") {
      // Nothing across the line.
      int zeros = 0;
      for (int a = 0; a < 3; ++a)
        zeros += std::fabs(box.mHalfExtents[a]) <= 1e-12;
      EXPECT_EQ(2, zeros);
    }
  }
}

/// The fourteen working points of a cloud above fourteen points: the first
/// points reaching the minimum of each direction, then the maximum.
std::vector<Vec> extremes(const std::vector<Vec>& points) {
  static const Vec directions[7] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}, {1, 1, -1}, {1, -1, 1}, {1, -1, -1}};
  std::vector<Vec> lows, highs;
  for (const Vec& d : directions) {
    size_t lo = 0, hi = 0;
    const auto proj = [&](size_t i) { return points[i][0] * d[0] + points[i][1] * d[1] + points[i][2] * d[2]; };
    for (size_t i = 1; i < points.size(); ++i) {
      if (proj(i) < proj(lo))
        lo = i;
      if (proj(i) > proj(hi))
        hi = i;
    }
    lows.push_back(points[lo]);
    highs.push_back(points[hi]);
  }
  lows.insert(lows.end(), highs.begin(), highs.end());
  return lows;
}

/// The largest distance by which a point lies outside the box.
double outside(const util::OBB<double>& box, const std::vector<Vec>& points) {
  double worst = 0;
  for (const Vec& p : points)
    for (int k = 0; k < 3; ++k) {
      const double d = dot(p, box.mAxes[k]) - dot({box.mCenter.x, box.mCenter.y, box.mCenter.z}, box.mAxes[k]);
      worst = std::max(worst, std::fabs(d) - box.mHalfExtents[k]);
    }
  return worst;
}

// Test fourteen points used as they are, and above fourteen the extremes for the search but every
// point for the final box: a seeded cloud whose extremes' own box misses a point still has all
// points inside the result.
TEST(I3sOrientedBox, ExtremesAndFinalProjection) {
  bool pinned = false;
  for (uint64_t seed = 1; seed < 200 && !pinned; ++seed) {
    std::mt19937_64 random(seed);
    const std::vector<Vec> points = cloud(random, 40, 0);
    const std::vector<Vec> w = extremes(points);
    const util::OBB<double> ofW = fit(w);
    const double scale = std::max({ofW.mHalfExtents[0], ofW.mHalfExtents[1], ofW.mHalfExtents[2]});
    if (outside(ofW, points) <= 1e-6 * scale)
      continue;
    pinned = true;
    const util::OBB<double> box = fit(points);
    EXPECT_LE(outside(box, points), 1e-9 * scale) << seed;
    // The search ran on the same fourteen points: the same axes.
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(1.0, std::fabs(dot({box.mAxes[k].x, box.mAxes[k].y, box.mAxes[k].z}, ofW.mAxes[k])), 1e-12);
  }
  EXPECT_TRUE(pinned) << "no seed whose extremes miss a point";
  // Exactly fourteen: the points themselves are the working set, so a
  // fifteenth point inside their hull leaves the result unchanged only in
  // its extents' containment.
  std::mt19937_64 random(7);
  const std::vector<Vec> fourteen = cloud(random, 14, 0);
  EXPECT_LE(outside(fit(fourteen), fourteen), 1e-9 * 1e6);
}

// Test the invariants on 1,000 seeded clouds of 3 to 10^4 points (turned boxes, flat sets, nearly
// collinear sets, clusters; coordinates up to 10^6): containment, orthonormal axes, quality at most
// the axis-aligned box's.
TEST(I3sOrientedBox, SeededInvariants) {
  std::mt19937_64 random(20251229);
  std::uniform_int_distribution<int> kinds(0, 3);
  std::uniform_real_distribution<double> logCount(std::log(3.0), std::log(1e4));
  for (int run = 0; run < 1000; ++run) {
    const size_t count = size_t(std::exp(logCount(random)));
    const int kind = kinds(random);
    const std::vector<Vec> points = cloud(random, count, kind);
    const util::OBB<double> box = fit(points);
    Vec lo = points[0], hi = points[0];
    for (const Vec& p : points)
      for (int k = 0; k < 3; ++k) {
        lo[k] = std::min(lo[k], p[k]);
        hi[k] = std::max(hi[k], p[k]);
      }
    const double largest = std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]});
    SCOPED_TRACE("run " + std::to_string(run) + " kind " + std::to_string(kind) + " count " + std::to_string(count));
    EXPECT_LE(outside(box, points), 1e-9 * largest);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        const Vec a = {box.mAxes[i].x, box.mAxes[i].y, box.mAxes[i].z};
        EXPECT_NEAR(i == j ? 1.0 : 0.0, dot(a, box.mAxes[j]), 1e-12)
            << i << " " << j << ": (" << a[0] << ", " << a[1] << ", " << a[2] << ")";
      }
    const double ea = 2 * box.mHalfExtents[0], eb = 2 * box.mHalfExtents[1], ec = 2 * box.mHalfExtents[2];
    const double dx = hi[0] - lo[0], dy = hi[1] - lo[1], dz = hi[2] - lo[2];
    EXPECT_LE(ea * eb + ea * ec + eb * ec, (dx * dy + dx * dz + dy * dz) * (1 + 1e-12));
  }
}

} // namespace
