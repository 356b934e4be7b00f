//===- tests/core/shapeops/StarRing.h - Random star-shaped rings ----------===//
//
// Star-shaped rings are simple whatever their radii, and most of them have
// reflex corners: random concave polygons without a polygon generator.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_TESTS_CORE_SHAPEOPS_STARRING_H
#define VRD_TESTS_CORE_SHAPEOPS_STARRING_H

#include <cmath>
#include <random>
#include <utility>
#include <vector>

namespace vrdtest {

/// 5 to 12 corners around (cx, cz) at even angles, their distances in
/// [rMin, rMax] times r; counter-clockwise in (x, z) unless \p clockwise.
inline std::vector<std::pair<double, double>> starRing(std::mt19937& random, double cx, double cz, double r,
                                                       double rMin, double rMax, bool clockwise) {
  std::uniform_int_distribution<int> count(5, 12);
  std::uniform_real_distribution<double> radius(rMin, rMax);
  const int n = count(random);
  std::vector<std::pair<double, double>> ring;
  for (int i = 0; i < n; ++i) {
    const double angle = 2 * M_PI * (clockwise ? n - i : i) / n;
    const double k = r * radius(random);
    ring.push_back({cx + k * std::sin(angle), cz + k * std::cos(angle)});
  }
  return ring;
}

/// The same ring as points of type \p Point (built from x and z).
template <typename Point>
std::vector<Point> starRingOf(std::mt19937& random, double cx, double cz, double r, double rMin, double rMax,
                              bool clockwise) {
  std::vector<Point> ring;
  for (const auto& [x, z] : starRing(random, cx, cz, r, rMin, rMax, clockwise))
    ring.push_back({x, z});
  return ring;
}

} // namespace vrdtest

#endif // VRD_TESTS_CORE_SHAPEOPS_STARRING_H
