//===- codecs/usd/usdio/Matrix4d.h - 4×4 matrices for row vectors ---------===//
//
// Row-major, for row vectors: a point p becomes p × M, so the translation is
// the last row and A × B applies A first.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_USD_USDIO_MATRIX4D_H
#define VRD_CODECS_USD_USDIO_MATRIX4D_H

#include <array>
#include <cstddef>

namespace usdio {

struct Matrix4d {
  std::array<double, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  double& at(int row, int column) { return m[static_cast<size_t>(row * 4 + column)]; }
  double at(int row, int column) const { return m[static_cast<size_t>(row * 4 + column)]; }

  static Matrix4d identity() { return Matrix4d(); }
  static Matrix4d translation(double x, double y, double z);
  static Matrix4d scale(double x, double y, double z);
  /// A rotation by \p degrees about the axis 0 (x), 1 (y) or 2 (z).
  static Matrix4d rotation(int axis, double degrees);
  /// The rotation of the quaternion (real, i, j, k), normalised first.
  static Matrix4d quaternion(double real, double i, double j, double k);

  Matrix4d operator*(const Matrix4d& o) const;
  /// The inverse; false (and the identity) when the matrix is singular.
  bool inverse(Matrix4d& out) const;
  bool operator==(const Matrix4d& o) const { return m == o.m; }
};

} // namespace usdio

#endif // VRD_CODECS_USD_USDIO_MATRIX4D_H
