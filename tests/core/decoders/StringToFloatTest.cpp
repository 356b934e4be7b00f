//===- tests/core/decoders/StringToFloatTest.cpp - Number of a text -------===//
#include "core/decoders/StringToFloat.h"

#include "support/TestLocales.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Checks stringToFloat against a table of texts and expected numbers, then repeats a few readings
// under other global locales. A NaN in the expected field selects an isnan check, because NaN
// never compares equal to itself.
struct Row {
  const wchar_t* text;
  double expected; // NaN: expect NaN
};

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// A text that is a number apart from surrounding blanks is read in full; otherwise only its
// leading digits count, so "12.5px" gives 12, not 12.5. That prefix takes no sign, so "-5x" is
// NaN.
const Row kRows[] = {
    {L"3.5", 3.5},
    {L" 7", 7},
    {L" 4 ", 4},
    {L"12px", 12},
    {L"12.5px", 12},
    {L"1,5", 1},
    {L".5", 0.5},
    {L"-2e3", -2000},
    {L"abc", kNaN},
    {L"", kNaN},
    {L"nan", kNaN},
    {L"inf", kInf},
    {L"-inf", -kInf},
    {L"1e3", 1000},
    {L"-2.5", -2.5},
    {L"3 ", 3},
    {L"12abc", 12},
    {L"-5x", kNaN},
    {L"+4", 4},
    {L"5.", 5},
    {L"\t8\n", 8},
    {L"   ", kNaN},
    {L" 12 px", 12},
    {L"0x10", 0},
    {L"1e", 1},
    {L"\x00A0"
     L"3",
     kNaN},
    {L"9\x00A0", 9},
    {L"1 2", 1},
    {L"007", 7},
    {L"-0", -0.0},
};

// Test that whole texts, digit prefixes and texts without a number read as documented.
TEST(StringToFloat, Table) {
  for (const Row& r : kRows) {
    const double v = stringToFloat(r.text);
    if (std::isnan(r.expected))
      EXPECT_TRUE(std::isnan(v)) << r.text << " gave " << v;
    else
      EXPECT_EQ(r.expected, v) << r.text;
  }
  // -0.0 equals 0.0, so the table alone would not notice a lost sign.
  EXPECT_TRUE(std::signbit(stringToFloat(L"-0")));
}

// Test that a decimal-comma global locale does not change the reading.
TEST(StringToFloat, IgnoresTheGlobalLocale) {
  {
    // The inner block ends this locale before the German one is set.
    vrdtest::ScopedGlobalLocale guard(vrdtest::makeGroupingLocale());
    EXPECT_EQ(3.5, stringToFloat(L"3.5"));
    EXPECT_EQ(1.0, stringToFloat(L"1,5"));
  }
  VRD_LOAD_TEST_LOCALE(german, "de_DE.UTF-8");
  vrdtest::ScopedGlobalLocale guard(*german);
  EXPECT_EQ(3.5, stringToFloat(L"3.5"));
  EXPECT_EQ(1.0, stringToFloat(L"1,5"));
  // Here the digit prefix is read after a leading blank.
  EXPECT_EQ(12.0, stringToFloat(L" 12,5px"));
}

} // namespace
