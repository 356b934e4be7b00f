//===- tests/util/polygon/ExtremeVertexCorpus.h - Random convex polygons --===//
#ifndef VRD_TESTS_UTIL_POLYGON_EXTREMEVERTEXCORPUS_H
#define VRD_TESTS_UTIL_POLYGON_EXTREMEVERTEXCORPUS_H

#include "util/polygon/Polygon2d.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace vrdtest {

/// \p count convex counter-clockwise polygons of 20 to 60 vertices at
/// sorted random angles on ellipses of random size and place.
inline std::vector<std::vector<util::Vector2<double>>> extremeVertexCorpus(int count) {
  std::mt19937 random(4711);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<std::vector<util::Vector2<double>>> corpus;
  for (int k = 0; k < count; ++k) {
    const int n = 20 + static_cast<int>(unit(random) * 41.0);
    std::vector<double> angles;
    for (int i = 0; i < n; ++i)
      angles.push_back(unit(random) * 6.283185307179586);
    std::sort(angles.begin(), angles.end());
    const double a = 1.0 + 20.0 * unit(random), b = 1.0 + 20.0 * unit(random);
    const double cx = 100.0 * unit(random) - 50.0, cy = 100.0 * unit(random) - 50.0;
    std::vector<util::Vector2<double>> ring;
    for (double t : angles)
      ring.push_back({cx + a * std::cos(t), cy + b * std::sin(t)});
    corpus.push_back(ring);
  }
  return corpus;
}

/// The bit patterns of a result's coordinates, for exact comparisons.
inline std::vector<uint64_t> boxBits(const util::Polygon2d& box) {
  std::vector<uint64_t> bits;
  for (const util::Vector2<double>& p : box.mPoints)
    for (double v : {p.x, p.y}) {
      uint64_t b = 0;
      std::memcpy(&b, &v, sizeof b);
      bits.push_back(b);
    }
  return bits;
}

} // namespace vrdtest

#endif // VRD_TESTS_UTIL_POLYGON_EXTREMEVERTEXCORPUS_H
