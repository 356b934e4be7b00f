//===- tests/core/uri/UniqueIdTest.cpp - Process-wide unique numbers ------===//
//
// Its own executable: the counter starts at 0 with the process.
//
//===----------------------------------------------------------------------===//
#include "vrdx/URIUtils.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

namespace {

// Test that the first calls answer 0, 1, 2 and that 16 threads get 160,000
// distinct values afterwards.
TEST(UniqueId, CountsFromZeroAndNeverRepeats) {
  EXPECT_EQ(0u, vrdx::URIUtils::getUniqueId());
  EXPECT_EQ(1u, vrdx::URIUtils::getUniqueId());
  EXPECT_EQ(2u, vrdx::URIUtils::getUniqueId());
  std::vector<std::vector<uint64_t>> values(16);
  std::vector<std::thread> threads;
  for (auto& mine : values)
    threads.emplace_back([&mine] {
      mine.reserve(10000);
      for (int i = 0; i < 10000; ++i)
        mine.push_back(vrdx::URIUtils::getUniqueId());
    });
  for (auto& thread : threads)
    thread.join();
  std::set<uint64_t> distinct;
  for (const auto& mine : values)
    distinct.insert(mine.begin(), mine.end());
  EXPECT_EQ(160000u, distinct.size());
  EXPECT_EQ(0u, distinct.count(0));
}

} // namespace
