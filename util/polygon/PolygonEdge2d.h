//===- util/polygon/PolygonEdge2d.h - Boundary edges of a rectangle search -===//
#ifndef UTIL_POLYGON_POLYGONEDGE2D_H
#define UTIL_POLYGON_POLYGONEDGE2D_H

#include "util/Vector.h"

#include <cstdint>

namespace util {

/// One boundary edge from point p to the next point q of a ring, with its
/// line y = slope x + intercept and the rectangle corner that faces it.
/// The points stay owned by the ring.
struct PolygonEdge2d {
  double slope = 0.0;
  double intercept = 0.0;
  double xmin = 0.0;
  double ymin = 0.0;
  double xmax = 0.0;
  double ymax = 0.0;
  const Vector2<double>* first = nullptr;
  const Vector2<double>* second = nullptr;
  /// The side mask of the inner rectangle's corner that can rest against
  /// the edge of a counter-clockwise ring; 0 for axis-parallel edges.
  uint8_t corner = 0;

  PolygonEdge2d() = default;
  PolygonEdge2d(const Vector2<double>& p, const Vector2<double>& q);

  /// Narrows \p box (xmin, ymin, xmax, ymax) on \p axis (0 x, 1 y) to the
  /// values the edge's line takes over the box's range on the other axis;
  /// answers whether the range is still not empty.
  bool clipRange(double box[4], int axis) const;
};

} // namespace util

#endif // UTIL_POLYGON_POLYGONEDGE2D_H
