//===- tests/util/math/MatrixTest.cpp - Inverse and Euler rotation ---------===//
#include "util/Matrix.h"
#include "util/GeometryUtils.h"

#include "support/PythonOracle.h"
#include "support/Thrown.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using M = util::Matrix<double>;

const std::string kSingularText = "Matrix is singular, operation not possible.";

M scale(double x, double y, double z) {
  M m;
  m[0] = x;
  m[5] = y;
  m[10] = z;
  return m;
}

M transposed(const M& m) {
  M t;
  for (size_t i = 0; i < 4; ++i)
    for (size_t j = 0; j < 4; ++j)
      t.at(i, j) = m.at(j, i);
  return t;
}

// Random matrices: affine ones (last row 0, 0, 0, 1) and general ones.
M randomMatrix(std::mt19937_64& rng, bool affine) {
  std::uniform_real_distribution<double> value(-10.0, 10.0);
  M m;
  for (size_t k = 0; k < 16; ++k)
    m[k] = value(rng);
  if (affine) {
    m[3] = m[7] = m[11] = 0.0;
    m[15] = 1.0;
  }
  return m;
}

// numpy's inverse of each line's column-major matrix, column-major again.
const char* const kInverseOracle = R"PY(
import sys
import numpy as np
for line in sys.stdin:
    m = np.array([float(x) for x in line.split()]).reshape(4, 4).T
    print(' '.join(repr(float(x)) for x in np.linalg.inv(m).T.reshape(16)))
)PY";

// Test that the inverse of random affine and general matrices equals numpy's
// within 1e-12 of the largest element, that the inverse transposed is its
// transpose and that the free wrapper answers the same matrix.
TEST(Matrix, InverseEqualsNumpy) {
  VRD_REQUIRE_PYTHON_MODULE("numpy", "python3-numpy");
  std::mt19937_64 rng(42);
  std::vector<M> matrices;
  std::string input;
  for (int c = 0; c < 400; ++c) {
    matrices.push_back(randomMatrix(rng, c % 2 == 0));
    vrdtest::appendOracleNumbers(input, matrices.back().data(), 16);
    input.push_back('\n');
  }
  const std::vector<double> reference = vrdtest::parseOracleNumbers(vrdtest::runPython(kInverseOracle, input));
  ASSERT_EQ(reference.size(), matrices.size() * 16);
  for (size_t n = 0; n < matrices.size(); ++n) {
    const M& m = matrices[n];
    const double* ref = reference.data() + 16 * n;
    double largest = 0;
    for (size_t k = 0; k < 16; ++k)
      largest = std::max(largest, std::fabs(ref[k]));
    const M inverse = m.invert();
    for (size_t k = 0; k < 16; ++k)
      EXPECT_LE(std::fabs(inverse[k] - ref[k]), 1e-12 * largest) << "element " << k;
    M inverseTransposed;
    EXPECT_EQ(m.getInverseTransposed(inverseTransposed), transposed(inverse));
    EXPECT_EQ(util::invertMatrix4(m), inverse);
  }
}

// Test that the inverse transposed may be written over its own matrix.
TEST(Matrix, InverseTransposedInPlace) {
  M m = scale(2, 4, 8);
  util::translateMatrix4XYZ(m, 1, 2, 3);
  M expected;
  m.getInverseTransposed(expected);
  EXPECT_EQ(&m.getInverseTransposed(m), &m);
  EXPECT_EQ(m, expected);
  EXPECT_EQ(m[0], 0.5);
  EXPECT_EQ(m[3], -1.0);
}

// Test that a determinant below 1e-25 in magnitude throws the singular
// exception, leaving the undivided cofactor matrix in the output, and that
// 1e-24 does not.
TEST(Matrix, SingularMatricesThrow) {
  struct Case {
    M m;
    bool singular;
  };
  const Case cases[] = {{scale(1, 0, 1), true},
                        {scale(1e-26, 1, 1), true},
                        {scale(-1e-26, 1, 1), true},
                        {scale(1e-24, 1, 1), false},
                        {scale(-1e-24, 1, 1), false}};
  for (const Case& c : cases) {
    M out;
    M cofactor;
    util::cofactorMatrix4(c.m, cofactor);
    const std::string thrown =
        vrdtest::thrownText<util::Matrix<double>::SingularMatrixException>([&] { c.m.getInverseTransposed(out); });
    EXPECT_EQ(thrown, c.singular ? kSingularText : "nothing thrown") << c.m[0] << ' ' << c.m[5];
    EXPECT_EQ(vrdtest::thrownText<std::runtime_error>([&] { c.m.invert(); }),
              c.singular ? kSingularText : "nothing thrown");
    if (c.singular)
      EXPECT_EQ(out, cofactor);
    else
      EXPECT_EQ(out[0], 1.0 / c.m[0]);
  }
}

