//===- util/polygon/PolygonVertex2d.cpp - Boundary vertices ---------------===//
#include "util/polygon/PolygonVertex2d.h"

#include "util/polygon/Polygon2d.h"

namespace util {

namespace {

// The edge turned a quarter left, which points into the interior of a counter-clockwise ring.
Vector2<double> unitLeftNormal(const Vector2<double>& from, const Vector2<double>& to) {
  Vector2<double> normal{-(to.y - from.y), to.x - from.x};
  double length = 0.0;
  normalizeSafe2d(normal, length);
  return normal;
}

} // namespace

PolygonVertex2d::PolygonVertex2d(const Vector2<double>& a, const Vector2<double>& b, const Vector2<double>& c)
    : point(&b) {
  uint8_t mask = 0;
  if (b.x >= a.x && b.x >= c.x)
    mask |= 8;
  if (b.x <= a.x && b.x <= c.x)
    mask |= 2;
  if (b.y >= a.y && b.y >= c.y)
    mask |= 1;
  if (b.y <= a.y && b.y <= c.y)
    mask |= 4;
  if (mask != 0) {
    // Keep only the extremes whose side faces the interior.
    const Vector2<double> u = unitLeftNormal(a, b);
    const Vector2<double> w = unitLeftNormal(b, c);
    // With a (0, 0), b (2, 1), c (0, 2) both normals have x < 0, so bit 8 is cleared: the interior
    // lies left of this convex tip, which cannot bound a rectangle's left side.
    const double sx = u.x + w.x;
    const double sy = u.y + w.y;
    if (sx < 0)
      mask &= ~8;
    if (sx > 0)
      mask &= ~2;
    if (sy < 0)
      mask &= ~1;
    if (sy > 0)
      mask &= ~4;
  }
  const double dx = c.x - b.x;
  const double dy = c.y - b.y;
  // Set after the filter, which therefore cannot clear it: an upward edge has the interior on its
  // left and bounds the rectangle's right side, bit 2.
  if (dx == 0 && dy != 0)
    mask |= dy > 0 ? 2 : 8;
  else if (dy == 0 && dx != 0)
    mask |= dx > 0 ? 1 : 4;
  sides = mask;
}

} // namespace util
