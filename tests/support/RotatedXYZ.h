//===- support/RotatedXYZ.h - Euler rotations written out for tests -------===//
#ifndef VRD_TESTS_SUPPORT_ROTATEDXYZ_H
#define VRD_TESTS_SUPPORT_ROTATEDXYZ_H

#include "util/Vector.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vrdtest {

/// Rz(c)·Ry(b)·Rx(a) applied to \p v for the angles (a, b, c) in degrees,
/// written out from the angles rather than taken from the matrix code under
/// test.
inline util::Vector3<double> rotatedXYZ(const util::Vector3<double>& angles, const util::Vector3<double>& v) {
  const double k = M_PI / 180.0;
  const double ca = std::cos(angles.x * k), sa = std::sin(angles.x * k);
  const double cb = std::cos(angles.y * k), sb = std::sin(angles.y * k);
  const double cc = std::cos(angles.z * k), sc = std::sin(angles.z * k);
  const util::Vector3<double> x(v.x, ca * v.y - sa * v.z, sa * v.y + ca * v.z);
  const util::Vector3<double> y(cb * x.x + sb * x.z, x.y, -sb * x.x + cb * x.z);
  return util::Vector3<double>(cc * y.x - sc * y.y, sc * y.x + cc * y.y, y.z);
}

/// Each component of \p actual within \p tolerance of \p expected.
inline void expectNearVector(const util::Vector3<double>& expected, const util::Vector3<double>& actual,
                             double tolerance) {
  EXPECT_NEAR(expected.x, actual.x, tolerance);
  EXPECT_NEAR(expected.y, actual.y, tolerance);
  EXPECT_NEAR(expected.z, actual.z, tolerance);
}

} // namespace vrdtest

#endif // VRD_TESTS_SUPPORT_ROTATEDXYZ_H
