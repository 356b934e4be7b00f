//===- util/polygon/Box2d.cpp - Axis-parallel boxes that clip segments -----===//
#include "util/polygon/Box2d.h"

#include <algorithm>
#include <utility>

namespace util {

uint32_t Box2d::outcode(const Vector2<double>& p, double tolerance) const {
  uint32_t code = 0;
  if (p.y <= mMinY + tolerance)
    code |= kBottom;
  if (p.x >= mMaxX - tolerance)
    code |= kRight;
  if (p.y >= mMaxY - tolerance)
    code |= kTop;
  if (p.x <= mMinX + tolerance)
    code |= kLeft;
  return code;
}

bool Box2d::meetsWithSlack(const Vector2<double>& p, const Vector2<double>& q) const {
  // Liang-Barsky: the part of the segment inside each slab, intersected.
  double t0 = 0.0, t1 = 1.0;
  const double start[2] = {p.x, p.y};
  const double delta[2] = {q.x - p.x, q.y - p.y};
  const double low[2] = {mMinX - kCornerSlack, mMinY - kCornerSlack};
  const double high[2] = {mMaxX + kCornerSlack, mMaxY + kCornerSlack};
  for (int a = 0; a < 2; ++a) {
    if (delta[a] == 0.0) {
      if (start[a] < low[a] || start[a] > high[a])
        return false;
      continue;
    }
    double ta = (low[a] - start[a]) / delta[a];
    double tb = (high[a] - start[a]) / delta[a];
    if (ta > tb)
      std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
  }
  return t0 <= t1;
}

bool Box2d::rejectsSegment(const Vector2<double>& p, const Vector2<double>& q, uint32_t codeP, uint32_t codeQ) const {
  if (codeP == 0 || codeQ == 0)
    return false;
  if ((codeP & codeQ) != 0)
    return true;
  // Only ends in diagonally opposite corner regions can pass the box while
  // sharing no side; the segment then spans the box's whole width, so it
  // misses exactly when its line stays above or below the box there.
  const uint32_t lowerLeft = kBottom | kLeft, upperRight = kTop | kRight;
  const uint32_t lowerRight = kBottom | kRight, upperLeft = kTop | kLeft;
  const bool opposite = ((codeP & lowerLeft) == lowerLeft && (codeQ & upperRight) == upperRight) ||
                        ((codeP & upperRight) == upperRight && (codeQ & lowerLeft) == lowerLeft) ||
                        ((codeP & lowerRight) == lowerRight && (codeQ & upperLeft) == upperLeft) ||
                        ((codeP & upperLeft) == upperLeft && (codeQ & lowerRight) == lowerRight);
  if (!opposite)
    return !meetsWithSlack(p, q);
  const double dx = q.x - p.x;
  if (dx == 0.0)
    return false;
  const double slope = (q.y - p.y) / dx;
  const double atLeft = p.y + slope * (mMinX - p.x);
  const double atRight = p.y + slope * (mMaxX - p.x);
  const double low = std::min(atLeft, atRight);
  const double high = std::max(atLeft, atRight);
  return low > mMaxY + kCornerSlack || high < mMinY - kCornerSlack;
}

} // namespace util
