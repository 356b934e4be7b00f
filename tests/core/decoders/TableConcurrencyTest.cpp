//===- tests/core/decoders/TableConcurrencyTest.cpp - Shared numeric view -===//
#include "core/decoders/TableImpl.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

// Test that threads asking a fresh table for its numbers at once all get the one vector.
TEST(TableImpl, FloatCellsAreBuiltOnceUnderConcurrency) {
  // Each round needs a fresh table, since a table whose numbers are already built can no longer
  // show the race.
  for (int round = 0; round < 20; ++round) {
    auto cells = std::make_shared<vrdx::Table::StringCells>();
    for (int i = 0; i < 1000; ++i)
      cells->push_back(std::make_shared<const std::wstring>(std::to_wstring(i)));
    const vrdx::TableImpl table(100, 10, cells);
    constexpr int kThreads = 12;
    std::vector<vrdx::Table::FloatCellsPtr> seen(kThreads);
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        ++ready;
        // Every thread waits here until all 12 have started, so that their calls overlap.
        while (ready.load() < kThreads)
          std::this_thread::yield();
        // The vector has its full size beforehand and each thread writes only its own element, so
        // no lock is needed.
        seen[static_cast<std::size_t>(t)] = table.getFloatCells();
      });
    }
    for (std::thread& thread : threads)
      thread.join();
    for (const auto& numbers : seen) {
      // Compares the pointers, so equal numbers in two vectors would fail.
      ASSERT_EQ(numbers, seen[0]);
    }
    ASSERT_EQ(seen[0]->size(), 1000u);
    EXPECT_EQ((*seen[0])[999], 999.0);
  }
}
