//===- util/math/Matrix.cpp - Inverse and Euler rotation of 4x4 matrices --===//
#include "util/Matrix.h"

#include "util/GeometryUtils.h"
#include "util/OrientedFrame.h"
#include "util/math/MathTolerances.h"

#include <cmath>

namespace util {

// Inverts 4x4 double matrices by cofactors and reads Euler angles in degrees out of a rotation
// matrix. invertMatrix4 calls invert, which transposes what getInverseTransposed returns, so a
// determinant too close to 0 reaches the caller as a SingularMatrixException.
template <> Matrix<double>& Matrix<double>::getInverseTransposed(Matrix<double>& out) const {
  Matrix<double> cofactor;
  cofactorMatrix4(*this, cofactor);
  const double det =
      cofactor[0] * mValues[0] + cofactor[1] * mValues[1] + cofactor[2] * mValues[2] + cofactor[3] * mValues[3];
  // The determinant is taken before out is written, so out may be this matrix itself. After a
  // throw it holds the undivided cofactors.
  out = cofactor;
  if (std::fabs(det) < kSingularDeterminant)
    throw SingularMatrixException();
  for (double& value : out.mValues)
    value /= det;
  return out;
}

template <> Matrix<double> Matrix<double>::invert() const {
  Matrix<double> inverseTransposed;
  getInverseTransposed(inverseTransposed);
  Matrix<double> inverse;
  for (size_t i = 0; i < 4; ++i)
    for (size_t j = 0; j < 4; ++j)
      inverse.at(i, j) = inverseTransposed.at(j, i);
  return inverse;
}

template <> void Matrix<double>::toEulerAnglesDeg(Vector3<double>& angles) const {
  const double* m = mValues;
  const double x = std::atan2(m[6], m[10]);
  const double y = std::atan2(-m[2], std::sqrt(m[0] * m[0] + m[1] * m[1]));
  const double sx = std::sin(x), cx = std::cos(x);
  // Undoing x first keeps z defined at y = 90 degrees: there m[6] and m[10] are 0, so with
  // positive zeros x is 0 and z becomes atan2(-m[4], m[5]).
  const double z = std::atan2(sx * m[8] - cx * m[4], cx * m[5] - sx * m[9]);
  double rx = x * kRadiansToDegrees, ry = y * kRadiansToDegrees, rz = z * kRadiansToDegrees;
  canonicalizeEulerAngles(rx, ry, rz);
  angles = Vector3<double>(rx, ry, rz);
}

template <> Matrix<double>& Matrix<double>::rotateEuler(double x, double y, double z) {
  return rotateMatrix4XYZ(*this, Vector3<double>(x, y, z));
}

Matrix<double> invertMatrix4(const Matrix<double>& M) {
  return M.invert();
}

} // namespace util
