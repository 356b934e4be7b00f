//===- tests/core/occlusion/OcclusionSetCreateMemoryTest.cpp - create without memory ===//
#include "core/occlusion/OcclusionSetImpl.h"

#include "core/logging/RecordingLogHandler.h"
#include "support/CountingOperatorNew.h"

#include <gtest/gtest.h>

#include <malloc.h>
#include <new>

namespace {

std::atomic<long> gAllocationsLeft{-1};

/// Fails the allocation after the allowed count (-1: none fails).
void failWhenNoneLeft(std::size_t) {
  if (gAllocationsLeft.load() < 0)
    return;
  if (gAllocationsLeft.fetch_sub(1) == 0)
    throw std::bad_alloc();
}

/// Creates sets with the n-th allocation failing, n = 0, 1, ... until one
/// succeeds; answers how many failed. Each failure must answer null with
/// status 2.
int sweep() {
  int failures = 0;
  for (long n = 0;; ++n) {
    vrd::Status status = vrd::STATUS_OK;
    gAllocationsLeft = n;
    vrd::OcclusionSet* set = nullptr;
    {
      vrdtest::ScopedAllocationObserver observer(failWhenNoneLeft);
      set = vrd::OcclusionSet::create(&status);
    }
    gAllocationsLeft = -1;
    if (set != nullptr) {
      EXPECT_EQ(status, vrd::STATUS_OK);
      set->destroy();
      return failures;
    }
    EXPECT_EQ(status, vrd::STATUS_OUT_OF_MEM) << n;
    ++failures;
  }
}

// Test that create answers null with 2 "Out of memory." at every allocation
// it makes, logs nothing and leaves nothing behind.
TEST(OcclusionSetCreateMemory, EveryFailedAllocationAnswersOutOfMemory) {
  vrdtest::RecordingLogHandler log;
  vrdtest::ScopedLogHandler scope(log);
  const int failures = sweep();
  EXPECT_GE(failures, 1);
  const size_t before = mallinfo2().uordblks;
  EXPECT_EQ(sweep(), failures);
  EXPECT_EQ(mallinfo2().uordblks, before);
  EXPECT_TRUE(log.records().empty());
}

} // namespace
