//===- util/Matrix.h - Column-major 4x4 matrix ----------------------------===//
#ifndef UTIL_MATRIX_H
#define UTIL_MATRIX_H

#include "util/SingularMatrixException.h"
#include "util/Vector.h"
#include "vrd/Export.h"

#include <cstddef>

namespace util {

/// A 4x4 matrix of 16 values in column-major order: row i, column j is
/// element 4j + i. Points are column vectors (x, y, z, 1) and map to M·p, so
/// elements 12-14 hold the translation and 3, 7, 11 the last row (0 in every
/// matrix the kernel builds). A new matrix is the identity.
template <typename T> class Matrix {
public:
  using SingularMatrixException = util::SingularMatrixException;

  Matrix() { setIdentity(); }

  // Sixteen plain stores: a loop choosing per element, or zeroing first, is
  // compiled to a branchy loop or a string store, either several times
  // slower, and matrices are made by the handful per shape.
  void setIdentity() {
    mValues[0] = T(1), mValues[1] = T(0), mValues[2] = T(0), mValues[3] = T(0);
    mValues[4] = T(0), mValues[5] = T(1), mValues[6] = T(0), mValues[7] = T(0);
    mValues[8] = T(0), mValues[9] = T(0), mValues[10] = T(1), mValues[11] = T(0);
    mValues[12] = T(0), mValues[13] = T(0), mValues[14] = T(0), mValues[15] = T(1);
  }

  T& operator[](size_t k) { return mValues[k]; }
  const T& operator[](size_t k) const { return mValues[k]; }
  T* data() { return mValues; }
  const T* data() const { return mValues; }

  /// Element in row i, column j.
  T& at(size_t i, size_t j) { return mValues[4 * j + i]; }
  const T& at(size_t i, size_t j) const { return mValues[4 * j + i]; }

  bool operator==(const Matrix& o) const {
    for (size_t k = 0; k < 16; ++k)
      if (mValues[k] != o.mValues[k])
        return false;
    return true;
  }
  bool operator!=(const Matrix& o) const { return !(*this == o); }

  /// out = the first three rows of M·(p, 1), without dividing by the fourth;
  /// \p out may be \p p. Answers out.
  Vector3<T>& transformPoint(Vector3<T>& out, const Vector3<T>& p) const {
    const T* m = mValues;
    const T x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
    const T y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
    const T z = m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14];
    out = Vector3<T>(x, y, z);
    return out;
  }

  /// out = the upper 3x3 block times v (directions and normals); \p out may be
  /// \p v. Answers out.
  Vector3<T>& transformDirection(Vector3<T>& out, const Vector3<T>& v) const {
    const T* m = mValues;
    const T x = m[0] * v.x + m[4] * v.y + m[8] * v.z;
    const T y = m[1] * v.x + m[5] * v.y + m[9] * v.z;
    const T z = m[2] * v.x + m[6] * v.y + m[10] * v.z;
    out = Vector3<T>(x, y, z);
    return out;
  }

  /// Rows and columns swapped.
  Matrix transposed() const {
    Matrix out;
    for (size_t i = 0; i < 4; ++i)
      for (size_t j = 0; j < 4; ++j)
        out.mValues[4 * j + i] = mValues[4 * i + j];
    return out;
  }
  /// The lengths of the upper three elements of the first three columns:
  /// the scale along each axis of an affine matrix.
  Vector3<T> getAxisScales() const {
    Vector3<T> scales;
    for (size_t j = 0; j < 3; ++j)
      scales[j] = Vector3<T>(mValues[4 * j], mValues[4 * j + 1], mValues[4 * j + 2]).length();
    return scales;
  }

  /// out = the cofactor matrix over the determinant (taken along the first
  /// column), the transpose of the inverse: the matrix that carries normals.
  /// Throws SingularMatrixException when |det| < 1e-25; out then holds the
  /// undivided cofactor matrix. \p out may be this matrix. Answers out.
  /// The rotation of \p transform: its columns 0, 1 and 2 each divided by
  /// its length (a column of length 0 stays 0), 0 in their fourth
  /// components, column 3 (0, 0, 0, 1).
  static Matrix normalizedRotation(const Matrix& transform) {
    Matrix out;
    for (size_t j = 0; j < 3; ++j) {
      const T* column = transform.mValues + 4 * j;
      const T length = Vector3<T>(column[0], column[1], column[2]).length();
      for (size_t i = 0; i < 3; ++i)
        out.mValues[4 * j + i] = length > T(0) ? column[i] / length : T(0);
      out.mValues[4 * j + 3] = T(0);
    }
    return out;
  }
  Matrix& getInverseTransposed(Matrix& out) const;
  /// The inverse; throws like getInverseTransposed.
  Matrix invert() const;
  /// The Euler angles (x, y, z) in degrees of the rotation part, for the
  /// convention R = Rz(z)·Ry(y)·Rx(x) of rotationMatrixXYZ, as the
  /// equivalent triple with the most zero components, each in [-180, 180]
  /// (canonicalizeEulerAngles).
  void toEulerAnglesDeg(Vector3<T>& angles) const;
  /// M = M·rotationMatrixXYZ(x, y, z) (degrees); M is left bit for bit
  /// untouched when all three angles equal 0. Answers M.
  Matrix& rotateEuler(double x, double y, double z);

private:
  T mValues[16];
};

// Defined for double only, in the core.
template <> VRD_API Matrix<double>& Matrix<double>::getInverseTransposed(Matrix<double>& out) const;
template <> VRD_API Matrix<double> Matrix<double>::invert() const;
template <> VRD_API void Matrix<double>::toEulerAnglesDeg(Vector3<double>& angles) const;
template <> VRD_API Matrix<double>& Matrix<double>::rotateEuler(double x, double y, double z);

/// The inverse of \p M (M.invert()); throws SingularMatrixException when
/// |det(M)| < 1e-25.
VRD_API Matrix<double> invertMatrix4(const Matrix<double>& M);

} // namespace util

#endif // UTIL_MATRIX_H
