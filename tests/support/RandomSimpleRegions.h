//===- support/RandomSimpleRegions.h - Simple footprints by family --------===//
//
// Random simple regions at footprint scale (radii 3 to 40 around a centre
// within 100 of the origin), simple by construction: convex rings, rings
// star-shaped about their centre, star-shaped rings with small holes near
// the centre, rings whose edges carry runs of nearly collinear extra
// points, and rings with repeated points. Outer rings run counter-clockwise,
// holes clockwise. The draws come from the caller's generator.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_TESTS_SUPPORT_RANDOMSIMPLEREGIONS_H
#define VRD_TESTS_SUPPORT_RANDOMSIMPLEREGIONS_H

#include "util/Vector.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace vrdtest {

using SimpleRing = std::vector<util::Vector2<double>>;

struct SimpleRegion {
  SimpleRing outer;
  std::vector<SimpleRing> holes;
};

enum class RegionFamily { Convex, StarShaped, WithHoles, NearCollinearRuns, RepeatedPoints };

constexpr RegionFamily kRegionFamilies[] = {RegionFamily::Convex, RegionFamily::StarShaped, RegionFamily::WithHoles,
                                            RegionFamily::NearCollinearRuns, RegionFamily::RepeatedPoints};

inline const char* familyName(RegionFamily family) {
  switch (family) {
  case RegionFamily::Convex: return "convex";
  case RegionFamily::StarShaped: return "star-shaped";
  case RegionFamily::WithHoles: return "with holes";
  case RegionFamily::NearCollinearRuns: return "near-collinear runs";
  default: return "repeated points";
  }
}

namespace detail {

constexpr double kTwoPi = 6.283185307179586;

/// \p n points at sorted angles on the ellipse with half-axes \p a, \p b.
inline SimpleRing convexRing(std::mt19937& random, const util::Vector2<double>& centre, double a, double b, int n) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<double> angles;
  for (int i = 0; i < n; ++i)
    angles.push_back(kTwoPi * unit(random));
  std::sort(angles.begin(), angles.end());
  angles.erase(std::unique(angles.begin(), angles.end()), angles.end());
  SimpleRing ring;
  for (double t : angles)
    ring.push_back({centre.x + a * std::cos(t), centre.y + b * std::sin(t)});
  return ring;
}

/// \p n points at jittered, increasing angles with radii in [rmin, rmax]:
/// every ray from the centre meets the ring once, so it is simple.
inline SimpleRing starRing(std::mt19937& random, const util::Vector2<double>& centre, double rmin, double rmax, int n) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  SimpleRing ring;
  for (int i = 0; i < n; ++i) {
    const double t = kTwoPi * (i + 0.1 + 0.8 * unit(random)) / n;
    const double r = rmin + (rmax - rmin) * unit(random);
    ring.push_back({centre.x + r * std::cos(t), centre.y + r * std::sin(t)});
  }
  return ring;
}

/// Points inserted along some edges, each off the edge's line by a share of
/// its length between 1e-12 and 1e-5 to either side, or on it as rounded.
inline SimpleRing withNearCollinearRuns(std::mt19937& random, const SimpleRing& ring) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const size_t n = ring.size();
  const size_t forced = std::uniform_int_distribution<size_t>(0, n - 1)(random);
  SimpleRing out;
  for (size_t i = 0; i < n; ++i) {
    const util::Vector2<double>& p = ring[i];
    const util::Vector2<double>& q = ring[(i + 1) % n];
    out.push_back(p);
    if (i != forced && unit(random) > 0.3)
      continue;
    const int count = std::uniform_int_distribution<int>(1, 4)(random);
    std::vector<double> ts;
    for (int k = 0; k < count; ++k)
      ts.push_back(0.1 + 0.8 * unit(random));
    std::sort(ts.begin(), ts.end());
    const util::Vector2<double> d = q - p;
    for (double t : ts) {
      const double share = unit(random) < 0.2 ? 0.0 : std::pow(10.0, -12.0 + 7.0 * unit(random));
      const double offset = (unit(random) < 0.5 ? -1.0 : 1.0) * share;
      out.push_back({p.x + t * d.x - offset * d.y, p.y + t * d.y + offset * d.x});
    }
  }
  return out;
}

