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

// Test that 16 threads making the first look-ups of a fresh map at once all
// get one URI object per value (keys sharing a value share it, an own entry
// hides the downstream one) and the right texts from every read.
TEST(ResolveMapImpl, FirstLookupsFromSixteenThreads) {
  constexpr int kKeys = 64;
  for (int round = 0; round < 8; ++round) {
    Entries down;
    Entries own;
    for (int i = 0; i < kKeys; ++i) {
      const std::wstring n = std::to_wstring(i);
      down.emplace_back(L"d/" + n + L".obj", L"file:/down/" + std::to_wstring(i / 2) + L".obj");
      own.emplace_back(L"o/" + n + L".obj", L"file:/own/" + std::to_wstring(i / 4) + L".obj");
      // Even keys hide the downstream entry of the same name.
      if (i % 2 == 0)
        own.emplace_back(L"d/" + n + L".obj", L"file:/own/" + std::to_wstring(i / 4) + L".obj");
    }
    auto downstream = makeMap(down);
    auto map = makeMap(own, downstream.get());
    const auto expectedText = [](const std::wstring& prefix, int i) {
      if (prefix == L"o/" || i % 2 == 0)
        return L"file:/own/" + std::to_wstring(i / 4) + L".obj";
      return L"file:/down/" + std::to_wstring(i / 2) + L".obj";
    };

    std::vector<std::vector<const vrdx::URI*>> seen(kThreads);
    std::atomic<int> failures{0};
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        ready.fetch_add(1);
        while (ready.load() < kThreads)
          std::this_thread::yield();
        for (int k = 0; k < 2 * kKeys; ++k) {
          // Each thread walks the keys from its own start.
          const int i = (k + t * 5) % kKeys;
          const std::wstring prefix = k < kKeys ? L"d/" : L"o/";
          const std::wstring key = prefix + std::to_wstring(i) + L".obj";
          const std::wstring text = expectedText(prefix, i);
          bool ok = true;
          vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
          const wchar_t* got = map->getString(key.c_str(), &status);
          ok = ok && status == vrd::STATUS_OK && got != nullptr && text == got;
          const std::shared_ptr<vrdx::URI> uri = map->lookupKey(key);
          ok = ok && uri && uri->wstring() == text && uri->wstring().c_str() == got;
          ok = ok && map->hasKey(key.c_str()) && !map->hasKey((key + L"x").c_str());
          ok = ok && map->lookupKey(L"x" + key) == nullptr;
          seen[t].push_back(uri.get());
          if (!ok)
            failures.fetch_add(1);
        }
      });
    }
    for (std::thread& thread : threads)
      thread.join();
    ASSERT_EQ(0, failures.load()) << "round " << round;
    // Same key order for every thread once rotated back: one object per key
    // everywhere, and keys with one value share it.
    std::vector<const vrdx::URI*> byKey(2 * kKeys);
    for (int t = 0; t < kThreads; ++t)
      for (int k = 0; k < 2 * kKeys; ++k) {
        const int slot = (k < kKeys ? 0 : kKeys) + (k + t * 5) % kKeys;
        if (t == 0)
          byKey[slot] = seen[t][k];
        ASSERT_EQ(byKey[slot], seen[t][k]) << "round " << round << " thread " << t;
      }
    for (int i = 0; i + 1 < kKeys; i += 2) {
      EXPECT_EQ(byKey[kKeys + i], byKey[kKeys + i + 1]) << "own keys sharing a value";
      EXPECT_EQ(byKey[i], byKey[kKeys + i]) << "hidden downstream key resolves to the own value";
    }
  }
}

} // namespace
