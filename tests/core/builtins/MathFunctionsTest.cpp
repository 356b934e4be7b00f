//===- tests/core/builtins/MathFunctionsTest.cpp - Math builtins ----------===//
#include "core/builtins/MathFunctions.h"

#include "core/values/Constants.h"
#include "support/TestLocales.h"
#include "tests/core/builtins/ArrayTestSupport.h"

#include <gtest/gtest.h>

#include <cfloat>

namespace {

using namespace testvalues;

// Test that the trigonometric functions in degrees give the exact doubles.
TEST(MathFunctions, TrigonometryInDegrees) {
  RecordingEnv env;
  EXPECT_EQ(0.49999999999999994, GC::sin(30));
  EXPECT_EQ(6.123233995736766e-17, GC::cos(90));
  EXPECT_EQ(0.9999999999999999, GC::tan(45));
  EXPECT_EQ(90.0, GC::atan2(1, 0));
  EXPECT_EQ(180.0, GC::atan2(0, -1));
  EXPECT_EQ(45.0, GC::atan(1));
  EXPECT_EQ(180.0, GC::acos(env, -1));
  EXPECT_EQ(0.0, GC::acos(env, 1));
  EXPECT_EQ(-90.0, GC::asin(env, -1));
  EXPECT_TRUE(env.warnings.empty());
}

// Test that rint rounds halves to even and the rounding keeps signed zeros.
TEST(MathFunctions, Rounding) {
  EXPECT_EQ(0.0, GC::rint(0.5));
  EXPECT_EQ(2.0, GC::rint(1.5));
  EXPECT_EQ(2.0, GC::rint(2.5));
  EXPECT_EQ(-2.0, GC::rint(-2.5));
  EXPECT_EQ(bitsOf(-0.0), bitsOf(GC::rint(-0.5)));
  EXPECT_EQ(-1.0, GC::floor(-0.5));
  EXPECT_EQ(bitsOf(-0.0), bitsOf(GC::ceil(-0.5)));
  EXPECT_EQ(L"(3)[0,2,-2]", show(GC::rint(floats({0.5, 2.5, -2.5}))));
  EXPECT_EQ(L"(2x1)\n   -1\n    2", show(GC::floor(floats({-0.5, 2.5}, 2))));
  EXPECT_EQ(L"(2)[-0,3]", show(GC::ceil(floats({-0.5, 2.5}))));
}

// Test that abs clears the sign bit, of -0 and NaN too.
TEST(MathFunctions, AbsClearsTheSignBit) {
  const auto r = GC::abs(floats({-1, -0.0, 2}));
  EXPECT_EQ(L"(3)[1,0,2]", show(r));
  EXPECT_EQ(bitsOf(0.0), bitsOf((*r)[1]));
  EXPECT_FALSE(std::signbit(GC::abs(-kNaN)));
  EXPECT_EQ(GC::emptyFloatArray().get(), GC::abs(floats({}, 2)).get());
}

// Test that invalid sqrt, acos and asin arguments warn once and answer a positive NaN.
TEST(MathFunctions, InvalidArgumentsWarnAndAnswerNaN) {
  RecordingEnv env;
  const double r = GC::sqrt(env, -4);
  EXPECT_TRUE(std::isnan(r));
  EXPECT_FALSE(std::signbit(r));
  ASSERT_EQ(1u, env.warnings.size());
  EXPECT_EQ(L"Invalid argument: -4.000000. Returning NaN. Argument must not be negative.", env.warnings[0]);
  const double c = GC::acos(env, 1.0000001);
  EXPECT_TRUE(std::isnan(c));
  EXPECT_FALSE(std::signbit(c));
  ASSERT_EQ(2u, env.warnings.size());
  EXPECT_EQ(L"Invalid argument: 1.000000. Returning NaN. Argument must be in [-1,1].", env.warnings[1]);
  EXPECT_TRUE(std::isnan(GC::asin(env, -2)));
  ASSERT_EQ(3u, env.warnings.size());
  EXPECT_EQ(L"Invalid argument: -2.000000. Returning NaN. Argument must be in [-1,1].", env.warnings[2]);
  EXPECT_TRUE(env.errors.empty());
}

// Test that sqrt of -0 and of NaN answer without a warning.
TEST(MathFunctions, SqrtOfNegativeZeroAndNaN) {
  RecordingEnv env;
  EXPECT_EQ(bitsOf(-0.0), bitsOf(GC::sqrt(env, -0.0)));
  EXPECT_TRUE(std::isnan(GC::sqrt(env, kNaN)));
  EXPECT_EQ(3.0, GC::sqrt(env, 9));
  EXPECT_TRUE(env.warnings.empty());
}

// Test that the logarithms, exp and pow answer the standard results.
TEST(MathFunctions, LogarithmsExpAndPow) {
  EXPECT_EQ(-kInf, GC::ln(0));
  EXPECT_TRUE(std::isnan(GC::ln(-1)));
  EXPECT_EQ(3.0, GC::log10(1000));
  EXPECT_EQ(1.0, GC::exp(0));
  EXPECT_EQ(8.0, GC::pow(2, 3));
  EXPECT_EQ(0.5, GC::pow(4, -0.5));
}

// Test that isnan, isinf and isNull classify floats, strings and arrays.
TEST(MathFunctions, NanInfAndNullTests) {
  EXPECT_TRUE(GC::isnan(kNaN));
  EXPECT_TRUE(GC::isnan(-kNaN));
  EXPECT_FALSE(GC::isinf(DBL_MAX));
  EXPECT_TRUE(GC::isinf(-kInf));
  EXPECT_TRUE(GC::isNull(kNaN));
  EXPECT_FALSE(GC::isNull(kInf));
  EXPECT_TRUE(GC::isNull(str(L"\xE000")));
  EXPECT_FALSE(GC::isNull(str(L"\xE000x")));
  EXPECT_FALSE(GC::isNull(str(L"")));
  EXPECT_EQ(L"(3)[false,true,false]", show(GC::isNull(strings({L"", L"\xE000", L"x"}))));
  EXPECT_EQ(L"(3)[true,false,false]", show(GC::isnan(floats({kNaN, kInf, 1}))));
  EXPECT_EQ(L"(3)[false,true,true]", show(GC::isinf(floats({kNaN, kInf, -kInf}))));
  EXPECT_EQ(L"(2)[true,false]", show(GC::isNull(floats({kNaN, 0}))));
  EXPECT_EQ(GC::emptyBoolArray().get(), GC::isNull(GC::emptyStringArray()).get());
}

// Test that a decimal-comma global locale changes neither warnings nor texts.
TEST(MathFunctions, WarningsIgnoreTheGlobalLocale) {
  auto check = [] {
    RecordingEnv env;
    (void)GC::sqrt(env, -4);
    ASSERT_EQ(1u, env.warnings.size());
    EXPECT_EQ(L"Invalid argument: -4.000000. Returning NaN. Argument must not be negative.", env.warnings[0]);
    EXPECT_EQ(L"(2)[0.5,1234567]", show(GC::abs(floats({-0.5, 1234567}))));
  };
  {
    vrdtest::ScopedGlobalLocale guard(vrdtest::makeGroupingLocale());
    check();
  }
  VRD_LOAD_TEST_LOCALE(german, "de_DE.UTF-8");
  vrdtest::ScopedGlobalLocale guard(*german);
  check();
}

} // namespace
