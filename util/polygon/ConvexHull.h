//===- util/polygon/ConvexHull.h - Hull corners and rectangle direction ----===//
#ifndef UTIL_POLYGON_CONVEXHULL_H
#define UTIL_POLYGON_CONVEXHULL_H

#include "util/Vector.h"

#include <vector>

namespace util {

/// Resizes \p flags to the point count, all false, then sets the flag of
/// every strict corner of the convex hull (monotone chain). Points on a hull
/// edge and repeats of a corner stay unflagged; with 3 or fewer points every
/// point is flagged. Points with a NaN or infinite coordinate take no part
/// and are never flagged.
void markConvexHullCorners(const std::vector<Vector2<double>>& points, std::vector<bool>& flags);

/// Among the rectangles aligned with one edge of \p ring (hull points in
/// order), finds the one of least area and writes the unit direction of its
/// longer side to \p direction. Earlier edges win ties within a relative
/// 1e-5. Leaves \p direction alone when no edge is longer than 1e-25.
void minAreaRectangleDirection(const std::vector<Vector2<double>>& ring, Vector2<double>& direction);

} // namespace util

#endif // UTIL_POLYGON_CONVEXHULL_H
