//===- util/math/UnitVectorAngle2d.cpp - Angle between two unit vectors --===//
#include "util/math/UnitVectorAngle2d.h"

#include <cmath>

namespace util {

// Takes the arcsine of half the shorter chord, so for unit input its argument stays below about
// 0.708, clear of the steep end near 1.
double unitVectorAngle2d(const Vector2<double>& a, const Vector2<double>& b) {
  constexpr double kPi = 3.141592653589793;
  if (a.x * b.x + a.y * b.y < 0.0) {
    const double sx = -a.x - b.x;
    const double sy = -a.y - b.y;
    // Exactly opposite vectors sum to zero and give kPi itself.
    return kPi - 2.0 * std::asin(std::sqrt(sx * sx + sy * sy) / 2.0);
  }
  const double dx = a.x - b.x;
  const double dy = a.y - b.y;
  return 2.0 * std::asin(std::sqrt(dx * dx + dy * dy) / 2.0);
}

} // namespace util
