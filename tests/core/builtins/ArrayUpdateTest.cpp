//===- tests/core/builtins/ArrayUpdateTest.cpp - Copy-on-write updates ----===//
#include "core/builtins/ArrayUpdate.h"

#include "tests/core/builtins/ArrayTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace testvalues;

// Test that the single-position forms grow right on one row and down on several rows.
TEST(ArrayUpdate, PositionForms) {
  RecordingEnv env;
  const auto a = floats({1, 2, 3});
  // Position 5 needs six elements, so zeros fill positions 3 and 4 before the 9. An array of one
  // row gains columns, not rows.
  const auto grown = GC::setElems(env, a, 5.0, 9.0);
  EXPECT_EQ((std::vector<double>{1, 2, 3, 0, 0, 9}), valuesOf(grown));
  EXPECT_EQ(1u, grown->rows());
  // Positions are rounded first: -0.4 becomes 0 and is valid, while -0.6 below becomes -1 and is
  // not.
  EXPECT_EQ((std::vector<double>{9, 2, 3}), valuesOf(GC::setElems(env, a, -0.4, 9.0)));
  // Without a valid position the argument itself comes back, so these checks compare pointers, not
  // values.
  EXPECT_EQ(a.get(), GC::setElems(env, a, kNaN, 9.0).get());
  EXPECT_EQ(a.get(), GC::setElems(env, a, -kInf, 9.0).get());
  EXPECT_EQ(a.get(), GC::setElems(env, a, -0.6, 9.0).get());

  const auto m = floats({1, 2, 3, 4, 5, 6}, 2);
  // Several rows keep their 3 columns, so position 7 is row 2, column 1, and a whole third row is
  // added.
  const auto down = GC::setElems(env, m, 7.0, 9.0);
  EXPECT_EQ((std::vector<double>{1, 2, 3, 4, 5, 6, 0, 9, 0}), valuesOf(down));
  EXPECT_EQ(3u, down->rows());
  // Column 4 widens both rows to 5, so the second row moves from index 3 to index 5.
  const auto right = GC::setElems(env, m, 0.0, 4.0, 9.0);
  EXPECT_EQ((std::vector<double>{1, 2, 3, 0, 9, 4, 5, 6, 0, 0}), valuesOf(right));
  EXPECT_EQ(2u, right->rows());

  const auto b = GC::setElems(env, bools({}), 2.0, true);
  EXPECT_EQ((std::vector<int>{0, 0, 1}), valuesOf(b));
  EXPECT_EQ(1u, b->rows());

  const auto s = strings({L"a"});
  const auto value = str(L"v");
  // The gap holds the shared empty string, not null, and the old and the written strings are
  // shared, not copied.
  const auto sg = GC::setElems(env, s, 2.0, value);
  EXPECT_EQ((std::vector<std::wstring>{L"a", L"", L"v"}), valuesOf(sg));
  EXPECT_EQ(GC::emptyString().get(), (*sg)[1].get());
  EXPECT_EQ(value.get(), (*sg)[2].get());
  EXPECT_EQ((*s)[0].get(), (*sg)[0].get());
}

