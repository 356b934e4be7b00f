//===- tests/core/builtins/ConversionsTest.cpp - Conversion builtins ------===//
#include "core/builtins/Conversions.h"

#include "core/values/Constants.h"
#include "tests/core/builtins/BuiltinTestValues.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using namespace testvalues;

// Test that exactly the nine false texts are false.
TEST(Conversions, TruthOfTexts) {
  for (const wchar_t* t : {L"f", L"false", L"0", L"0.0", L"0.00", L"0.000", L"0.0000", L"0.00000", L"0.000000"})
    EXPECT_FALSE(GC::toBool(str(t))) << t;
  for (const wchar_t* t : {L"False", L" 0", L"0.0000000", L"", L"no", L"0 ", L"F", L"00", L"-0", L"true"})
    EXPECT_TRUE(GC::toBool(str(t))) << t;
}

// Test that only floats equal to zero are false.
TEST(Conversions, TruthOfFloats) {
  EXPECT_FALSE(GC::toBool(0.0));
  EXPECT_FALSE(GC::toBool(-0.0));
  EXPECT_TRUE(GC::toBool(std::numeric_limits<double>::quiet_NaN()));
  EXPECT_TRUE(GC::toBool(1e-300));
  EXPECT_TRUE(GC::toBool(-std::numeric_limits<double>::infinity()));
}

// Test that texts read as numbers through stringToFloat.
TEST(Conversions, NumberOfTexts) {
  EXPECT_EQ(1000.0, GC::toFloat(str(L"1e3")));
  EXPECT_EQ(-2.5, GC::toFloat(str(L"-2.5")));
  EXPECT_EQ(3.0, GC::toFloat(str(L"3 ")));
  EXPECT_EQ(12.0, GC::toFloat(str(L"12abc")));
  EXPECT_EQ(12.0, GC::toFloat(str(L"12.5kg")));
  EXPECT_TRUE(std::isnan(GC::toFloat(str(L""))));
  EXPECT_TRUE(std::isnan(GC::toFloat(str(L"-5x"))));
  // Leading white space is allowed by the shared text-to-number reading.
  EXPECT_EQ(3.0, GC::toFloat(str(L" 3")));
  EXPECT_EQ(1.0, GC::toFloat(true));
  EXPECT_EQ(0.0, GC::toFloat(false));
}

// Test that identity conversions and bool texts hand out existing objects.
TEST(Conversions, IdentitiesAndSharedTexts) {
  const auto s = str(L"abc");
  EXPECT_EQ(s.get(), GC::str(s).get());
  EXPECT_EQ(s.get(), GC::sel(s).get());
  const auto f = floats({1, 2});
  const auto b = bools({1, 0, 1});
  const auto t = strings({L"a"});
  EXPECT_EQ(f.get(), GC::floatArray(f).get());
  EXPECT_EQ(b.get(), GC::boolArray(b).get());
  EXPECT_EQ(t.get(), GC::stringArray(t).get());
  EXPECT_EQ(GC::trueString().get(), GC::str(true).get());
  EXPECT_EQ(GC::falseString().get(), GC::str(false).get());
  const auto texts = GC::stringArray(b);
  EXPECT_EQ(GC::trueString().get(), (*texts)[0].get());
  EXPECT_EQ(GC::falseString().get(), (*texts)[1].get());
  EXPECT_EQ(GC::trueString().get(), (*texts)[2].get());
  EXPECT_EQ(GC::emptyFloatArray().get(), GC::floatArray().get());
  EXPECT_EQ(GC::emptyBoolArray().get(), GC::boolArray().get());
  EXPECT_EQ(GC::emptyStringArray().get(), GC::stringArray().get());
  EXPECT_EQ(f->toString().get(), GC::str(f).get());
}

// Test that floats and arrays convert to their text forms.
TEST(Conversions, TextsOfFloatsAndArrays) {
  EXPECT_EQ(L"2", *GC::str(2.0));
  EXPECT_EQ(L"nan", *GC::str(-std::numeric_limits<double>::quiet_NaN()));
  EXPECT_EQ(L"1.0e16", *GC::str(1e16));
  EXPECT_EQ(L"(2)[true,false]", *GC::str(bools({1, 0})));
  EXPECT_EQ(L"(2)[a,b]", *GC::str(strings({L"a", L"b"})));
  EXPECT_EQ(L"(2)[1.5,-0]", show(GC::stringArray(floats({1.5, -0.0}))));
}

// Test that array conversions go element by element and keep the row count.
TEST(Conversions, ArrayConversionsKeepRows) {
  const auto m = GC::floatArray(bools({1, 0, 1, 0, 0, 1}, 2));
  EXPECT_EQ(2u, m->rows());
  EXPECT_EQ(3u, m->columns());
  EXPECT_EQ((std::vector<double>{1, 0, 1, 0, 0, 1}), m->elements());
  const auto empty = GC::floatArray(strings({}, 4));
  EXPECT_EQ(0u, empty->rows());
  EXPECT_EQ(0u, empty->size());
  EXPECT_EQ(L"(3)[1.5,12,nan]", show(GC::floatArray(strings({L"1.5", L"12px", L"x"}))));
  EXPECT_EQ(L"(3)[false,true,true]", show(GC::boolArray(floats({-0.0, 2, std::numeric_limits<double>::quiet_NaN()}))));
  EXPECT_EQ(L"(2x1)\n   false\n    true", show(GC::boolArray(strings({L"0.0", L"yes"}, 2))));
  EXPECT_EQ(3u, GC::stringArray(floats({1, 2, 3}, 3))->rows());
}

} // namespace
