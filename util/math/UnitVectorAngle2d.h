//===- util/math/UnitVectorAngle2d.h - Angle between two unit vectors ----===//
#ifndef UTIL_MATH_UNITVECTORANGLE2D_H
#define UTIL_MATH_UNITVECTORANGLE2D_H

#include "util/Vector.h"

namespace util {

/// The angle between the unit vectors \p a and \p b, in [0, pi], from the
/// chord lengths |a - b| and |a + b| rather than the dot product, so that
/// it keeps its digits near 0 and near pi. Non-unit input gives the angle
/// of the chords, not of the directions.
double unitVectorAngle2d(const Vector2<double>& a, const Vector2<double>& b);

} // namespace util

#endif // UTIL_MATH_UNITVECTORANGLE2D_H