// Test that rotating by zero angles leaves every bit alone, -0.0 included.
TEST(Matrix, RotateEulerByZeroLeavesTheMatrix) {
  M m;
  for (size_t k = 0; k < 16; ++k)
    m[k] = -0.0;
  m[1] = std::numeric_limits<double>::quiet_NaN();
  m[7] = 3.5;
  for (double x : {0.0, -0.0}) {
    M rotated = m;
    rotated.rotateEuler(x, 0.0, -0.0);
    EXPECT_EQ(std::memcmp(rotated.data(), m.data(), sizeof(double) * 16), 0) << x;
  }
}

// Test that a right-angle rotation of the identity is exact and that rotating
// equals multiplying by the rotation matrix on the right.
TEST(Matrix, RotateEulerMultipliesOnTheRight) {
  M quarter;
  quarter.rotateEuler(90, 0, 0);
  const double expected[16] = {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1};
  for (size_t k = 0; k < 16; ++k)
    EXPECT_EQ(quarter[k], expected[k]) << k;

  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> angle(-360.0, 360.0);
  for (int c = 0; c < 200; ++c) {
    const M m = randomMatrix(rng, c % 2 == 0);
    const double x = angle(rng), y = c % 3 == 0 ? 0.0 : angle(rng), z = angle(rng);
    M rotation, product;
    util::multiplyMatrix4(product, m, util::rotationMatrixXYZ(rotation, x, y, z));
    M rotated = m;
    EXPECT_EQ(rotated.rotateEuler(x, y, z), product);
  }
}

M rotationOf(const util::Vector3<double>& angles) {
  M r;
  return util::rotationMatrixXYZ(r, angles.x, angles.y, angles.z);
}

// Test Euler angles of fixed rotations: plain ones, a right angle that must
// come out exactly, a turn past 180 degrees wrapped, and a half turn for
// which the chooser takes the triple with more zeros.
TEST(Matrix, EulerAnglesOfFixedRotations) {
  M halfTurn = scale(-1, 1, -1);
  struct Case {
    M matrix;
    util::Vector3<double> expected;
    double tolerance;
  };
  const Case cases[] = {
      {rotationOf({30, 0, 0}), {30, 0, 0}, 1e-12},
      {rotationOf({0, 90, 0}), {0, 90, 0}, 0},
      {rotationOf({0, 0, 200}), {0, 0, -160}, 1e-12},
      {rotationOf({0, 0, 0}), {0, 0, 0}, 0},
      {halfTurn, {0, 180, 0}, 0},
  };
  for (const Case& c : cases) {
    util::Vector3<double> angles(99, 99, 99);
    c.matrix.toEulerAnglesDeg(angles);
    for (size_t a = 0; a < 3; ++a)
      EXPECT_NEAR(angles[a], c.expected[a], c.tolerance)
          << c.expected.x << ' ' << c.expected.y << ' ' << c.expected.z << " axis " << a;
  }
}

// Test that the angles of random rotations (|y| below 89 degrees, with a
// translation that must not matter) rebuild the same rotation.
TEST(Matrix, EulerAnglesRebuildTheRotation) {
  std::mt19937_64 rng(89);
  std::uniform_real_distribution<double> angle(-180.0, 180.0), tilt(-89.0, 89.0);
  for (int c = 0; c < 1000; ++c) {
    const util::Vector3<double> a(angle(rng), tilt(rng), angle(rng));
    M m = rotationOf(a);
    m[12] = a.x;
    m[13] = -a.z;
    util::Vector3<double> angles;
    m.toEulerAnglesDeg(angles);
    const M rebuilt = rotationOf(angles);
    for (size_t i = 0; i < 3; ++i)
      for (size_t j = 0; j < 3; ++j)
        EXPECT_NEAR(rebuilt.at(i, j), m.at(i, j), 1e-9) << a.x << ' ' << a.y << ' ' << a.z;
    for (size_t k = 0; k < 3; ++k) {
      EXPECT_GE(angles[k], -180.0);
      EXPECT_LE(angles[k], 180.0);
    }
  }
}

} // namespace

namespace {

TEST(MatrixNormalizedRotation, UnitColumnsWithoutTranslation) {
  util::Matrix<double> m;
  const double values[16] = {2, 0, 0, 7, 0, 0, 3, 8, 0, -4, 0, 9, 5, 6, 7, 1};
  std::memcpy(m.data(), values, sizeof values);
  const util::Matrix<double> r = util::Matrix<double>::normalizedRotation(m);
  const double expected[16] = {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1};
  for (size_t k = 0; k < 16; ++k)
    EXPECT_EQ(r[k], expected[k]) << k;
  // A flat transform: the zero column stays zero.
  m[8] = m[9] = m[10] = 0;
  const util::Matrix<double> flat = util::Matrix<double>::normalizedRotation(m);
  EXPECT_EQ(flat[8], 0.0);
  EXPECT_EQ(flat[9], 0.0);
  EXPECT_EQ(flat[10], 0.0);
  EXPECT_EQ(flat[0], 1.0);
}

} // namespace
