//===- tests/util/format/FloatStringTest.cpp - Rule float text ------------===//
#include "util/format/FloatString.h"

#include "support/TestLocales.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

namespace {

std::wstring text(double x) {
  std::wstring s;
  util::appendFloatString(s, x);
  return s;
}

struct Row {
  double value;
  const wchar_t* expected;
};

const Row kRows[] = {
    {1, L"1"},
    {2.5, L"2.5"},
    {-2.5, L"-2.5"},
    {0.1, L"0.1"},
    {1.0 / 3.0, L"0.333333333333333"},
    {2.0 / 3.0, L"0.666666666666667"},
    {123456.789, L"123456.789"},
    {0.30000000000000004, L"0.3"},
    {99999.99999999999, L"100000"},
    {1e14, L"100000000000000."},
    {123456789012345.6, L"123456789012346."},
    {1e15, L"1000000000000000"},
    {1234567890123456.75, L"1234567890123456.75"},
    {1e16, L"1.0e16"},
    {1.5e20, L"1.5e20"},
    {12345678901234567890.0, L"1.234567890123457e19"},
    {1e-5, L"1.0e-05"},
    {1.000001e-5, L"0.00001000001"},
    {1.5e-7, L"1.5e-07"},
    {-0.0001, L"-0.0001"},
    {std::numeric_limits<double>::quiet_NaN(), L"nan"},
    {-std::numeric_limits<double>::quiet_NaN(), L"nan"},
    {std::numeric_limits<double>::infinity(), L"inf"},
    {-std::numeric_limits<double>::infinity(), L"-inf"},
    {0.0, L"0"},
    {-0.0, L"-0"},
    {1234567, L"1234567"},
    {-7, L"-7"},
    {100, L"100"},
    {100000000000000.5, L"100000000000001."},
    {419072621990030.5, L"419072621990031."},
    {0.5765285920155765, L"0.576528592015577"},
    {1.0000000000000002e-5, L"0.00001"},
    {2.5e-6, L"2.5e-06"},
    {5e-324, L"4.940656458412466e-324"},
    {1.7976931348623157e308, L"1.797693134862316e308"},
    {1e20, L"1.0e20"},
};

// Test that documented values, halves and boundaries read byte for byte as listed.
TEST(FloatString, TableOfTexts) {
  for (const Row& r : kRows)
    EXPECT_EQ(std::wstring(r.expected), text(r.value)) << r.expected;
}

// Test that the NaN of 0/0, whose sign bit is set on x86-64, reads "nan".
TEST(FloatString, NegativeNaNReadsNan) {
  volatile double zero = 0.0;
  const double nan = zero / zero;
  EXPECT_EQ(L"nan", text(nan));
  EXPECT_EQ(L"nan", text(std::copysign(nan, -1.0)));
}

// Test that the text is appended behind what the string holds.
TEST(FloatString, AppendsToExistingText) {
  std::wstring s = L"x";
  util::appendFloatString(s, 1e14);
  util::appendFloatString(s, 3.0);
  EXPECT_EQ(L"x100000000000000.3", s);
}

// Test that a global locale with a decimal comma changes no text.
TEST(FloatString, TextsIgnoreTheGlobalLocale) {
  {
    vrdtest::ScopedGlobalLocale guard(vrdtest::makeGroupingLocale());
    std::ostringstream streamed; // the locale is in force for ordinary streams
    streamed << 0.5;
    EXPECT_EQ("0,5", streamed.str());
    for (const Row& r : kRows)
      EXPECT_EQ(std::wstring(r.expected), text(r.value)) << r.expected;
  }
  VRD_LOAD_TEST_LOCALE(german, "de_DE.UTF-8");
  vrdtest::ScopedGlobalLocale guard(*german);
  for (const Row& r : kRows)
    EXPECT_EQ(std::wstring(r.expected), text(r.value)) << r.expected;
}

} // namespace