/// Some points repeated once or twice in place, and at times the first
/// point repeated at the end (an explicitly closed ring).
inline SimpleRing withRepeatedPoints(std::mt19937& random, const SimpleRing& ring) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const size_t forced = std::uniform_int_distribution<size_t>(0, ring.size() - 1)(random);
  SimpleRing out;
  for (size_t i = 0; i < ring.size(); ++i) {
    out.push_back(ring[i]);
    if (i == forced || unit(random) < 0.15)
      out.push_back(ring[i]);
    if (unit(random) < 0.03)
      out.push_back(ring[i]);
  }
  if (unit(random) < 0.3)
    out.push_back(ring.front());
  return out;
}

} // namespace detail

/// One region of \p family.
inline SimpleRegion randomSimpleRegion(std::mt19937& random, RegionFamily family) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const util::Vector2<double> centre(200 * unit(random) - 100, 200 * unit(random) - 100);
  const double radius = 3 + 37 * unit(random);
  auto count = [&random](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  SimpleRegion region;
  switch (family) {
  case RegionFamily::Convex:
    region.outer = detail::convexRing(random, centre, radius, radius * (0.2 + 0.8 * unit(random)), count(4, 40));
    break;
  case RegionFamily::StarShaped:
    region.outer = detail::starRing(random, centre, 0.3 * radius, radius, count(8, 40));
    break;
  case RegionFamily::WithHoles: {
    // Radii of at least 0.7 and at least 12 points keep the outer ring
    // beyond 0.56 of the radius; holes reach at most 0.47 from the centre.
    region.outer = detail::starRing(random, centre, 0.7 * radius, radius, count(12, 40));
    const int wanted = count(1, 3);
    std::vector<util::Vector2<double>> placed;
    for (int attempt = 0; attempt < 30 && static_cast<int>(placed.size()) < wanted; ++attempt) {
      const double r = 0.35 * radius * unit(random), t = detail::kTwoPi * unit(random);
      const util::Vector2<double> c(centre.x + r * std::cos(t), centre.y + r * std::sin(t));
      if (std::any_of(placed.begin(), placed.end(),
                      [&](const util::Vector2<double>& o) { return std::hypot(o.x - c.x, o.y - c.y) < 0.26 * radius; }))
        continue;
      placed.push_back(c);
      SimpleRing hole = unit(random) < 0.5 ? detail::convexRing(random, c, 0.12 * radius, 0.06 * radius, count(3, 10))
                                           : detail::starRing(random, c, 0.05 * radius, 0.12 * radius, count(5, 12));
      std::reverse(hole.begin(), hole.end());
      region.holes.push_back(hole);
    }
    break;
  }
  case RegionFamily::NearCollinearRuns: {
    const SimpleRing base = unit(random) < 0.5 ? detail::starRing(random, centre, 0.5 * radius, radius, count(5, 24))
                                               : detail::convexRing(random, centre, radius, 0.5 * radius, count(4, 16));
    region.outer = detail::withNearCollinearRuns(random, base);
    break;
  }
  default:
    region.outer =
        detail::withRepeatedPoints(random, detail::starRing(random, centre, 0.4 * radius, radius, count(6, 30)));
    break;
  }
  return region;
}

/// " x y x y ..." at full precision.
inline std::string simpleRingWords(const SimpleRing& ring) {
  std::ostringstream s;
  s.precision(17);
  for (const util::Vector2<double>& p : ring)
    s << ' ' << p.x << ' ' << p.y;
  return s.str();
}

/// The rings as one line of words, outer ring first, rings apart by " |".
inline std::string simpleRegionWords(const SimpleRegion& region) {
  std::string text = simpleRingWords(region.outer);
  for (const SimpleRing& hole : region.holes)
    text += " |" + simpleRingWords(hole);
  return text;
}

} // namespace vrdtest

#endif // VRD_TESTS_SUPPORT_RANDOMSIMPLEREGIONS_H
