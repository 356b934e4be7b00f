//===- util/polygon/Box2d.h - Axis-parallel boxes that clip segments -------===//
//
// The cell boxes of the uv insertion: which cells a face edge may cross.
// Sides are named by the bits of an outcode: 1 bottom, 2 right, 4 top,
// 8 left; a point near a side (within the caller's tolerance) counts as
// beyond it, so an edge running along a cell border crosses neither cell.
//
//===----------------------------------------------------------------------===//
#ifndef UTIL_POLYGON_BOX2D_H
#define UTIL_POLYGON_BOX2D_H

#include "util/Vector.h"

#include <cstdint>

namespace util {

struct Box2d {
  enum Side : uint32_t { kBottom = 1, kRight = 2, kTop = 4, kLeft = 8 };
  /// Where the line of a segment between opposite corner regions may pass
  /// a corner and still count as meeting the box.
  static constexpr double kCornerSlack = 8e-4;

  double mMinX = 0.0;
  double mMinY = 0.0;
  double mMaxX = 0.0;
  double mMaxY = 0.0;

  /// The sides \p p lies at or beyond, each within \p tolerance (inclusive);
  /// 0 for a point strictly inside.
  uint32_t outcode(const Vector2<double>& p, double tolerance) const;
  /// True when the segment from \p p to \p q (outcodes \p codeP, \p codeQ)
  /// surely misses the box: both ends beyond one side; ends beyond
  /// opposite corners with the segment's line passing outside the corner
  /// between them; other ends outside whose segment misses the box grown
  /// by the corner slack. False for an end inside and whenever in doubt.
  bool rejectsSegment(const Vector2<double>& p, const Vector2<double>& q, uint32_t codeP, uint32_t codeQ) const;
  /// Whether the segment meets the box grown by kCornerSlack on every side.
  bool meetsWithSlack(const Vector2<double>& p, const Vector2<double>& q) const;
};

} // namespace util

#endif // UTIL_POLYGON_BOX2D_H
