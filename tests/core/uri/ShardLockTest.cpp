//===- tests/core/uri/ShardLockTest.cpp - A four-byte lock ----------------===//
#include "core/uri/ShardLock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Test that 16 threads adding to a plain counter under the lock lose no
// addition, both when holders let go at once (waiters take it spinning) and
// when some hold it long enough that waiters go to sleep and must be woken.
TEST(ShardLock, SixteenThreadsLoseNoUpdate) {
  struct Case {
    const char* name;
    int additions;     // per thread
    int sleepEvery;    // a holder sleeps on every n-th addition; 0: never
  };
  const Case cases[] = {
      {"short holds", 20000, 0},
      {"some long holds", 400, 50},
  };
  constexpr int kThreads = 16;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vrdx::ShardLock lock;
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&] {
        for (int i = 1; i <= c.additions; ++i) {
          std::lock_guard<vrdx::ShardLock> guard(lock);
          const long seen = counter;
          if (c.sleepEvery != 0 && i % c.sleepEvery == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
          counter = seen + 1;
        }
      });
    for (auto& thread : threads)
      thread.join();
    EXPECT_EQ(long{kThreads} * c.additions, counter);
  }
}

} // namespace
