//===- tests/util/math/LinearCofactorsTest.cpp - Normals under affine maps -===//
#include "util/math/LinearCofactors.h"

#include "util/GeometryUtils.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Test on random affine matrices, mirrored and singular ones among them,
// that the linear block equals that of the full 4 x 4 cofactor matrix and
// that the rest is the identity; a normal of a face stays square to the
// face's mapped edges.
TEST(LinearCofactors, MatchFullCofactorsOfAffineMatrices) {
  std::mt19937 random(3122);
  std::uniform_real_distribution<double> value(-3, 3);
  for (int round = 0; round < 200; ++round) {
    util::Matrix<double> m;
    for (int j = 0; j < 4; ++j)
      for (int i = 0; i < 3; ++i)
        m.at(i, j) = value(random);
    if (round % 10 == 0)
      for (int i = 0; i < 3; ++i)
        m.at(i, 2) = 2 * m.at(i, 0); // singular
    util::Matrix<double> full;
    util::cofactorMatrix4(m, full);
    const util::Matrix<double> linear = util::linearCofactorMatrix(m);
    for (int j = 0; j < 4; ++j)
      for (int i = 0; i < 4; ++i) {
        if (i < 3 && j < 3)
          EXPECT_NEAR(full.at(i, j), linear.at(i, j), 1e-9 * (1 + std::fabs(full.at(i, j))));
        else
          EXPECT_EQ(i == j ? 1.0 : 0.0, linear.at(i, j));
      }
    const util::Vector3<double> a(value(random), value(random), 0), b(value(random), value(random), 0);
    util::Vector3<double> n, ma, mb;
    linear.transformDirection(n, a.cross(b));
    m.transformDirection(ma, a);
    m.transformDirection(mb, b);
    EXPECT_NEAR(0.0, n.dot(ma), 1e-9 * (1 + n.length() * ma.length()));
    EXPECT_NEAR(0.0, n.dot(mb), 1e-9 * (1 + n.length() * mb.length()));
  }
}

} // namespace
