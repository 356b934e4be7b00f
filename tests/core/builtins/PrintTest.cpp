//===- tests/core/builtins/PrintTest.cpp - The print builtin --------------===//
#include "core/builtins/Print.h"

#include "tests/core/builtins/BuiltinTestValues.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using namespace testvalues;

// Test that each print appends one line in call order.
TEST(Print, AppendsOneLinePerCall) {
  RecordingEnv env;
  EXPECT_EQ(L"a", *GC::print(env, str(L"a")));
  EXPECT_EQ(2.0, GC::print(env, 2.0));
  EXPECT_TRUE(GC::print(env, true));
  EXPECT_EQ(L"a\n2\ntrue\n", env.print);
}

// Test that the empty string prints a lone line feed and NaN prints "nan".
TEST(Print, EmptyStringAndNaN) {
  RecordingEnv env;
  (void)GC::print(env, str(L""));
  EXPECT_EQ(L"\n", env.print);
  (void)GC::print(env, -std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(L"\nnan\n", env.print);
  EXPECT_FALSE(GC::print(env, false));
  EXPECT_EQ(L"\nnan\nfalse\n", env.print);
}

// Test that strings and arrays come back as the same objects, arrays in their text.
TEST(Print, AnswersTheSameObjects) {
  RecordingEnv env;
  const auto s = str(L"s");
  const auto f = floats({1, 2});
  const auto b = bools({1, 0, 0, 1}, 2);
  const auto t = strings({L"x"});
  EXPECT_EQ(s.get(), GC::print(env, s).get());
  EXPECT_EQ(f.get(), GC::print(env, f).get());
  EXPECT_EQ(b.get(), GC::print(env, b).get());
  EXPECT_EQ(t.get(), GC::print(env, t).get());
  EXPECT_EQ(L"s\n(2)[1,2]\n(2x2)\n    true   false\n   false    true\n(1)[x]\n", env.print);
  EXPECT_TRUE(env.warnings.empty());
}

} // namespace
