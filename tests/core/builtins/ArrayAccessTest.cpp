//===- tests/core/builtins/ArrayAccessTest.cpp - Element reads ------------===//
#include "core/builtins/ArrayAccess.h"

#include "tests/core/builtins/ArrayTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace testvalues;

// Test that one position rounds to even and reads the default outside the array.
TEST(ArrayAccess, OnePosition) {
  const auto a = floats({10, 20, 30});
  const struct {
    double position;
    double expected;
  } cases[] = {{0.5, 10},
               {1.5, 30},
               {2.5, 30},
               {-0.5, 10},
               {-0.6, 0},
               {3, 0},
               {kNaN, 0},
               {kInf, 0},
               {-kInf, 0},
               {1e300, 0},
               {1.8446744073709552e19, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(c.expected, GC::item(a, c.position)) << c.position;
  EXPECT_EQ(GC::emptyString().get(), GC::item(strings({L"a"}), 1.0).get());
  EXPECT_EQ(0, GC::item(bools({}), 0.0));
}

// Test that row and column reads check each against its own count.
TEST(ArrayAccess, RowAndColumn) {
  const auto a = floats({1, 2, 3, 4, 5, 6}, 2);
  EXPECT_EQ(5, GC::item(a, 4.0));
  EXPECT_EQ(5, GC::item(a, 1.0, 1.0));
  EXPECT_EQ(0, GC::item(a, 1.0, 3.0));
  EXPECT_EQ(0, GC::item(a, 2.0, 0.0));
  EXPECT_EQ(0, GC::item(a, 0.0, 4.0));
  EXPECT_EQ(0, GC::item(a, kNaN, 0.0));
  EXPECT_EQ(0, GC::item(floats({}), 0.0, 0.0));
}

// Test that the array forms shape their results by the index arguments and never share the argument's list.
TEST(ArrayAccess, ArrayForms) {
  RecordingEnv env;
  const auto a = floats({1, 2, 3, 4, 5, 6}, 2);
  const auto f3 = GC::item(a, floats({2, 9, 0}));
  EXPECT_EQ((std::vector<double>{3, 0, 1}), valuesOf(f3));
  EXPECT_EQ(1u, f3->rows());
  EXPECT_EQ(3u, GC::item(a, floats({2, 9, 0}, 3))->rows());
  const auto all = GC::item(a, floats({0, 1, 2, 3, 4, 5}));
  EXPECT_NE(&a->elements(), &all->elements());

  const auto s = strings({L"a", L"b", L"c"});
  const auto f4 = GC::item(s, bools({0, 1, 1, 1}));
  EXPECT_EQ((std::vector<std::wstring>{L"b", L"c", L""}), valuesOf(f4));
  EXPECT_EQ((*s)[1].get(), (*f4)[0].get());
  EXPECT_EQ(GC::emptyString().get(), (*f4)[2].get());
  EXPECT_EQ(GC::emptyStringArray().get(), GC::item(s, bools({0, 0})).get());

  const auto f5 = GC::item(a, floats({1, 0, 7}), 2.0);
  EXPECT_EQ((std::vector<double>{6, 3, 0}), valuesOf(f5));
  EXPECT_EQ(3u, f5->rows());
  const auto f6 = GC::item(bools({1, 0, 1, 0, 1, 1}, 3), bools({1, 0, 1, 0, 0}), 1.0);
  EXPECT_EQ((std::vector<int>{0, 1}), valuesOf(f6));
  EXPECT_EQ(2u, f6->rows());
  const auto f7 = GC::item(a, 1.0, floats({2, 0}, 2));
  EXPECT_EQ((std::vector<double>{6, 4}), valuesOf(f7));
  EXPECT_EQ(1u, f7->rows());
  const auto f8 = GC::item(a, 0.0, bools({0, 1, 1}));
  EXPECT_EQ((std::vector<double>{2, 3}), valuesOf(f8));

  const auto f9 = GC::item(env, a, floats({1, 0}), floats({2, 2}));
  EXPECT_EQ((std::vector<double>{6, 6, 3, 3}), valuesOf(f9));
  EXPECT_EQ(2u, f9->rows());
  EXPECT_EQ(GC::emptyFloatArray().get(), GC::item(env, a, floats({}), floats({1})).get());
  EXPECT_EQ(GC::emptyFloatArray().get(), GC::item(env, a, floats({1}), bools({0})).get());
  const auto f12 = GC::item(env, a, bools({1, 1}), bools({0, 0, 1}));
  EXPECT_EQ((std::vector<double>{3, 6}), valuesOf(f12));
  EXPECT_EQ(2u, f12->rows());
  const auto f10 = GC::item(env, a, bools({0, 1}), floats({0, 1}));
  EXPECT_EQ((std::vector<double>{4, 5}), valuesOf(f10));
  const auto f11 = GC::item(env, a, floats({0}), bools({1, 0, 1}));
  EXPECT_EQ((std::vector<double>{1, 3}), valuesOf(f11));
}

// Test that empty index arrays and all-false masks answer the shared empty array of the element type.
TEST(ArrayAccess, SharedEmptyResults) {
  EXPECT_EQ(GC::emptyBoolArray().get(), GC::item(bools({1}), floats({})).get());
  EXPECT_EQ(GC::emptyFloatArray().get(), GC::item(floats({1}), bools({})).get());
  EXPECT_EQ(GC::emptyStringArray().get(), GC::item(strings({L"a"}), floats({}), 0.0).get());
  EXPECT_EQ(GC::emptyStringArray().get(), GC::item(strings({L"a"}), 0.0, bools({0})).get());
  // An empty array still answers arrays of defaults shaped by the indices.
  EXPECT_EQ((std::vector<double>{0, 0}), valuesOf(GC::item(floats({}), floats({0, 1}))));
}

// Test that a grid larger than the size limit throws before allocating.
TEST(ArrayAccess, GridSizeLimit) {
  RecordingEnv env;
  const auto a = floats({1});
  const auto thousand = floats(std::vector<double>(1000, 0));
  EXPECT_EQ(100000u, GC::item(env, a, thousand, floats(std::vector<double>(100, 0)))->size());
  EXPECT_EQ("Array size 101000 exceeds maximum size 100000",
            errorOf([&] { GC::item(env, a, thousand, floats(std::vector<double>(101, 0))); }));
  const auto big = floats(std::vector<double>(100000, 0));
  EXPECT_EQ("Array size 10000000000 exceeds maximum size 100000", errorOf([&] { GC::item(env, a, big, big); }));
  EXPECT_EQ("Array size 10000000000 exceeds maximum size 100000",
            errorOf([&] { GC::item(env, a, bools(std::vector<unsigned char>(100000, 1)), big); }));
}

} // namespace
