//===- tests/util/threads/ThreadedExecutorPoolTest.cpp - Executor pool ----===//
#include "util/threads/ThreadedExecutorPool.h"

#include "util/threads/ThreadedExecutor.h"

#include <gtest/gtest.h>

// Test that the pool hands out an idle executor of the wanted size before it
// makes a new one, and keeps sizes apart.
TEST(ThreadedExecutorPool, ReusesIdleExecutorsBySize) {
  util::ThreadedExecutorPool pool;
  util::ThreadedExecutor* three = pool.acquire(3);
  ASSERT_NE(nullptr, three);
  EXPECT_EQ(3u, three->getWorkerCount());
  util::ThreadedExecutor* zero = pool.acquire(0);
  EXPECT_EQ(0u, zero->getWorkerCount());
  EXPECT_EQ(2u, pool.getCreatedCount());

  pool.release(three);
  EXPECT_EQ(1u, pool.getIdleCount(3));
  EXPECT_EQ(0u, pool.getIdleCount(0));
  EXPECT_EQ(three, pool.acquire(3));
  EXPECT_EQ(0u, pool.getIdleCount(3));
  util::ThreadedExecutor* another = pool.acquire(3);
  EXPECT_NE(three, another);
  EXPECT_EQ(3u, pool.getCreatedCount());

  pool.release(three);
  pool.release(another);
  pool.release(zero);
  EXPECT_EQ(2u, pool.getIdleCount(3));
  EXPECT_EQ(1u, pool.getIdleCount(0));
}
