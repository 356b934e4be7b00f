//===- codecs/fbx/fbxio/Matrix.h - 4x4 transforms of FBX scenes ------------===//
#ifndef VRD_CODECS_FBX_FBXIO_MATRIX_H
#define VRD_CODECS_FBX_FBXIO_MATRIX_H

#include <array>
#include <cstddef>

namespace fbxio {

using Vec3 = std::array<double, 3>;

/// A 4x4 matrix of doubles in column-major memory order (translation in
/// elements 12 to 14), acting on column vectors.
struct Matrix {
  std::array<double, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  double& at(int row, int column) { return m[static_cast<size_t>(column * 4 + row)]; }
  double at(int row, int column) const { return m[static_cast<size_t>(column * 4 + row)]; }

  static Matrix translation(const Vec3& t);
  static Matrix scaling(const Vec3& s);
  /// Euler angles in degrees; order 0 XYZ (about X first) to 5 ZYX, as the
  /// FBX rotation orders 0 to 5 (6, spheric, turns as XYZ).
  static Matrix rotation(const Vec3& degrees, int order = 0);

  Matrix operator*(const Matrix& other) const;
  Vec3 transformPoint(const Vec3& p) const;
  Vec3 transformVector(const Vec3& v) const;
  /// The inverse of an affine matrix; the identity's for a singular one.
  Matrix inverseAffine() const;
  /// The upper 3x3 part with a zero translation.
  Matrix linearPart() const;
  Vec3 translationPart() const { return {m[12], m[13], m[14]}; }
};

} // namespace fbxio

#endif
