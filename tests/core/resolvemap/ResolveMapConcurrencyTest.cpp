//===- tests/core/resolvemap/ResolveMapConcurrencyTest.cpp - Shared maps --===//
#include "core/resolvemap/ResolveMapFixtures.h"

#include "vrdx/URI.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

using vrdtest::Entries;
using vrdtest::makeMap;

constexpr int kThreads = 16;
constexpr int kRounds = 200;

Entries numbered(const wchar_t* prefix, int count) {
  Entries entries;
  for (int i = 0; i < count; ++i) {
    const std::wstring n = std::to_wstring(i);
    // Pairs of keys share a value, so the relative-to-absolute step resolves.
    entries.emplace_back(prefix + n + L".png", L"file:/C:/tex/" + std::to_wstring(i / 2) + L".png");
  }
  return entries;
}

// Test that 16 threads searching, resolving and listing keys on one map over
// a downstream map all see the same answers (and race on nothing).
TEST(ResolveMapImpl, ConcurrentSearchesAndLookups) {
  auto downstream = makeMap(numbered(L"assets/d", 40));
  Entries own = numbered(L"/City/assets/d", 40);
  own.emplace_back(L"rules/main.srb", L"file:/C:/main.srb");
  auto map = makeMap(own, downstream.get());

  // Expected answers, computed on one thread before the race.
  const std::wstring allPng = map->searchKey(std::wstring(), std::wstring(L"*.png"));
  const std::wstring someTex = map->searchKey(std::wstring(L"City"), std::wstring(L"d1*"));
  ASSERT_FALSE(allPng.empty());
  ASSERT_FALSE(someTex.empty());

  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < kRounds; ++round) {
        const int i = (t * 7 + round) % 40;
        const std::wstring n = std::to_wstring(i);
        bool ok = true;
        // Distinct queries keep the cache evicting while others hit it.
        const std::wstring query = L"d" + std::to_wstring((t + round) % 90) + L"*";
        ok = ok && map->searchKey(std::wstring(L"City"), query).size() < allPng.size();
        ok = ok && map->searchKey(std::wstring(), std::wstring(L"*.png")) == allPng;
        ok = ok && map->searchKey(std::wstring(L"City"), std::wstring(L"d1*")) == someTex;
        const std::shared_ptr<vrdx::URI> uri = map->lookupKey(L"assets/d" + n + L".png");
        ok = ok && uri && uri->wstring() == map->lookupKey(L"/City/assets/d" + n + L".png")->wstring();
        ok = ok && map->getKeysForURI(uri).size() == 4;
        size_t count = 0;
        ok = ok && map->getKeys(&count) != nullptr && count == 81;
        vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
        ok = ok && std::wstring(L"rules/main.srb") == map->findSRBKey(&status) && status == vrd::STATUS_OK;
        ok = ok && map->hasKey((L"assets/d" + n + L".png").c_str());
        ok = ok && std::wstring(map->getString(L"rules/main.srb")) == L"file:/C:/main.srb";
        if (round % 50 == 0)
          ok = ok && !vrdtest::xmlOf(*map).empty();
        if (!ok)
          ++failures;
      }
    });
  }
  for (std::thread& thread : threads)
    thread.join();
  EXPECT_EQ(0, failures.load());
}

} // namespace
