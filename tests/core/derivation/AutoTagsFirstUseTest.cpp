//===- tests/core/derivation/AutoTagsFirstUseTest.cpp - The auto-tags' first use ===//
//
// Its own executable: the process-wide auto-tags must not have been built
// before the test starts.
//
//===----------------------------------------------------------------------===//
#include "core/derivation/AutoTags.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

// Test eight threads asking for the auto-tags at once on first use: one
// object, complete for every caller.
TEST(AutoTagsFirstUseTest, ConcurrentFirstCallsShareOneObject) {
  constexpr int kThreads = 8;
  std::atomic<int> waiting{kThreads};
  std::vector<const AutoTags*> seen(kThreads, nullptr);
  std::vector<std::size_t> sizes(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      --waiting;
      while (waiting.load() > 0)
        std::this_thread::yield();
      const AutoTags& tags = AutoTags::getNames();
      seen[static_cast<std::size_t>(t)] = &tags;
      sizes[static_cast<std::size_t>(t)] = tags.mTags.size() + tags.mNames.size();
    });
  for (std::thread& thread : threads)
    thread.join();
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(seen[static_cast<std::size_t>(t)], seen[0]);
    EXPECT_EQ(sizes[static_cast<std::size_t>(t)], 29u + 19u);
  }
}
