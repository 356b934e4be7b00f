//===- util/math/AxisFrames.h - Frames that keep one coordinate axis ------===//
#ifndef UTIL_MATH_AXISFRAMES_H
#define UTIL_MATH_AXISFRAMES_H

#include "util/Matrix.h"
#include "util/Vector.h"

namespace util {

/// Column \p i of the rotation \p c with component \p k set to 0, normalised
/// into \p v; false (v unspecified) when shorter than 8e-4 before.
bool projectedAxis(const Matrix<double>& c, int i, int k, Vector3<double>& v);

/// The right-handed frame that keeps coordinate axis \p k (0, 1, 2) and
/// takes the next axis of \p c, flattened across k, as near as it can:
/// for k = 0 Z from c's z column (else Y from its y column), for k = 1 X
/// from its x column (else Z), for k = 2 X (else Y). Any other k leaves
/// \p x, \p y, \p z as they are.
void keepAxisFrame(const Matrix<double>& c, int k, Vector3<double>& x, Vector3<double>& y, Vector3<double>& z);

} // namespace util

#endif // UTIL_MATH_AXISFRAMES_H
