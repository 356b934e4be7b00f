//===- tests/codecs/i3s/I3sOrientedBoxOracleTest.cpp - Box fitting against CGAL
//
// CGAL's optimal oriented bounding box on the first seeded clouds of
// the invariant test: its box holds every point (a check of the harness; on
// coplanar clouds it may not, and such clouds are counted instead), and
// the quality ratio ours / CGAL's is printed (mean and worst). A ratio
// below 1 is reported, not failed: CGAL's box is an approximation too.
//
//===----------------------------------------------------------------------===//
#include "codecs/i3s/OrientedBoxFitting.h"

#include "CgalOrientedBoxOracle.h"
#include "OrientedBoxClouds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>

namespace {

using Vec = std::array<double, 3>;

Vec minus(const Vec& a, const Vec& b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

double dot(const Vec& a, const Vec& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Test the quality against CGAL on the first 300 of the invariant test's seeded clouds (3 to 10^4
// points; CGAL takes about a sixth of a second per cloud).
TEST(I3sOrientedBoxOracle, QualityAgainstCgal) {
  std::mt19937_64 random(20251229);
  std::uniform_int_distribution<int> kinds(0, 3);
  std::uniform_real_distribution<double> logCount(std::log(3.0), std::log(1e4));
  double sum[4] = {0, 0, 0, 0}, lowest[4], highest[4] = {0, 0, 0, 0};
  int compared[4] = {0, 0, 0, 0}, below[4] = {0, 0, 0, 0}, outside[4] = {0, 0, 0, 0};
  std::fill(std::begin(lowest), std::end(lowest), std::numeric_limits<double>::infinity());
  for (int run = 0; run < 300; ++run) {
    const size_t count = size_t(std::exp(logCount(random)));
    const int kind = kinds(random);
    const std::vector<Vec> points = vrdtest::cloud(random, count, kind);
    // CGAL answers no box for fewer than four points.
    if (count < 4)
      continue;
    SCOPED_TRACE("run " + std::to_string(run) + " kind " + std::to_string(kind) + " count " + std::to_string(count));
    const util::OBB<double> ours = i3s::fitOrientedBoundingBox(points[0].data(), int32_t(points.size()));
    const double a = 2 * ours.mHalfExtents[0], b = 2 * ours.mHalfExtents[1], c = 2 * ours.mHalfExtents[2];
    const double ourQuality = a * b + a * c + b * c;

    // CGAL's corners in hexahedron order: the edges from corner 0 lead to 1, 3 and 5.
    const std::array<Vec, 8> corners = vrdtest::cgalOrientedBox(points);
    double edges[3], largest = 0;
    const size_t ends[3] = {1, 3, 5};
    for (int k = 0; k < 3; ++k) {
      const Vec d = minus(corners[ends[k]], corners[0]);
      edges[k] = std::sqrt(dot(d, d));
      largest = std::max(largest, edges[k]);
    }
    bool holds = true;
    for (int k = 0; k < 3 && holds; ++k) {
      if (!(edges[k] > 0))
        continue;
      const Vec axis = minus(corners[ends[k]], corners[0]);
      for (const Vec& p : points) {
        const double t = dot(minus(p, corners[0]), axis) / edges[k];
        if (t < -1e-6 * largest || t > edges[k] + 1e-6 * largest) {
          ++outside[kind];
          holds = false;
          break;
        }
      }
    }
    const double e0 = edges[0], e1 = edges[1], e2 = edges[2];
    const double cgalQuality = e0 * e1 + e0 * e2 + e1 * e2;
    // On coplanar points CGAL's box can miss points; those are counted and left out.
    if (kind != 1) {
      EXPECT_TRUE(holds) << "CGAL's box misses a point";
    }
    if (!holds || !(cgalQuality > 0))
      continue;
    const double ratio = ourQuality / cgalQuality;
    sum[kind] += ratio;
    lowest[kind] = std::min(lowest[kind], ratio);
    highest[kind] = std::max(highest[kind], ratio);
    ++compared[kind];
    if (ratio < 1 - 1e-9)
      ++below[kind];
  }
  static const char* const names[4] = {"turned boxes", "flat sets", "nearly collinear", "clusters"};
  for (int kind = 0; kind < 4; ++kind) {
    SCOPED_TRACE(names[kind]);
    ASSERT_GT(compared[kind], 0);
    std::cout << names[kind] << ": quality ours/CGAL over " << compared[kind] << " clouds: mean "
              << sum[kind] / compared[kind] << ", lowest " << lowest[kind] << ", highest " << highest[kind]
              << ", below 1: " << below[kind] << ", CGAL box missing points: " << outside[kind] << "\n";
  }
}

} // namespace
