//===- tests/core/builtins/ArrayQueriesTest.cpp - Queries and transpose ---===//
#include "core/builtins/ArrayQueries.h"

#include "core/values/Constants.h"
#include "tests/core/builtins/ArrayTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace testvalues;

// Test that findFirst matches exactly for a zero tolerance of either sign and never for a negative or NaN one.
TEST(ArrayQueries, FindFirstFloat) {
  const auto a = floats({1, 2.0005, 2});
  EXPECT_EQ(1, GC::findFirst(*a, 2, 0.001));
  EXPECT_EQ(2, GC::findFirst(*a, 2, 0));
  EXPECT_EQ(2, GC::findFirst(*a, 2, -0.0));
  EXPECT_EQ(2, GC::index(*a, 2));
  EXPECT_EQ(-1, GC::findFirst(*a, 2, -1));
  EXPECT_EQ(-1, GC::findFirst(*a, 2, kNaN));
  EXPECT_EQ(-1, GC::findFirst(*floats({kNaN}), kNaN, 0));
  EXPECT_EQ(0, GC::findFirst(*floats({0, 1}), -0.0, 0));
  EXPECT_EQ(1, GC::index(*a, 2, 0.001));
}

// Test that bool and string searches compare values exactly.
TEST(ArrayQueries, FindFirstBoolAndString) {
  EXPECT_EQ(-1, GC::findFirst(*bools({0, 0}), true));
  EXPECT_EQ(0, GC::index(*bools({0, 0}), false));
  const auto s = strings({L"ab", L"AB", L"ab"});
  EXPECT_EQ(1, GC::index(*s, str(L"AB")));
  EXPECT_EQ(-1, GC::findFirst(*s, str(L"a")));
}

// Test that sums add strictly left to right and concatenate strings.
TEST(ArrayQueries, Sum) {
  EXPECT_EQ(0.0, GC::sum(*floats({1e16, 1, -1e16})));
  EXPECT_EQ(2.0, GC::sum(*bools({1, 0, 1})));
  EXPECT_EQ(L"abc", *GC::sum(*strings({L"a", L"b", L"c"})));
  EXPECT_EQ(L"", *GC::sum(*strings({})));
  EXPECT_EQ(0.0, GC::sum(*floats({})));
}

// Test that size, nRows and nColumns answer the shape, 0 for an empty array.
TEST(ArrayQueries, Shape) {
  const auto a = floats({1, 2, 3, 4, 5, 6}, 2);
  EXPECT_EQ(6, GC::size(*a));
  EXPECT_EQ(2, GC::nRows(*a));
  EXPECT_EQ(3, GC::nColumns(*a));
  const auto e = floats({}, 3);
  EXPECT_EQ(0, GC::size(*e));
  EXPECT_EQ(0, GC::nRows(*e));
  EXPECT_EQ(0, GC::nColumns(*e));
}

// Test that transpose exchanges rows and columns and hands back arrays of fewer than two elements.
TEST(ArrayQueries, Transpose) {
  const auto a = floats({1, 2, 3, 4, 5, 6}, 2);
  const auto t = GC::transpose(a);
  EXPECT_EQ((std::vector<double>{1, 4, 2, 5, 3, 6}), valuesOf(t));
  EXPECT_EQ(3u, t->rows());
  const auto back = GC::transpose(t);
  EXPECT_EQ(valuesOf(a), valuesOf(back));
  EXPECT_EQ(2u, back->rows());
  const auto row = strings({L"a", L"b", L"c"});
  const auto column = GC::transpose(row);
  EXPECT_EQ(3u, column->rows());
  EXPECT_NE(&row->elements(), &column->elements());
  EXPECT_EQ((*row)[1].get(), (*column)[1].get());
  EXPECT_EQ(1u, GC::transpose(column)->rows());
  const auto one = bools({1});
  EXPECT_EQ(one.get(), GC::transpose(one).get());
  const auto none = floats({});
  EXPECT_EQ(none.get(), GC::transpose(none).get());
}

} // namespace
