//===- tests/core/attributestore/ReaderWriterLockTest.cpp - The store's lock ===//
#include "core/attributestore/ReaderWriterLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <shared_mutex>
#include <thread>
#include <vector>

namespace {

// Test that readers share the lock with each other but never with a writer.
TEST(ReaderWriterLock, ReadersShareWritersExclude) {
  ReaderWriterLock lock;
  {
    std::shared_lock<ReaderWriterLock> reader(lock);
    bool otherReader = false;
    bool writer = true;
    std::thread([&] {
      otherReader = lock.try_lock_shared();
      if (otherReader)
        lock.unlock_shared();
      writer = lock.try_lock();
      if (writer)
        lock.unlock();
    }).join();
    EXPECT_TRUE(otherReader);
    EXPECT_FALSE(writer);
  }
  std::unique_lock<ReaderWriterLock> writer(lock);
  bool reader = true;
  bool otherWriter = true;
  std::thread([&] {
    reader = lock.try_lock_shared();
    otherWriter = lock.try_lock();
  }).join();
  EXPECT_FALSE(reader);
  EXPECT_FALSE(otherWriter);
  writer.unlock();
  EXPECT_TRUE(lock.try_lock_shared());
  lock.unlock_shared();
}

// Test that sixteen threads reading and writing a pair that writers keep equal never see it torn.
TEST(ReaderWriterLock, WritersAreExclusive) {
  ReaderWriterLock lock;
  long a = 0;
  long b = 0;
  std::atomic<long> torn{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 16; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 2000; ++i) {
        if ((i + t) % 8 == 0) {
          std::unique_lock<ReaderWriterLock> writer(lock);
          ++a;
          ++b;
        } else {
          std::shared_lock<ReaderWriterLock> reader(lock);
          if (a != b)
            ++torn;
        }
      }
    });
  for (auto& th : threads)
    th.join();
  EXPECT_EQ(0, torn.load());
  EXPECT_EQ(16 * 250, a);
  EXPECT_EQ(a, b);
}

} // namespace
