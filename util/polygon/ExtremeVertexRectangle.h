//===- util/polygon/ExtremeVertexRectangle.h - Chain-based inner rectangle ===//
//
// The older inner-rectangle search on a simple polygon without holes. It
// works best in general position (no shared x or y coordinates, no
// parallel edges), so its conditioned mode first brings the polygon there
// by a tiny rotation and jitter and reports the rotation to undo.
//
//===----------------------------------------------------------------------===//
#ifndef UTIL_POLYGON_EXTREMEVERTEXRECTANGLE_H
#define UTIL_POLYGON_EXTREMEVERTEXRECTANGLE_H

#include "util/polygon/Polygon2d.h"

namespace util {

class ExtremeVertexRectangle {
public:
  /// Works on \p polygon, which the caller owns; the conditioned mode
  /// changes it in place.
  explicit ExtremeVertexRectangle(Polygon2d& polygon) : mPolygon(polygon) {}

  /// Fills \p result with four corners of a box inside, four points at the
  /// origin when none was found, or a copy of an axis-parallel rectilinear
  /// polygon itself. The conditioned mode first brings the polygon into
  /// general position and turns the box back.
  void find(Polygon2d& result, bool conditioned);

  /// Brings the polygon into general position; \p angle (passed in as 0)
  /// receives the rotation in degrees that the adopted polygon carries.
  /// After 10 failed passes the polygon is unchanged, the angle 0 and the
  /// answer false.
  bool condition(double& angle);

private:
  Polygon2d& mPolygon;
};

/// The box inside the four corners (in the roles bottom-left, bottom-right,
/// top-right, top-left) replaces \p best when its doubled signed area
/// exceeds \p bestArea and, with \p within given, it lies inside that
/// polygon (boxLiesInside); an equal box keeps the earlier one.
void keepLargerInnerBox(double& bestArea, Polygon2d& best, const Vector2<double>& bl, const Vector2<double>& br,
                        const Vector2<double>& tr, const Vector2<double>& tl, const Polygon2d* within = nullptr);

/// Whether the axis-parallel box from \p low to \p high lies inside the
/// simple polygon: no edge reaches into the box shrunk by 1e-9 of its
/// coordinates' size (its corners may rest on the boundary, up to
/// rounding), and the centre is inside. A box thinner than that counts as
/// inside when its centre is.
bool boxLiesInside(const Polygon2d& polygon, const Vector2<double>& low, const Vector2<double>& high);

} // namespace util

#endif // UTIL_POLYGON_EXTREMEVERTEXRECTANGLE_H
