//===- util/polygon/AxisRectangle2d.cpp - Candidate rectangles ------------===//
#include "util/polygon/AxisRectangle2d.h"

#include "util/polygon/Polygon2d.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace util {

// Builds candidate rectangles from two corners, ranks them by area and tests them against polygon
// edges. Points are reduced to side masks by outcode; isClearOfRing computes one mask per ring
// point and hands neighbouring pairs to segmentStaysOutside, which decides from the masks where it
// can and computes crossings only for the remaining cases.
AxisRectangle2d::AxisRectangle2d(const Vector2<double>& a, const Vector2<double>& b)
    : xmin(std::min(a.x, b.x)), ymin(std::min(a.y, b.y)), xmax(std::max(a.x, b.x)), ymax(std::max(a.y, b.y)) {
  area = (xmax - xmin) * (ymax - ymin);
  const double cx = (xmin + xmax) / 2.0;
  const double cy = (ymin + ymax) / 2.0;
  centreDistanceSq = cx * cx + cy * cy;
}

// The tolerance reaches inwards and each side is tested alone, so a very thin rectangle can set
// opposite bits. A NaN coordinate sets none and so counts as between the sides.
uint8_t AxisRectangle2d::outcode(const Vector2<double>& point, double tolerance) const {
  uint8_t code = 0;
  if (point.y <= ymin + tolerance)
    code |= 1;
  if (point.x >= xmax - tolerance)
    code |= 2;
  if (point.y >= ymax - tolerance)
    code |= 4;
  if (point.x <= xmin + tolerance)
    code |= 8;
  return code;
}

bool AxisRectangle2d::hasSides(const Vector2<double>& point, uint8_t mask) const {
  return (outcode(point, kContactTolerance) & mask) == mask;
}

bool AxisRectangle2d::bothHaveSides(const Vector2<double>& p, uint8_t maskP, const Vector2<double>& q,
                                    uint8_t maskQ) const {
  return hasSides(p, maskP) && hasSides(q, maskQ);
}

bool AxisRectangle2d::allHaveSides(const Vector2<double>& p, uint8_t maskP, const Vector2<double>& q, uint8_t maskQ,
                                   const Vector2<double>& r, uint8_t maskR) const {
  return hasSides(p, maskP) && hasSides(q, maskQ) && hasSides(r, maskR);
}

bool AxisRectangle2d::isBetterThan(const AxisRectangle2d& other) const {
  if (!isValid())
    return false;
  if (!other.isValid())
    return true;
  const double a = area;
  const double b = other.area;
  // For areas 200 and 200.008 the tolerance is about 0.01, so they tie and the centre decides.
  const double tolerance = std::max(0.005, 5e-5 * std::max(a, b));
  if (std::abs(a - b) > tolerance)
    return a > b;
  if (std::abs(centreDistanceSq - other.centreDistanceSq) > 1e-10)
    return centreDistanceSq < other.centreDistanceSq;
  return false;
}

bool AxisRectangle2d::segmentStaysOutside(const Vector2<double>& p, const Vector2<double>& q, uint8_t codeP,
                                          uint8_t codeQ) const {
  const double tol = kContactTolerance;
  const uint8_t a = codeP;
  const uint8_t b = codeQ;
  // Neither helper divides by zero: pairs sharing a side have returned by the time one is called,
  // and it is used for a side that one end has and the other lacks.
  auto xAt = [&](double h) { return (h - p.y) * (q.x - p.x) / (q.y - p.y) + p.x; };
  auto yAt = [&](double w) { return (w - p.x) * (q.y - p.y) / (q.x - p.x) + p.y; };
  if (a == 0 || b == 0)
    return false;
  if ((a & b) != 0)
    return true;
  const bool topLeftBottomRight = (a == 12 && b == 3) || (a == 3 && b == 12);
  const bool bottomLeftTopRight = (a == 9 && b == 6) || (a == 6 && b == 9);
  if (topLeftBottomRight || bottomLeftTopRight) {
    // The segment passes the corner that neither endpoint is beyond; it
    // stays outside only when both crossings lie beyond that same corner.
    const double xt = xAt(ymax);
    const int m = (xt + tol >= xmax ? 2 : 0) | (xmin >= xt - tol ? 8 : 0);
    if (m == 0)
      return false;
    const double yl = yAt(topLeftBottomRight ? xmin : xmax);
    const int o = (ymin >= yl - tol ? 1 : 0) | (yl + tol >= ymax ? 4 : 0);
    if (o == 0)
      return false;
    // For the square 0 to 10 and the segment (-1, 22) to (22, -1), the top is crossed at x = 11
    // (bit 2) and the left at y = 21 (bit 4). That gives 6, the top right corner, so it stays
    // outside.
    return (m | o) != (topLeftBottomRight ? 12 : 6);
  }
  // Single opposite sides, 1 with 4 or 2 with 8: the segment runs right across.
  if (a == 4 * b || b == 4 * a)
    return false;
  if (a == 4 || b == 4) {
    // One end is beyond the top only, so the segment must pass the top line left or right of the
    // rectangle. From (5, 12) to (12, 5) it crosses the square 0 to 10 at x = 7 and cuts it.
    const double x = xAt(ymax);
    return x + tol >= xmax || xmin >= x - tol;
  }
  if (a == 1 || b == 1) {
    const double x = xAt(ymin);
    return x + tol >= xmax || xmin >= x - tol;
  }
  if (a == 2 || b == 2) {
    const double y = yAt(xmax);
    return y + tol >= ymax || ymin >= y - tol;
  }
  if (a == 8 || b == 8) {
    const double y = yAt(xmin);
    return y + tol >= ymax || ymin >= y - tol;
  }
  // Only codes 5 and 10 get here, which takes a rectangle at most twice the tolerance in width and
  // height.
  return true;
}

bool AxisRectangle2d::isClearOfRing(const Polygon2d& ring) const {
  const std::vector<Vector2<double>>& points = ring.mPoints;
  const size_t n = points.size();
  if (n == 0)
    return true;
  std::vector<uint8_t> codes(n);
  for (size_t i = 0; i < n; ++i)
    codes[i] = outcode(points[i], kContactTolerance);
  for (size_t i = 0; i < n; ++i) {
    // The last point pairs with the first to close the ring. Only edges are tested, so a rectangle
    // wholly inside the ring and one wholly outside are both clear.
    const size_t next = (i + 1) % n;
    if (!segmentStaysOutside(points[i], points[next], codes[i], codes[next]))
      return false;
  }
  return true;
}

void AxisRectangle2d::corners(std::vector<Vector2<double>>& out) const {
  out.clear();
  out.reserve(4);
  if (area >= 0)
    out = {{xmin, ymin}, {xmax, ymin}, {xmax, ymax}, {xmin, ymax}};
  else
    out.assign(4, Vector2<double>(0.0, 0.0));
}

} // namespace util
