//===- util/polygon/AxisRectangle2d.h - Candidate rectangles of a search --===//
//
// The axis-parallel rectangle that the inner-rectangle searches build and
// compare. Sides are named by bits of a mask: 1 bottom, 2 right, 4 top,
// 8 left, the order in which a counter-clockwise walk meets them; a corner
// is the union of its two sides (3, 6, 12, 9).
//
//===----------------------------------------------------------------------===//
#ifndef UTIL_POLYGON_AXISRECTANGLE2D_H
#define UTIL_POLYGON_AXISRECTANGLE2D_H

#include "util/Vector.h"

#include <cstdint>
#include <vector>

namespace util {

class Polygon2d;

struct AxisRectangle2d {
  /// Endpoints this close to a side count as beyond it.
  static constexpr double kContactTolerance = 8e-4;

  /// The empty rectangle every search starts from: a negative area means
  /// nothing was found.
  double xmin = 1.0;
  double ymin = 1.0;
  double xmax = -1.0;
  double ymax = -1.0;
  double area = -1.0;
  double centreDistanceSq = 1.7976931348623157e308;

  AxisRectangle2d() = default;
  /// The rectangle spanned by two opposite corners, in any order.
  AxisRectangle2d(const Vector2<double>& a, const Vector2<double>& b);

  /// Written so that NaN bounds make a rectangle invalid.
  bool isValid() const { return xmax >= xmin && ymax >= ymin; }

  /// The sides \p point lies on or beyond, each within \p tolerance.
  uint8_t outcode(const Vector2<double>& point, double tolerance) const;
  bool hasSides(const Vector2<double>& point, uint8_t mask) const;
  bool bothHaveSides(const Vector2<double>& p, uint8_t maskP, const Vector2<double>& q, uint8_t maskQ) const;
  bool allHaveSides(const Vector2<double>& p, uint8_t maskP, const Vector2<double>& q, uint8_t maskQ,
                    const Vector2<double>& r, uint8_t maskR) const;

  /// Larger area wins; areas within max(0.005, 5e-5 x the larger) are
  /// decided by the centre nearer the origin. A full tie is not better, so
  /// a later equal candidate replaces an earlier one.
  bool isBetterThan(const AxisRectangle2d& other) const;

  /// Whether the segment p-q, with the endpoints' outcodes at the contact
  /// tolerance, stays out of the interior. A segment passing a corner
  /// within the tolerance on both sides counts as cutting it.
  bool segmentStaysOutside(const Vector2<double>& p, const Vector2<double>& q, uint8_t codeP, uint8_t codeQ) const;

  /// Whether no edge of the closed \p ring enters the interior; an empty
  /// ring is clear.
  bool isClearOfRing(const Polygon2d& ring) const;

  /// Replaces \p out by the four corners from the lower left,
  /// counter-clockwise; four origins when the area is negative (or NaN).
  void corners(std::vector<Vector2<double>>& out) const;
};

} // namespace util

#endif // UTIL_POLYGON_AXISRECTANGLE2D_H
