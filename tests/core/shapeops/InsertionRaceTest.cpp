//===- tests/core/shapeops/InsertionRaceTest.cpp - Inserts of one derivation at once ===//
#include "InsertionFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

// Test sixteen workers of one derivation inserting one key at once: one
// cache entry whose proxy every shape holds; and a missing key from sixteen
// workers: one problem record.
TEST(InsertionRaceTest, OneEntryPerKey) {
  vrdinsert::InsertWorld w({{L"race.box", "box 0 0 0 1 2 3\n"}});
  constexpr int kThreads = 16;
  std::vector<std::unique_ptr<vrdinsert::ShapeOpsFixture>> workers;
  for (int k = 0; k < kThreads; ++k)
    workers.push_back(std::make_unique<vrdinsert::ShapeOpsFixture>(w.world.mContext));
  std::vector<const GeometryAssetProxy*> seen(kThreads);
  std::atomic<int> waiting{kThreads};
  std::vector<std::thread> threads;
  for (int k = 0; k < kThreads; ++k)
    threads.emplace_back([&, k] {
      waiting.fetch_sub(1);
      while (waiting.load() > 0)
        std::this_thread::yield();
      workers[k]->call("i", "string", std::wstring(L"race.box"));
      seen[k] = workers[k]->shape().mGeometry.get();
      workers[k]->call("i", "string", std::wstring(L"absent.box"));
    });
  for (std::thread& t : threads)
    t.join();

  const auto* entry = w.world.mContext->mAssetCaches.mInsertedGeometry.find(L"", L"race.box");
  ASSERT_NE(entry, nullptr);
  // Still alive: the entry holds it.
  for (int k = 0; k < kThreads; ++k)
    EXPECT_EQ(seen[k], entry->mValue.get()) << "worker " << k;
  const auto problems = w.problems();
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0]->key, L"absent.box");
}
