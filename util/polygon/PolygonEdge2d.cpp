//===- util/polygon/PolygonEdge2d.cpp - Boundary edges --------------------===//
#include "util/polygon/PolygonEdge2d.h"

#include "util/polygon/PolygonTolerances.h"

#include <algorithm>
#include <cmath>

namespace util {

PolygonEdge2d::PolygonEdge2d(const Vector2<double>& p, const Vector2<double>& q)
    : xmin(std::min(p.x, q.x)), ymin(std::min(p.y, q.y)), xmax(std::max(p.x, q.x)), ymax(std::max(p.y, q.y)), first(&p),
      second(&q) {
  const double dx = q.x - p.x;
  const double dy = q.y - p.y;
  slope = std::abs(dx) < kPolygonZeroLength ? 0.0 : dy / dx;
  intercept = p.y - slope * p.x;
  // Bits are 1 bottom, 2 right, 4 top, 8 left. An edge rising to the right has the interior above
  // and to its left, so the rectangle's bottom right corner meets it: 1 + 2 = 3.
  if (std::abs(slope) < kPolygonZeroLength)
    corner = 0;
  else if (dx > 0)
    corner = dy > 0 ? 3 : (dy < 0 ? 9 : 0);
  else if (dx < 0)
    corner = dy > 0 ? 6 : (dy < 0 ? 12 : 0);
}

bool PolygonEdge2d::clipRange(double box[4], int axis) const {
  double a, b;
  if (axis == 1) {
    a = slope * box[0] + intercept;
    b = slope * box[2] + intercept;
  } else {
    // Divides by the slope, so axis 0 needs an edge whose corner is not 0.
    a = (box[1] - intercept) / slope;
    b = (box[3] - intercept) / slope;
  }
  // A falling line reverses the ends: slope -1 and intercept 10 over x from 2 to 4 give 8, then 6.
  if (b < a)
    std::swap(a, b);
  double& lower = box[axis];
  double& upper = box[axis + 2];
  lower = std::max(lower, a);
  upper = std::min(upper, b);
  return lower <= upper;
}

} // namespace util
