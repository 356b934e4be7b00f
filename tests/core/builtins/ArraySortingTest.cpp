//===- tests/core/builtins/ArraySortingTest.cpp - Index sorting -----------===//
#include "core/builtins/ArraySorting.h"

#include "core/values/Constants.h"
#include "tests/core/builtins/ArrayTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace testvalues;

// Test that element positions are sorted within rows, NaN last, and answered with the source's row count.
TEST(ArraySorting, SortIndices) {
  const auto a = GC::sortIndices(*floats({3, kNaN, 1, kNaN, 2}));
  EXPECT_EQ((std::vector<double>{2, 4, 0, 1, 3}), valuesOf(a));
  EXPECT_EQ(1u, a->rows());
  const auto b = GC::sortIndices(*floats({5, 4, 1, 2}, 2));
  EXPECT_EQ((std::vector<double>{1, 0, 2, 3}), valuesOf(b));
  EXPECT_EQ(2u, b->rows());
  const auto column = GC::sortIndices(*floats({3, 2, 1}, 3));
  EXPECT_EQ((std::vector<double>{0, 1, 2}), valuesOf(column));
  EXPECT_EQ(3u, column->rows());
  EXPECT_EQ((std::vector<double>{1, 2, 0}), valuesOf(GC::sortIndices(*strings({L"b", L"B", L"a"}))));
  EXPECT_EQ((std::vector<double>{0, 1}), valuesOf(GC::sortIndices(*floats({0.0, -0.0}))));
  EXPECT_EQ((std::vector<double>{0, 1}), valuesOf(GC::sortIndices(*floats({-0.0, 0.0}))));
}

// Test that rows are ordered column by column, stably, NaN rows last.
TEST(ArraySorting, SortRowIndices) {
  const auto a = GC::sortRowIndices(*floats({2, 1, 1, 9, 2, 0}, 3));
  EXPECT_EQ((std::vector<double>{1, 2, 0}), valuesOf(a));
  EXPECT_EQ(1u, a->rows());
  EXPECT_EQ((std::vector<double>{1, 0, 2}), valuesOf(GC::sortRowIndices(*floats({kNaN, 1, kNaN}, 3))));
  EXPECT_EQ((std::vector<double>{1, 0}), valuesOf(GC::sortRowIndices(*strings({L"b", L"a", L"a", L"a"}, 2))));
}

// Test that empty and single sources answer the shared constants.
TEST(ArraySorting, SharedResults) {
  EXPECT_EQ(GC::emptyFloatArray().get(), GC::sortIndices(*floats({})).get());
  EXPECT_EQ(GC::emptyFloatArray().get(), GC::sortIndices(*strings({})).get());
  EXPECT_EQ(GC::singleZeroFloatArray().get(), GC::sortIndices(*floats({7})).get());
  EXPECT_EQ(GC::emptyFloatArray().get(), GC::sortRowIndices(*floats({})).get());
  EXPECT_EQ(GC::singleZeroFloatArray().get(), GC::sortRowIndices(*floats({1, 2, 3})).get());
  EXPECT_EQ(GC::singleZeroFloatArray().get(), GC::sortRowIndices(*strings({L"x", L"y"})).get());
}

} // namespace
