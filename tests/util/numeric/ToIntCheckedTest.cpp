//===- tests/util/numeric/ToIntCheckedTest.cpp - Checked conversions ------===//
#include "util/ToIntChecked.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Test that unsigned 64-bit conversions accept (-1, 2^64) and truncate.
TEST(ToIntChecked, Unsigned64) {
  // Truncation goes toward zero, so values between -1 and 0 give 0 and only -1.0 itself is out.
  EXPECT_EQ(0u, util::toIntChecked<std::uint64_t>(-0.9).value());
  EXPECT_EQ(0u, util::toIntChecked<std::uint64_t>(-0.0).value());
  // This is 2^64 - 2048, the largest double below 2^64, as doubles in that range lie 2048 apart.
  EXPECT_EQ(18446744073709549568u, util::toIntChecked<std::uint64_t>(18446744073709549568.0).value());
  for (const double bad : {-1.0, 18446744073709551616.0, 1e300, kNaN, kInf, -kInf})
    EXPECT_FALSE(util::toIntChecked<std::uint64_t>(bad)) << bad;
}

// Test that signed conversions accept exactly the values whose truncation fits.
TEST(ToIntChecked, Signed) {
  EXPECT_EQ(std::numeric_limits<std::int64_t>::min(), util::toIntChecked<std::int64_t>(-9223372036854775808.0).value());
  // The largest int64 has no exact double; this value, 2^63, is the first one too large. The next
  // line uses -2^63 - 2048, the nearest double below the minimum.
  EXPECT_FALSE(util::toIntChecked<std::int64_t>(9223372036854775808.0));
  EXPECT_FALSE(util::toIntChecked<std::int64_t>(-9223372036854777856.0));
  // A double can hold fractions beyond the 32-bit limits, so the test is on the truncated value:
  // -2147483648.9 still fits, -2147483649.0 does not.
  EXPECT_EQ(-2147483648, util::toIntChecked<std::int32_t>(-2147483648.9).value());
  EXPECT_FALSE(util::toIntChecked<std::int32_t>(-2147483649.0));
  EXPECT_EQ(2147483647, util::toIntChecked<std::int32_t>(2147483647.9).value());
  EXPECT_FALSE(util::toIntChecked<std::int32_t>(2147483648.0));
  EXPECT_FALSE(util::toIntChecked<std::int32_t>(kNaN));
  EXPECT_EQ(-3, util::toIntChecked<std::int32_t>(-3.7).value());
}

// Test that a narrower range refuses values outside it.
TEST(ToIntChecked, NarrowerRange) {
  EXPECT_EQ(7, util::toIntChecked<int>(7.5, 0, 10).value());
  // Both refused values fit an int, so the refusal comes from the given range.
  EXPECT_FALSE(util::toIntChecked<int>(11.0, 0, 10));
  EXPECT_FALSE(util::toIntChecked<int>(-1.0, 0, 10));
}

} // namespace
