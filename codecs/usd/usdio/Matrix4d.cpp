//===- codecs/usd/usdio/Matrix4d.cpp - 4×4 matrices for row vectors -------===//
#include "codecs/usd/usdio/Matrix4d.h"

#include <cmath>
#include <utility>

namespace usdio {

// Builds, multiplies and inverts 4×4 transforms. The factories start from the identity that a
// default Matrix4d holds and overwrite only the cells they need, so their results can be chained
// with operator*, the left factor applying first.
Matrix4d Matrix4d::translation(double x, double y, double z) {
  Matrix4d t;
  t.at(3, 0) = x;
  t.at(3, 1) = y;
  t.at(3, 2) = z;
  return t;
}

Matrix4d Matrix4d::scale(double x, double y, double z) {
  Matrix4d s;
  s.at(0, 0) = x;
  s.at(1, 1) = y;
  s.at(2, 2) = z;
  return s;
}

Matrix4d Matrix4d::rotation(int axis, double degrees) {
  const double r = degrees * (M_PI / 180.0);
  const double c = std::cos(r), s = std::sin(r);
  // The two axes the rotation turns, in right-handed order.
  const int a = (axis + 1) % 3, b = (axis + 2) % 3;
  // Axis 2 gives a = 0 and b = 1; at 90 degrees c is about 0 and s is 1, so (1, 0, 0) turns to (0,
  // 1, 0).
  Matrix4d m;
  m.at(a, a) = c;
  m.at(a, b) = s;
  m.at(b, a) = -s;
  m.at(b, b) = c;
  return m;
}

Matrix4d Matrix4d::quaternion(double w, double x, double y, double z) {
  const double n = std::sqrt(w * w + x * x + y * y + z * z);
  Matrix4d m;
  // Written as a negation so that a NaN length also yields the identity, as a zero one does,
  // before the divisions.
  if (!(n > 0))
    return m;
  w /= n;
  x /= n;
  y /= n;
  z /= n;
  m.at(0, 0) = 1 - 2 * (y * y + z * z);
  m.at(0, 1) = 2 * (x * y + z * w);
  m.at(0, 2) = 2 * (x * z - y * w);
  m.at(1, 0) = 2 * (x * y - z * w);
  m.at(1, 1) = 1 - 2 * (x * x + z * z);
  m.at(1, 2) = 2 * (y * z + x * w);
  m.at(2, 0) = 2 * (x * z + y * w);
  m.at(2, 1) = 2 * (y * z - x * w);
  m.at(2, 2) = 1 - 2 * (x * x + y * y);
  return m;
}

Matrix4d Matrix4d::operator*(const Matrix4d& o) const {
  Matrix4d r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      double sum = 0;
      for (int k = 0; k < 4; ++k)
        sum += at(i, k) * o.at(k, j);
      r.at(i, j) = sum;
    }
  return r;
}

bool Matrix4d::inverse(Matrix4d& out) const {
  // Gauss-Jordan elimination with partial pivoting.
  double a[4][8];
  // The left half starts as this matrix and the right half as the identity; the row steps that
  // reduce the left to the identity turn the right into the inverse.
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      a[i][j] = at(i, j);
      a[i][j + 4] = i == j ? 1 : 0;
    }
  for (int col = 0; col < 4; ++col) {
    int pivot = col;
    for (int row = col + 1; row < 4; ++row)
      if (std::fabs(a[row][col]) > std::fabs(a[pivot][col]))
        pivot = row;
    // The negated test also treats a NaN pivot as singular.
    if (!(std::fabs(a[pivot][col]) > 1e-300)) {
      out = Matrix4d();
      return false;
    }
    if (pivot != col)
      for (int j = 0; j < 8; ++j)
        std::swap(a[pivot][j], a[col][j]);
    // Copied first, because the loop overwrites a[col][col] while still dividing by it.
    const double d = a[col][col];
    for (int j = 0; j < 8; ++j)
      a[col][j] /= d;
    for (int row = 0; row < 4; ++row) {
      if (row == col || a[row][col] == 0)
        continue;
      const double f = a[row][col];
      for (int j = 0; j < 8; ++j)
        a[row][j] -= f * a[col][j];
    }
  }
  // out is written only after elimination, so it may be this same matrix.
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      out.at(i, j) = a[i][j + 4];
  return true;
}

} // namespace usdio
