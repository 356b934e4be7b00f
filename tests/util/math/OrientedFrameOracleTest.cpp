//===- tests/util/math/OrientedFrameOracleTest.cpp - Euler angles against scipy ===//
#include "util/OrientedFrame.h"

#include "support/PythonOracle.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

namespace {

using V = util::Vector3<double>;

// Per input line three angles in degrees; per line out the rotation's nine
// elements, column by column. scipy's extrinsic "xyz" is Rz·Ry·Rx.
const char* const kRotationOracle = R"PY(
import sys
from scipy.spatial.transform import Rotation
out = []
for line in sys.stdin:
    if line.strip():
        m = Rotation.from_euler('xyz', [float(x) for x in line.split()], degrees=True).as_matrix()
        out.append(' '.join(repr(float(m[r][c])) for c in range(3) for r in range(3)))
print(' '.join(out))
)PY";

std::vector<std::array<double, 9>> scipyRotations(const std::vector<std::array<double, 3>>& angles) {
  std::string input;
  for (const auto& a : angles) {
    vrdtest::appendOracleNumbers(input, a.data(), 3);
    input += "\n";
  }
  const std::vector<double> values = vrdtest::parseOracleNumbers(vrdtest::runPython(kRotationOracle, input));
  std::vector<std::array<double, 9>> rotations(angles.size());
  for (size_t n = 0; n < angles.size(); ++n)
    for (size_t k = 0; k < 9; ++k)
      rotations[n][k] = values.at(9 * n + k);
  return rotations;
}

// Test the round trip against scipy on random rotations and on the gimbal
// families (ry = ±90 with random rx and rz, and ry so close to 90 that
// |z.z| < 1e-4): the rotation scipy builds from the angles answered for
// its columns has the same columns within 1e-9.
TEST(OrientedFrameOracle, RoundTripAgainstScipy) {
  VRD_REQUIRE_PYTHON_MODULE("scipy", "python3-scipy");
  std::mt19937 random(1107);
  std::uniform_real_distribution<double> angle(-180.0, 180.0);
  std::vector<std::array<double, 3>> angles;
  for (int k = 0; k < 300; ++k) {
    const int family = k % 4;
    const double ry = family == 0   ? angle(random) / 2.0
                      : family == 1 ? 90.0
                      : family == 2 ? -90.0
                                    : (k % 8 == 3 ? 1.0 : -1.0) * (90.0 - 2e-3);
    angles.push_back({angle(random), ry, angle(random)});
  }
  const std::vector<std::array<double, 9>> given = scipyRotations(angles);
  std::vector<std::array<double, 3>> answered;
  int nearSingular = 0;
  for (const auto& m : given) {
    const V x(m[0], m[1], m[2]), y(m[3], m[4], m[5]), z(m[6], m[7], m[8]);
    nearSingular += std::abs(z.z) < 1e-4 ? 1 : 0;
    std::array<double, 3> a;
    util::computeOrientedFrame(x, y, z, a[0], a[1], a[2]);
    answered.push_back(a);
  }
  EXPECT_GE(nearSingular, 200);
  const std::vector<std::array<double, 9>> rebuilt = scipyRotations(answered);
  for (size_t n = 0; n < given.size(); ++n)
    for (size_t k = 0; k < 9; ++k)
      ASSERT_NEAR(given[n][k], rebuilt[n][k], 1e-9)
          << "angles " << angles[n][0] << " " << angles[n][1] << " " << angles[n][2] << " answered " << answered[n][0]
          << " " << answered[n][1] << " " << answered[n][2];
}

// Test the fixed cases: the identity gives (0, 0, 0) and the quarter turn
// about y exactly (0, 90, 0); canonicalising (180, 0, 180) gives
// (0, 180, 0) and leaves (10, 20, 30).
TEST(OrientedFrameOracle, FixedCases) {
  double rx, ry, rz;
  util::computeOrientedFrame(V(1, 0, 0), V(0, 1, 0), V(0, 0, 1), rx, ry, rz);
  EXPECT_EQ((std::array<double, 3>{0, 0, 0}), (std::array<double, 3>{rx, ry, rz}));
  util::computeOrientedFrame(V(0, 0, -1), V(0, 1, 0), V(1, 0, 0), rx, ry, rz);
  EXPECT_EQ((std::array<double, 3>{0, 90, 0}), (std::array<double, 3>{rx, ry, rz}));
  const std::pair<std::array<double, 3>, std::array<double, 3>> cases[] = {{{180, 0, 180}, {0, 180, 0}},
                                                                           {{10, 20, 30}, {10, 20, 30}}};
  for (const auto& [in, out] : cases) {
    std::array<double, 3> a = in;
    util::canonicalizeEulerAngles(a[0], a[1], a[2]);
    EXPECT_EQ(out, a) << in[0] << " " << in[1] << " " << in[2];
  }
}

} // namespace
