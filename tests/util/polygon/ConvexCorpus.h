//===- tests/util/polygon/ConvexCorpus.h - Regions for the decompositions -===//
//
// Star-shaped outer rings of 6-60 corners around the origin, half of them
// with 1-3 star-shaped clockwise holes inside the ring's inscribed disk.
// Every fifth ring has collinear runs (midpoints inserted), every fifth a
// thin spike (a sliver corner below 2 degrees), and every tenth region a
// single thin triangular hole that touches the outer ring at a corner.
// Deterministic: the same seed gives the same corpus on every run.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_TESTS_UTIL_POLYGON_CONVEXCORPUS_H
#define VRD_TESTS_UTIL_POLYGON_CONVEXCORPUS_H

#include "util/polygon/ConvexDecomposition.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace vrdtest {

struct CorpusRegion {
  std::vector<util::Vector2<double>> outer;
  std::vector<std::vector<util::Vector2<double>>> holes;
};

namespace corpus {

inline double signedArea(const std::vector<util::Vector2<double>>& ring) {
  double sum = 0.0;
  for (size_t i = 0, n = ring.size(); i < n; ++i)
    sum += ring[(i + n - 1) % n].x * ring[i].y - ring[i].x * ring[(i + n - 1) % n].y;
  return 0.5 * sum;
}

inline std::vector<util::Vector2<double>> star(std::mt19937& rng, size_t n, util::Vector2<double> centre, double rMin,
                                               double rMax) {
  std::uniform_real_distribution<double> radius(rMin, rMax), jitter(-0.3, 0.3);
  const double step = 2 * std::acos(-1.0) / double(n);
  std::vector<util::Vector2<double>> ring(n);
  for (size_t k = 0; k < n; ++k) {
    const double angle = step * (double(k) + jitter(rng)), r = radius(rng);
    ring[k] = {centre.x + r * std::cos(angle), centre.y + r * std::sin(angle)};
  }
  return ring;
}

/// The distance from the origin to the nearest edge of \p ring.
inline double inscribedRadius(const std::vector<util::Vector2<double>>& ring) {
  double nearest = 1e300;
  for (size_t i = 0, n = ring.size(); i < n; ++i) {
    const util::Vector2<double> a = ring[i], e = ring[(i + 1) % n] - a;
    const double t = std::clamp(-(a.x * e.x + a.y * e.y) / (e.x * e.x + e.y * e.y), 0.0, 1.0);
    const util::Vector2<double> p = a + e * t;
    nearest = std::min(nearest, std::sqrt(p.x * p.x + p.y * p.y));
  }
  return nearest;
}

inline double angleBetween(const util::Vector2<double>& a, const util::Vector2<double>& b) {
  return std::fabs(std::atan2(a.x * b.y - a.y * b.x, a.x * b.x + a.y * b.y));
}

inline void makeClockwise(std::vector<util::Vector2<double>>& ring) {
  if (signedArea(ring) > 0)
    std::reverse(ring.begin(), ring.end());
}

} // namespace corpus

inline std::vector<CorpusRegion> makeConvexCorpus(size_t count = 500, uint32_t seed = 20261217u) {
  std::mt19937 rng(seed);
  std::vector<CorpusRegion> regions(count);
  for (size_t i = 0; i < count; ++i) {
    CorpusRegion& region = regions[i];
    const size_t n = 6 + rng() % 55;
    region.outer = corpus::star(rng, n, {0, 0}, 1.0, 3.0);
    if (i % 5 == 1) {
      // Collinear runs: one or two midpoints on every third edge.
      std::vector<util::Vector2<double>> ring;
      for (size_t k = 0; k < n; ++k) {
        const util::Vector2<double> a = region.outer[k], b = region.outer[(k + 1) % n];
        ring.push_back(a);
        if (k % 3 == 0) {
          ring.push_back(a + (b - a) * (1.0 / 3.0));
          if (k % 2 == 0)
            ring.push_back(a + (b - a) * (2.0 / 3.0));
        }
      }
      region.outer = ring;
    } else if (i % 5 == 2) {
      // A spike: corner k pushed far out between two close corners.
      const size_t k = rng() % n;
      const util::Vector2<double> p = region.outer[k];
      const double angle = std::atan2(p.y, p.x);
      region.outer[k] = {6 * std::cos(angle), 6 * std::sin(angle)};
      region.outer.insert(region.outer.begin() + static_cast<std::ptrdiff_t>(k + 1),
                          {1.2 * std::cos(angle + 0.001), 1.2 * std::sin(angle + 0.001)});
      region.outer.insert(region.outer.begin() + static_cast<std::ptrdiff_t>(k),
                          {1.2 * std::cos(angle - 0.001), 1.2 * std::sin(angle - 0.001)});
    }
    if (i % 2 == 0)
      continue;
    const double rho = corpus::inscribedRadius(region.outer);
    if (i % 10 == 3) {
      // A thin triangle from an outer corner towards the centre: the corner
      // whose edges run farthest from the radial direction.
      util::Vector2<double> v;
      double widest = -1;
      for (size_t k = 0, m = region.outer.size(); k < m; ++k) {
        const util::Vector2<double> p = region.outer[k];
        const double margin = std::min(corpus::angleBetween(p * -1.0, region.outer[(k + m - 1) % m] - p),
                                       corpus::angleBetween(p * -1.0, region.outer[(k + 1) % m] - p));
        if (margin > widest) {
          widest = margin;
          v = p;
        }
      }
      const double angle = std::atan2(v.y, v.x);
      std::vector<util::Vector2<double>> triangle = {
          v,
          {0.5 * rho * std::cos(angle - 0.02), 0.5 * rho * std::sin(angle - 0.02)},
          {0.5 * rho * std::cos(angle + 0.02), 0.5 * rho * std::sin(angle + 0.02)}};
      corpus::makeClockwise(triangle);
      region.holes.push_back(triangle);
      continue;
    }
    const size_t holes = 1 + rng() % 3;
    const double turn = std::uniform_real_distribution<double>(0, 6.28)(rng);
    for (size_t h = 0; h < holes; ++h) {
      const double angle = turn + 2.0944 * double(h);
      std::vector<util::Vector2<double>> hole = corpus::star(
          rng, 3 + rng() % 6, {0.5 * rho * std::cos(angle), 0.5 * rho * std::sin(angle)}, 0.08 * rho, 0.2 * rho);
      corpus::makeClockwise(hole);
      region.holes.push_back(hole);
    }
  }
  return regions;
}

/// The region of \p c with rings of its own.
inline std::shared_ptr<util::Polygon2DUtils::Polygon2dWithHoles> toRegion(const CorpusRegion& c) {
  auto region = std::make_shared<util::Polygon2DUtils::Polygon2dWithHoles>();
  region->mOuter = std::make_shared<util::Polygon2d>(c.outer);
  for (const std::vector<util::Vector2<double>>& hole : c.holes)
    region->mHoles.push_back(std::make_shared<util::Polygon2d>(hole));
  return region;
}

} // namespace vrdtest

#endif // VRD_TESTS_UTIL_POLYGON_CONVEXCORPUS_H
