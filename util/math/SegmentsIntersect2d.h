//===- util/math/SegmentsIntersect2d.h - Crossing at a shared vertex -----===//
#ifndef UTIL_MATH_SEGMENTSINTERSECT2D_H
#define UTIL_MATH_SEGMENTSINTERSECT2D_H

#include "util/Vector.h"

namespace util {

/// Whether two passages through the shared vertex \p v cross there: the first
/// comes from \p x and goes on to \p y, the second comes from \p p and goes on
/// to \p n. False when they only touch. Signs of plain double cross products.
bool segmentsIntersect2d(const Vector2<double>& x, const Vector2<double>& v, const Vector2<double>& y,
                         const Vector2<double>& p, const Vector2<double>& n);

} // namespace util

#endif // UTIL_MATH_SEGMENTSINTERSECT2D_H
