//===- util/math/LinearCofactors.cpp - What carries normals under an affine map ===//
#include "util/math/LinearCofactors.h"

#include "util/Vector.h"

namespace util {

Matrix<double> linearCofactorMatrix(const Matrix<double>& m) {
  const Vector3<double> c0(m[0], m[1], m[2]), c1(m[4], m[5], m[6]), c2(m[8], m[9], m[10]);
  const Vector3<double> columns[3] = {c1.cross(c2), c2.cross(c0), c0.cross(c1)};
  Matrix<double> out;
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i)
      out.at(i, j) = columns[j][i];
  return out;
}

} // namespace util
