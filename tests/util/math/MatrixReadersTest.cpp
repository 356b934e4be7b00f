//===- tests/util/math/MatrixReadersTest.cpp - Transpose, axis scales, directions ===//
#include "util/GeometryUtils.h"
#include "util/Matrix.h"

#include <gtest/gtest.h>

namespace {

using M = util::Matrix<double>;
using V = util::Vector3<double>;

M rotationTimesScale() {
  M m;
  util::rotationMatrixXYZ(m, 20, -35, 110);
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r)
      m[4 * c + r] *= V(2, 3, 4)[c];
  m[12] = 5, m[13] = 6, m[14] = 7;
  return m;
}

// Test the readers on a rotation times S(2, 3, 4) with a translation: the
// transpose swaps all 16 elements, the axis scales are (2, 3, 4) and a
// direction ignores the translation.
TEST(MatrixReaders, RotationTimesScale) {
  const M m = rotationTimesScale();
  const M t = m.transposed();
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      EXPECT_EQ(m.at(r, c), t.at(c, r)) << r << " " << c;
  EXPECT_EQ(m, t.transposed());
  const V scales = m.getAxisScales();
  EXPECT_NEAR(2.0, scales.x, 1e-12);
  EXPECT_NEAR(3.0, scales.y, 1e-12);
  EXPECT_NEAR(4.0, scales.z, 1e-12);
  V d, p;
  m.transformDirection(d, V(1, 0, 0));
  m.transformPoint(p, V(1, 0, 0));
  EXPECT_EQ(V(m[0], m[1], m[2]), d);
  EXPECT_NEAR(p.x - 5, d.x, 1e-12);
  EXPECT_NEAR(p.y - 6, d.y, 1e-12);
  EXPECT_NEAR(p.z - 7, d.z, 1e-12);
}

// Test that the transpose of a rotation is its inverse.
TEST(MatrixReaders, TransposeOfRotationInverts) {
  M r;
  util::rotationMatrixXYZ(r, 33, 44, 55);
  M product;
  util::multiplyMatrix4(product, r.transposed(), r);
  for (int k = 0; k < 16; ++k)
    EXPECT_NEAR(M()[k], product[k], 1e-15) << k;
}

} // namespace
