//===- util/polygon/LineSegment2d.h - Edges of the chain search -----------===//
#ifndef UTIL_POLYGON_LINESEGMENT2D_H
#define UTIL_POLYGON_LINESEGMENT2D_H

#include "util/Vector.h"

namespace util {

/// One boundary edge with its line y = slope x + intercept. A nearly
/// vertical edge gets the largest float as its slope, signed so that the
/// line still climbs in the edge's direction.
struct LineSegment2d {
  static constexpr double kSteepSlope = 3.4028234663852886e38;

  double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
  double slope = 0.0;
  double intercept = 0.0;
  double length = 0.0;

  LineSegment2d() = default;
  LineSegment2d(const Vector2<double>& p, const Vector2<double>& q);

  /// Where the line meets the line through \p point with \p otherSlope;
  /// when that lies farther than the length from an endpoint, the nearer
  /// endpoint. A non-finite crossing is returned as it is.
  Vector2<double> intersectWithSlope(const Vector2<double>& point, double otherSlope) const;
};

} // namespace util

#endif // UTIL_POLYGON_LINESEGMENT2D_H
