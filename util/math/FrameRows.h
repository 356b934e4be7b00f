//===- util/math/FrameRows.h - A rotation from the axes of a frame --------===//
#ifndef UTIL_MATH_FRAMEROWS_H
#define UTIL_MATH_FRAMEROWS_H

#include "util/Matrix.h"
#include "util/Vector.h"

namespace util {

/// out = the rotation whose rows are x, y and z, translation 0, last row
/// (0, 0, 0, 1): applied to a point it answers the point's frame coordinates.
inline void setFrameRows(Matrix<double>& out, const Vector3<double>& x, const Vector3<double>& y,
                         const Vector3<double>& z) {
  out.setIdentity();
  for (size_t j = 0; j < 3; ++j) {
    out.at(0, j) = x[j];
    out.at(1, j) = y[j];
    out.at(2, j) = z[j];
  }
}

} // namespace util

#endif // UTIL_MATH_FRAMEROWS_H
