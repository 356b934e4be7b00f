//===- tests/codecs/common/OutputPrecisionTest.cpp - Rounding of written values
#include "codecs/common/OutputPrecision.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Test the rounding step, scale and digit count of precision options,
// including values that mean "no rounding".
TEST(OutputPrecision, StepScaleDigits) {
  struct Case {
    double p;
    double step;
    double scale;
    uint64_t digits;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {1e-5, 0.00001, 100000, 5}, {1, 1, 1, 0}, {0.001, 0.001, 1000, 3}, {0.0015, 0.001, 1000, 3}, {0.01, 0.01, 100, 2},
      {10, 0.1, 10, 1},           {0, 0, 0, 0}, {1e-9, 1e-9, 0, 0},      {1e-8, 1e-8, 0, 0},       {-1, -1, 0, 0},
      {inf, inf, 0, 0},
  };
  for (const Case& c : cases) {
    const common::OutputPrecision r = common::computeOutputPrecision(c.p);
    EXPECT_EQ(c.step, r.step) << c.p;
    EXPECT_EQ(c.scale, r.scale) << c.p;
    EXPECT_EQ(c.digits, r.digits) << c.p;
  }
  const common::OutputPrecision nan = common::computeOutputPrecision(std::nan(""));
  EXPECT_TRUE(std::isnan(nan.step));
  EXPECT_EQ(0.0, nan.scale);
  EXPECT_EQ(0u, nan.digits);
}

} // namespace
