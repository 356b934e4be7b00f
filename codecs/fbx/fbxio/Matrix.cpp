//===- codecs/fbx/fbxio/Matrix.cpp - 4x4 transforms of FBX scenes ----------===//
#include "codecs/fbx/fbxio/Matrix.h"

#include <cmath>

namespace fbxio {

namespace {

// Builds and combines affine transforms for column vectors, so in a product the right factor acts
// first. Rotations are composed from single-axis turns made by aboutAxis, and inverseAffine reuses
// transformVector to undo the translation.
constexpr double DEGREES_TO_RADIANS = 3.14159265358979323846 / 180.0;

Matrix aboutAxis(int axis, double degrees) {
  Matrix r;
  const double radians = degrees * DEGREES_TO_RADIANS;
  const double c = std::cos(radians), s = std::sin(radians);
  // The two axes that turn, in cyclic order, which keeps the sign right for all three. Axis 2
  // gives a = 0 and b = 1, so 90 degrees takes X to Y.
  const int a = (axis + 1) % 3, b = (axis + 2) % 3;
  r.at(a, a) = c;
  r.at(a, b) = -s;
  r.at(b, a) = s;
  r.at(b, b) = c;
  return r;
}

} // namespace

Matrix Matrix::translation(const Vec3& t) {
  Matrix r;
  r.m[12] = t[0];
  r.m[13] = t[1];
  r.m[14] = t[2];
  return r;
}

Matrix Matrix::scaling(const Vec3& s) {
  Matrix r;
  r.m[0] = s[0];
  r.m[5] = s[1];
  r.m[10] = s[2];
  return r;
}

Matrix Matrix::rotation(const Vec3& degrees, int order) {
  // The axes in the order they turn; the first turn is the rightmost factor.
  static constexpr int AXES[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 2, 0}, {1, 0, 2}, {2, 0, 1}, {2, 1, 0}};
  // An order outside 0 to 5 falls back to row 0, XYZ.
  const int* axes = AXES[order >= 0 && order < 6 ? order : 0];
  // Angles are picked by axis, not by turn: order 1 has axes 0, 2, 1 and gives Y * Z * X, with
  // degrees[1] still the Y angle.
  return aboutAxis(axes[2], degrees[static_cast<size_t>(axes[2])]) *
         aboutAxis(axes[1], degrees[static_cast<size_t>(axes[1])]) *
         aboutAxis(axes[0], degrees[static_cast<size_t>(axes[0])]);
}

Matrix Matrix::operator*(const Matrix& o) const {
  Matrix r;
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 4; ++column) {
      double sum = 0;
      for (int k = 0; k < 4; ++k)
        sum += at(row, k) * o.at(k, column);
      r.at(row, column) = sum;
    }
  return r;
}

// Adds the translation column and ignores the bottom row, so there is no perspective divide.
Vec3 Matrix::transformPoint(const Vec3& p) const {
  Vec3 r;
  for (int row = 0; row < 3; ++row)
    r[static_cast<size_t>(row)] = at(row, 0) * p[0] + at(row, 1) * p[1] + at(row, 2) * p[2] + at(row, 3);
  return r;
}

Vec3 Matrix::transformVector(const Vec3& v) const {
  Vec3 r;
  for (int row = 0; row < 3; ++row)
    r[static_cast<size_t>(row)] = at(row, 0) * v[0] + at(row, 1) * v[1] + at(row, 2) * v[2];
  return r;
}

Matrix Matrix::inverseAffine() const {
  const double a = at(0, 0), b = at(0, 1), c = at(0, 2);
  const double d = at(1, 0), e = at(1, 1), f = at(1, 2);
  const double g = at(2, 0), h = at(2, 1), i = at(2, 2);
  const double det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
  // Catches an exactly zero, infinite or NaN determinant before the divisions; a merely tiny one
  // is still inverted.
  if (det == 0 || !std::isfinite(det))
    return Matrix();
  Matrix r;
  r.at(0, 0) = (e * i - f * h) / det;
  r.at(0, 1) = (c * h - b * i) / det;
  r.at(0, 2) = (b * f - c * e) / det;
  r.at(1, 0) = (f * g - d * i) / det;
  r.at(1, 1) = (a * i - c * g) / det;
  r.at(1, 2) = (c * d - a * f) / det;
  r.at(2, 0) = (d * h - e * g) / det;
  r.at(2, 1) = (b * g - a * h) / det;
  r.at(2, 2) = (a * e - b * d) / det;
  // The inverse translation is the negated old one taken through the inverted 3x3 part. Scale 2
  // with translation 4 on X gives scale 0.5 and translation -2, so 1 goes to 6 and back to 1.
  const Vec3 t = r.transformVector(translationPart());
  r.m[12] = -t[0];
  r.m[13] = -t[1];
  r.m[14] = -t[2];
  return r;
}

Matrix Matrix::linearPart() const {
  Matrix r = *this;
  r.m[12] = r.m[13] = r.m[14] = 0;
  return r;
}

} // namespace fbxio
