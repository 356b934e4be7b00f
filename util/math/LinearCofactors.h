//===- util/math/LinearCofactors.h - What carries normals under an affine map ===//
#ifndef UTIL_MATH_LINEARCOFACTORS_H
#define UTIL_MATH_LINEARCOFACTORS_H

#include "util/Matrix.h"

namespace util {

/// The cofactor matrix of the linear part of the affine \p m (what carries
/// normals, determinant times inverse-transpose): its columns are the cross
/// products of m's columns; the rest is the identity. The same block as the
/// full 4 x 4 cofactor matrix of an affine matrix, at a fifth of the cost.
Matrix<double> linearCofactorMatrix(const Matrix<double>& m);

} // namespace util

#endif // UTIL_MATH_LINEARCOFACTORS_H