// Test that the index-array forms find the largest position first and write in order, the later entry winning.
TEST(ArrayUpdate, IndexForms) {
  RecordingEnv env;
  const auto m = floats({1, 2, 3, 4, 5, 6}, 2);
  // The largest row, 3, fixes the size at 4 rows of 3 before the writes at 0*3+1 = 1 and 3*3+1 =
  // 10.
  const auto f5 = GC::setElems(env, m, floats({0, 3}), 1.0, 9.0);
  EXPECT_EQ((std::vector<double>{1, 9, 3, 4, 5, 6, 0, 0, 0, 0, 9, 0}), valuesOf(f5));
  EXPECT_EQ(4u, f5->rows());
  const auto f7 = GC::setElems(env, m, 1.0, floats({4}), 9.0);
  EXPECT_EQ((std::vector<double>{1, 2, 3, 0, 0, 4, 5, 6, 0, 9}), valuesOf(f7));
  EXPECT_EQ(2u, f7->rows());
  EXPECT_EQ(m.get(), GC::setElems(env, m, floats({kNaN, -2}), 1.0, 9.0).get());
  EXPECT_EQ(m.get(), GC::setElems(env, m, floats({0}), kNaN, 9.0).get());

  const auto a = floats({1, 2, 3});
  EXPECT_EQ((std::vector<double>{8, 2, 3}), valuesOf(GC::setElems(env, a, floats({0, 0}), floats({7, 8}))));
  // The NaN entry is skipped together with its value 8, so position 4 gets 7 and position 0 gets
  // 9.
  const auto f3 = GC::setElems(env, a, floats({4, kNaN, 0}), floats({7, 8, 9}));
  EXPECT_EQ((std::vector<double>{9, 2, 3, 0, 7}), valuesOf(f3));
  // A bool array selects the positions of its true entries, here 0 and 2, and needs one value per
  // true entry.
  const auto f4 = GC::setElems(env, a, bools({1, 0, 1}), floats({7, 8}));
  EXPECT_EQ((std::vector<double>{7, 2, 8}), valuesOf(f4));
  EXPECT_EQ(a.get(), GC::setElems(env, a, bools({0, 0}), 9.0).get());
  EXPECT_EQ(a.get(), GC::setElems(env, a, bools({0, 0}), GC::emptyFloatArray()).get());

  // Form 9 keeps the value array aligned by counting invalid entries too.
  const auto f9 = GC::setElems(env, m, floats({kNaN, 1}), floats({0, 2}), floats({1, 2, 3, 4}, 2));
  // The NaN row uses up the value row {1, 2}; row 1 then takes 3 at column 0 and 4 at column 2.
  EXPECT_EQ((std::vector<double>{1, 2, 3, 3, 5, 4}), valuesOf(f9));
  EXPECT_EQ(2u, f9->rows());
  const auto f12 = GC::setElems(env, m, bools({0, 1}), bools({1, 0, 1}), 0.0);
  EXPECT_EQ((std::vector<double>{1, 2, 3, 0, 5, 0}), valuesOf(f12));
  const auto f10 = GC::setElems(env, m, bools({1}), floats({5}), 7.0);
  EXPECT_EQ((std::vector<double>{1, 2, 3, 0, 0, 7, 4, 5, 6, 0, 0, 0}), valuesOf(f10));
  const auto f11 = GC::setElems(env, m, floats({1}), bools({1}), floats({7}));
  EXPECT_EQ((std::vector<double>{1, 2, 3, 7, 5, 6}), valuesOf(f11));
  const auto f6 = GC::setElems(env, m, bools({0, 1}), 0.0, floats({7}));
  EXPECT_EQ((std::vector<double>{1, 2, 3, 7, 5, 6}), valuesOf(f6));
  const auto f8 = GC::setElems(env, m, 0.0, bools({0, 1}), 7.0);
  EXPECT_EQ((std::vector<double>{1, 7, 3, 4, 5, 6}), valuesOf(f8));
}

