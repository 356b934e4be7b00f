//===- tests/util/math/VectorTest.cpp - Two- and three-component vectors --===//
#include "support/PythonOracle.h"

#include "util/Vector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using Vec3 = util::Vector3<double>;

uint64_t bitsOf(double x) {
  uint64_t bits;
  std::memcpy(&bits, &x, sizeof(bits));
  return bits;
}

// Test the length of a few exact vectors.
TEST(Vector3, LengthOfExactVectors) {
  EXPECT_EQ(5.0, Vec3(3, 4, 0).length());
  EXPECT_EQ(0.0, Vec3(0, 0, 0).length());
  EXPECT_EQ(13.0, Vec3(-3, 4, -12).length());
  EXPECT_EQ(std::numeric_limits<double>::infinity(), Vec3(1e200, 0, 0).length());
}

// Test that the length is bit for bit Python's sqrt((x*x + y*y) + z*z) on
// random vectors from 1e-150 to 1e200, overflowing squares included; hypot
// or another order of the sums differs on some of them.
TEST(Vector3, LengthSumsInOrderLikePython) {
  VRD_REQUIRE_PYTHON();
  std::mt19937_64 random(3);
  std::uniform_real_distribution<double> exponent(-150.0, 200.0), mantissa(1.0, 10.0);
  std::vector<Vec3> vectors(10000);
  std::string input;
  for (Vec3& v : vectors) {
    for (size_t a = 0; a < 3; ++a)
      v[a] = (random() % 2 ? -1.0 : 1.0) * mantissa(random) * std::pow(10.0, exponent(random));
    // A third of the vectors share one magnitude, where the order of the sums
    // shows in the last bit.
    if (random() % 3 == 0) {
      const double scale = std::pow(10.0, exponent(random));
      v = Vec3(mantissa(random) * scale, mantissa(random) * scale, mantissa(random) * scale);
    }
    vrdtest::appendOracleNumbers(input, std::vector<double>{v.x, v.y, v.z});
    input += '\n';
  }
  const std::vector<double> expected = vrdtest::parseOracleNumbers(vrdtest::runPython(R"(
import math, sys
out = []
for line in sys.stdin:
    v = [float(x) for x in line.split()]
    if v:
        x, y, z = v
        out.append(repr(math.sqrt((x * x + y * y) + z * z)))
print(' '.join(out))
)",
                                                                                      input));
  ASSERT_EQ(vectors.size(), expected.size());
  size_t infinite = 0;
  for (size_t i = 0; i < vectors.size(); ++i) {
    EXPECT_EQ(bitsOf(expected[i]), bitsOf(vectors[i].length())) << i;
    infinite += std::isinf(expected[i]) ? 1 : 0;
  }
  EXPECT_GT(infinite, 0u);
}

} // namespace
