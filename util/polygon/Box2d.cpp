//===- util/polygon/Box2d.cpp - Axis-parallel boxes that clip segments -----===//
#include "util/polygon/Box2d.h"

#include <algorithm>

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
  const double dx = q.x - p.x;
  if (!opposite || dx == 0.0)
    return false;
  const double slope = (q.y - p.y) / dx;
  const double atLeft = p.y + slope * (mMinX - p.x);
  const double atRight = p.y + slope * (mMaxX - p.x);
  const double low = std::min(atLeft, atRight);
  const double high = std::max(atLeft, atRight);
  return low > mMaxY + kCornerSlack || high < mMinY - kCornerSlack;
}

} // namespace util