// Test that the first applicable error wins and the argument is never changed.
TEST(ArrayUpdate, Errors) {
  RecordingEnv env;
  const auto a = floats({1, 2, 3});
  const auto m = floats({1, 2, 3, 4, 5, 6}, 2);
  const auto before = *a->toString();
  EXPECT_EQ("Array sizes do not match: 2 vs. 3", errorOf([&] {
              GC::setElems(env, a, floats({0, 2}), floats({7, 8, 9}));
            }));
  // The counts are compared before the positions are judged, so the huge position is not what gets
  // reported.
  EXPECT_EQ("Array sizes do not match: 1 vs. 2", errorOf([&] {
              GC::setElems(env, a, floats({1e300}), floats({1, 2}));
            }));
  // The left number counts true entries; the mask length of 3 would have matched.
  EXPECT_EQ("Array sizes do not match: 2 vs. 3", errorOf([&] {
              GC::setElems(env, a, bools({1, 0, 1}), floats({7, 8, 9}));
            }));
  EXPECT_EQ("Array sizes do not match: 0 vs. 1", errorOf([&] { GC::setElems(env, a, bools({0}), floats({7})); }));
  // A NaN row leaves no position at all, so the huge column is not an error. With the valid row 1
  // below it is.
  EXPECT_EQ("no error", errorOf([&] { EXPECT_EQ(a.get(), GC::setElems(env, a, floats({kNaN}), 1e300, 9.0).get()); }));
  EXPECT_EQ("Array size exceeds maximum size", errorOf([&] { GC::setElems(env, a, floats({1}), 1e300, 9.0); }));
  EXPECT_EQ("Array dimensions do not match: (2x1) vs. (1x2)", errorOf([&] {
              GC::setElems(env, m, floats({0, 1}), floats({2}), floats({1, 2}));
            }));
  // The shape check also runs when no row is given: 0 rows by 1 column is not the 0x0 of the empty
  // array.
  EXPECT_EQ("Array dimensions do not match: (0x1) vs. (0x0)",
            errorOf([&] { GC::setElems(env, m, floats({}), floats({2}), GC::emptyFloatArray()); }));
  EXPECT_EQ(m.get(), GC::setElems(env, m, floats({}), floats({}), GC::emptyFloatArray()).get());
  EXPECT_EQ("Array size exceeds maximum size", errorOf([&] { GC::setElems(env, a, 1e300, 9.0); }));
  // This is 2^64, one past the largest unsigned 64-bit value.
  EXPECT_EQ("Array size exceeds maximum size", errorOf([&] { GC::setElems(env, a, 1.8446744073709552e19, 9.0); }));
  EXPECT_EQ("Array size exceeds maximum size", errorOf([&] {
              GC::setElems(env, a, floats({0, 1.8446744073709552e19}), 9.0);
            }));
  // 1e18 still fits 64 bits, so the needed size can be named in the message.
  EXPECT_EQ("Array size 1000000000000000001 exceeds maximum size 100000",
            errorOf([&] { GC::setElems(env, a, 1e18, 9.0); }));
  // Each position of 2^63 fits 64 bits, but rows times columns does not.
  EXPECT_EQ("Array size exceeds maximum size",
            errorOf([&] { GC::setElems(env, m, 9.2233720368547758e18, 9.2233720368547758e18, 9.0); }));
  env.maxSize = 10;
  EXPECT_EQ("Array size 11 exceeds maximum size 10", errorOf([&] { GC::setElems(env, a, 10.0, 9.0); }));
  EXPECT_EQ(10u, GC::setElems(env, a, 9.0, 9.0)->size());
  // The limit applies to growth only: 20 elements stay writable under a limit of 10.
  EXPECT_EQ(20u, GC::setElems(env, floats(std::vector<double>(20, 1)), 1.0, 9.0)->size());
  // A negative limit counts as 0, and writes inside the array still work.
  for (const std::int32_t limit : {0, -5}) {
    env.maxSize = limit;
    EXPECT_EQ("Array size 4 exceeds maximum size 0", errorOf([&] { GC::setElems(env, a, 3.0, 9.0); }));
    EXPECT_EQ((std::vector<double>{1, 9, 3}), valuesOf(GC::setElems(env, a, 1.0, 9.0)));
  }
  EXPECT_EQ(before, *a->toString());
  // The elements are compared as well, because an array hands out the same text object again and
  // the text alone could hide a change.
  EXPECT_EQ((std::vector<double>{1, 2, 3}), valuesOf(a));
  EXPECT_EQ(1u, a->rows());
  EXPECT_EQ(2u, m->rows());
  EXPECT_EQ((std::vector<double>{1, 2, 3, 4, 5, 6}), valuesOf(m));
}

// Test that a write inside the array copies the list instead of sharing it.
TEST(ArrayUpdate, ResultNeverSharesTheList) {
  RecordingEnv env;
  const auto a = floats({1, 2, 3});
  // Position 1 already holds 2, so the values stay equal and only the address of the list can
  // reveal a copy.
  const auto r = GC::setElems(env, a, 1.0, 2.0);
  EXPECT_NE(&a->elements(), &r->elements());
  EXPECT_EQ(valuesOf(a), valuesOf(r));
}

} // namespace
