//===- util/polygon/PolygonVertex2d.h - Boundary vertices of a search -----===//
#ifndef UTIL_POLYGON_POLYGONVERTEX2D_H
#define UTIL_POLYGON_POLYGONVERTEX2D_H

#include "util/Vector.h"

#include <cstdint>

namespace util {

/// One boundary vertex b between its ring neighbours a and c, with the
/// sides of an inner rectangle it can bound. The point stays owned by the
/// ring.
struct PolygonVertex2d {
  const Vector2<double>* point = nullptr;
  /// Local extremes that point into the interior, plus the side along an
  /// axis-parallel outgoing edge.
  uint8_t sides = 0;

  PolygonVertex2d() = default;
  PolygonVertex2d(const Vector2<double>& a, const Vector2<double>& b, const Vector2<double>& c);
};

} // namespace util

#endif // UTIL_POLYGON_POLYGONVERTEX2D_H
