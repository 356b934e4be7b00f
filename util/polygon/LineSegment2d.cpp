//===- util/polygon/LineSegment2d.cpp - Edges of the chain search ---------===//
#include "util/polygon/LineSegment2d.h"

#include "util/polygon/PolygonTolerances.h"

#include <cmath>

namespace util {

LineSegment2d::LineSegment2d(const Vector2<double>& p, const Vector2<double>& q) : x0(p.x), y0(p.y), x1(q.x), y1(q.y) {
  const double dx = x1 - x0;
  const double dy = y1 - y0;
  if (dx >= 0.0 && dx < kPolygonZeroLength)
    slope = dy >= 0.0 ? kSteepSlope : -kSteepSlope;
  else if (dx < 0.0 && dx > -kPolygonZeroLength)
    slope = dy >= 0.0 ? -kSteepSlope : kSteepSlope;
  else
    slope = dy / dx;
  intercept = y0 - slope * x0;
  length = std::sqrt(dx * dx + dy * dy);
}

Vector2<double> LineSegment2d::intersectWithSlope(const Vector2<double>& point, double otherSlope) const {
  const double c = point.y - otherSlope * point.x;
  const double x = (intercept - c) / (otherSlope - slope);
  const Vector2<double> crossing{x, slope * x + intercept};
  // Plain square roots: a NaN crossing gives NaN distances and is kept,
  // where hypot would call it infinitely far and pick an endpoint.
  const double toStart = std::sqrt((crossing.x - x0) * (crossing.x - x0) + (crossing.y - y0) * (crossing.y - y0));
  const double toEnd = std::sqrt((crossing.x - x1) * (crossing.x - x1) + (crossing.y - y1) * (crossing.y - y1));
  if (toStart > length || toEnd > length)
    return toStart < toEnd ? Vector2<double>{x0, y0} : Vector2<double>{x1, y1};
  return crossing;
}

} // namespace util
