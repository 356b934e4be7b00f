//===- tests/core/rules/RegistryConcurrencyTest.cpp - First use at once ---===//
//
// Its own executable: the registries must not have been built before.
//
//===----------------------------------------------------------------------===//
#include "core/rules/BuiltinRegistry.h"
#include "core/rules/EnumRegistry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

// Test that 16 threads asking for both registries at once get one object each, built once.
TEST(BuiltinRegistry, FirstUseFromSixteenThreads) {
  ASSERT_EQ(0, BuiltinRegistry::getBuildCount());
  ASSERT_EQ(0, EnumRegistry::getBuildCount());
  constexpr int kThreads = 16;
  std::vector<const BuiltinRegistry::Map*> builtins(kThreads);
  std::vector<const EnumRegistry*> enums(kThreads);
  std::vector<int> values(kThreads);
  std::atomic<int> ready{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      ready.fetch_add(1);
      while (ready.load() < kThreads)
        std::this_thread::yield();
      builtins[t] = &BuiltinRegistry::instance();
      enums[t] = &EnumRegistry::instance();
      values[t] = BuiltinRegistry::findIndex(*builtins[t], "bool", "(D)Z") + enums[t]->getValue(L"Comp", L"pred");
    });
  for (auto& t : threads)
    t.join();
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(builtins[0], builtins[t]);
    EXPECT_EQ(enums[0], enums[t]);
    EXPECT_EQ(31 + 48, values[t]);
  }
  EXPECT_EQ(748u, builtins[0]->size());
  EXPECT_EQ(1, BuiltinRegistry::getBuildCount());
  EXPECT_EQ(1, EnumRegistry::getBuildCount());
}
