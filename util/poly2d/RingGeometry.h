//===- util/poly2d/RingGeometry.h - Exact side and box tests of edges ----===//
#ifndef UTIL_POLY2D_RINGGEOMETRY_H
#define UTIL_POLY2D_RINGGEOMETRY_H

#include "util/Vector.h"
#include "util/predicates/Orientation.h"

#include <algorithm>

namespace util {
namespace poly2d {

/// Sign (-1, 0, +1) of the cross product of (q - second) and (first - second),
/// exact: the rounded product misjudges nearly collinear points.
inline int side(const Vector2<double>& q, const Vector2<double>& first, const Vector2<double>& second) {
  return orientationSign(q, first, second);
}

/// Whether the closed bounding boxes of the edges a1-a2 and b1-b2 overlap.
inline bool boxesOverlap(const Vector2<double>& a1, const Vector2<double>& a2, const Vector2<double>& b1,
                         const Vector2<double>& b2) {
  return std::max(a1.x, a2.x) >= std::min(b1.x, b2.x) && std::max(b1.x, b2.x) >= std::min(a1.x, a2.x) &&
         std::max(a1.y, a2.y) >= std::min(b1.y, b2.y) && std::max(b1.y, b2.y) >= std::min(a1.y, a2.y);
}

} // namespace poly2d
} // namespace util

#endif // UTIL_POLY2D_RINGGEOMETRY_H
