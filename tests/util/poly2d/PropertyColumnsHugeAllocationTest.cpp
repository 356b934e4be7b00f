//===- tests/util/poly2d/PropertyColumnsHugeAllocationTest.cpp - Growth -===//
#include "util/poly2d/PropertyDataBitVector.h"

#include <gtest/gtest.h>

#include <limits>
#include <new>

namespace {

using BitColumn = util::poly2d::PropertyDataBitVector<uint64_t>;

// Without allocator_may_return_null ASan aborts on this request: labelled no-asan.
TEST(PropertyColumnsHugeAllocation, BitColumnGrowthFailsCleanly) {
  BitColumn bits(false);
  bits.resize(70);
  bits.set(69, true);
  // Rounding the maximum up with n + 63 would wrap and give zero words, so the request must still
  // end in bad_alloc.
  EXPECT_THROW(bits.reserve(std::numeric_limits<size_t>::max()), std::bad_alloc);
  EXPECT_THROW(bits.resize(std::numeric_limits<size_t>::max() - 64), std::bad_alloc);
  // Both failed calls must leave the size, the two words for 70 bits and bit 69 unchanged.
  EXPECT_EQ(bits.size(), 70u);
  EXPECT_EQ(bits.wordCapacity(), 2u);
  EXPECT_TRUE(bits.get(69));
}

} // namespace
