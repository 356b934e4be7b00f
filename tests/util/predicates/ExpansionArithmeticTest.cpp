//===- tests/util/predicates/ExpansionArithmeticTest.cpp - Exact sums -----===//
#include "util/predicates/ExpansionArithmetic.h"

#include "support/PythonOracle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace util::predicates;

// "1" per line whose first expansion sums exactly to the sum of the second
// and third (kind "s") or to the second times the scalar (kind "m").
const char* const kExactSumScript = R"(
import sys
from fractions import Fraction as F
out = []
for line in sys.stdin:
    parts = line.split('|')
    if len(parts) < 3:
        continue
    kind = parts[0].strip()
    got = sum(F(float(t)) for t in parts[1].split())
    a = sum(F(float(t)) for t in parts[2].split())
    if kind == 's':
        want = a + sum(F(float(t)) for t in parts[3].split())
    else:
        want = a * F(float(parts[3]))
    out.append('1' if got == want else '0')
print(' '.join(out))
)";

// An expansion in the documented form: increasing magnitude, non-zero,
// non-overlapping (each component below half an ulp... of the next: its
// magnitude is below the next one's lowest set bit).
bool isExpansion(const double* h, int n) {
  for (int i = 0; i < n; ++i) {
    if (n > 1 && h[i] == 0.0)
      return false;
    if (i + 1 < n) {
      int exponent;
      std::frexp(h[i + 1], &exponent);
      // The lowest set bit of h[i + 1].
      double low = std::fabs(h[i + 1]);
      double bit = std::ldexp(1.0, exponent - 53);
      while (std::fmod(low, 2 * bit) == 0.0)
        bit *= 2;
      if (!(std::fabs(h[i]) < bit))
        return false;
    }
  }
  return true;
}

std::vector<double> randomExpansion(std::mt19937_64& rng) {
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::uniform_int_distribution<int> exponent(-40, 40);
  double x[4];
  twoTwoDiffOfProducts(std::ldexp(unit(rng), exponent(rng)), unit(rng), std::ldexp(unit(rng), exponent(rng)), unit(rng),
                       x);
  std::vector<double> e;
  for (double c : x)
    if (c != 0.0)
      e.push_back(c);
  if (e.empty())
    e.push_back(0.0);
  return e;
}

// One oracle line: kind | result | first operand | second operand.
void appendOracleLine(std::string& input, char kind, const double* result, int length, const std::vector<double>& first,
                      const std::vector<double>& second) {
  input += kind;
  input += '|';
  vrdtest::appendOracleNumbers(input, result, size_t(length));
  input += '|';
  vrdtest::appendOracleNumbers(input, first);
  input += '|';
  vrdtest::appendOracleNumbers(input, second);
  input += '\n';
}

// Test that the expansion sum and scaling are exact and give expansions
// without zero components, against rational arithmetic.
TEST(ExpansionArithmetic, SumAndScaleAreExact) {
  VRD_REQUIRE_PYTHON_MODULE("fractions", "python3");
  std::mt19937_64 rng(99);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::string input;
  int lines = 0;
  for (int trial = 0; trial < 300; ++trial) {
    const std::vector<double> e = randomExpansion(rng), f = randomExpansion(rng);
    double h[8];
    const int n = fastExpansionSumZeroElim(int(e.size()), e.data(), int(f.size()), f.data(), h);
    ASSERT_GE(n, 1);
    ASSERT_TRUE(isExpansion(h, n));
    appendOracleLine(input, 's', h, n, e, f);

    const double b = std::ldexp(unit(rng), int(trial % 60) - 30);
    double g[8];
    const int m = scaleExpansionZeroElim(int(e.size()), e.data(), b, g);
    ASSERT_GE(m, 1);
    ASSERT_TRUE(isExpansion(g, m));
    appendOracleLine(input, 'm', g, m, e, {b});
    lines += 2;
  }
  const std::vector<double> ok = vrdtest::parseOracleNumbers(vrdtest::runPython(kExactSumScript, input));
  ASSERT_EQ(ok.size(), size_t(lines));
  for (size_t i = 0; i < ok.size(); ++i)
    EXPECT_EQ(ok[i], 1.0) << "line " << i;
}

// Test that a sum cancelling to zero leaves one 0 component, and that
// scaling by 0 does too.
TEST(ExpansionArithmetic, ZeroResultIsOneComponent) {
  const double e[2] = {std::ldexp(1.0, -60), 1.0};
  const double f[2] = {-std::ldexp(1.0, -60), -1.0};
  double h[4];
  ASSERT_EQ(fastExpansionSumZeroElim(2, e, 2, f, h), 1);
  EXPECT_EQ(h[0], 0.0);
  ASSERT_EQ(scaleExpansionZeroElim(2, e, 0.0, h), 1);
  EXPECT_EQ(h[0], 0.0);
}

// Test the error-free transformations on cases whose error is known.
TEST(ExpansionArithmetic, ErrorFreeTransformations) {
  double x, y;
  twoSum(1.0, std::ldexp(1.0, -60), x, y);
  EXPECT_EQ(x, 1.0);
  EXPECT_EQ(y, std::ldexp(1.0, -60));
  fastTwoSum(1.0, -std::ldexp(1.0, -60), x, y);
  EXPECT_EQ(x, 1.0);
  EXPECT_EQ(y, -std::ldexp(1.0, -60));
  // (1 + 2^-30)^2 = 1 + 2^-29 + 2^-60.
  const double a = 1.0 + std::ldexp(1.0, -30);
  twoProduct(a, a, x, y);
  EXPECT_EQ(x, 1.0 + std::ldexp(1.0, -29));
  EXPECT_EQ(y, std::ldexp(1.0, -60));
  const double d = 1.0 - std::ldexp(1.0, -60);
  EXPECT_EQ(d, 1.0);
  EXPECT_EQ(twoDiffTail(1.0, std::ldexp(1.0, -60), d), -std::ldexp(1.0, -60));
  double hi, lo;
  split(0.1, hi, lo);
  EXPECT_EQ(hi + lo, 0.1);
  EXPECT_LE(std::fabs(lo), std::ldexp(std::fabs(hi), -26));
}

} // namespace
