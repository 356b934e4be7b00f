//===- tests/core/builtins/ArrayUpdateAllocationTest.cpp - Allocations ----===//
//
// Replaces the global operator new to count large allocations, so it runs in
// a process of its own.
//
//===----------------------------------------------------------------------===//
#include "core/builtins/ArrayUpdate.h"

#include "tests/core/builtins/BuiltinTestValues.h"

#include "support/CountingOperatorNew.h"

#include <gtest/gtest.h>

#include <atomic>

// The replacement pair below is malloc/free; GCC sees only the inlined free
// after a new-expression and warns.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {

std::atomic<bool> gCounting{false};
std::atomic<int> gLargeAllocations{0};
// Element lists of the test are far above this; control blocks and arrays are below.
constexpr std::size_t kLarge = 4096;

void countLarge(std::size_t size) {
  if (gCounting.load() && size >= kLarge)
    ++gLargeAllocations;
}
const vrdtest::ScopedAllocationObserver gCountLarge(countLarge);

using namespace testvalues;

// Test that writing 1000 positions past the end grows the list once, straight to its final size.
TEST(ArrayUpdateAllocation, OneElementListForManyPositionsPastTheEnd) {
  RecordingEnv env;
  const auto a = floats(std::vector<double>(10, 1.0));
  std::vector<double> positions(1000);
  for (std::size_t i = 0; i < positions.size(); ++i)
    positions[i] = static_cast<double>(10 + i);
  const auto indices = floats(positions);
  gLargeAllocations = 0;
  gCounting = true;
  const auto r = GC::setElems(env, a, indices, 9.0);
  gCounting = false;
  EXPECT_EQ(1, gLargeAllocations.load());
  EXPECT_EQ(1010u, r->size());
  EXPECT_EQ(9.0, (*r)[1009]);
}

// Test that a call without a valid position allocates nothing.
TEST(ArrayUpdateAllocation, NoAllocationWithoutPositions) {
  RecordingEnv env;
  const auto a = floats(std::vector<double>(1000, 1.0));
  const auto indices = floats(std::vector<double>(1000, -1.0));
  gLargeAllocations = 0;
  gCounting = true;
  const auto r = GC::setElems(env, a, indices, 9.0);
  gCounting = false;
  EXPECT_EQ(0, gLargeAllocations.load());
  EXPECT_EQ(a.get(), r.get());
}

} // namespace
