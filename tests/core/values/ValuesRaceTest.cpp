//===- tests/core/values/ValuesRaceTest.cpp - First requests from threads -===//
#include "core/values/Constants.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

constexpr int kThreads = 8;

// Runs f on kThreads threads released together, collecting one result each.
template <typename F> auto raceFirstCalls(F f) {
  std::vector<decltype(f())> results(kThreads);
  std::atomic<int> ready{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      ready.fetch_add(1);
      while (ready.load() < kThreads)
        std::this_thread::yield();
      results[t] = f();
    });
  for (auto& th : threads)
    th.join();
  return results;
}

// Test that threads making the constants first all get one object each.
TEST(Constants, FirstCallsFromThreadsAnswerOneObject) {
  const auto results = raceFirstCalls([] {
    return std::vector<const void*>{GC::emptyString().get(),          GC::trueString().get(),
                                    GC::falseString().get(),          GC::emptyFloatArray().get(),
                                    GC::emptyBoolArray().get(),       GC::emptyStringArray().get(),
                                    GC::singleZeroFloatArray().get(), GC::singleEmptyStringArray().get()};
  });
  for (const auto& r : results)
    EXPECT_EQ(results[0], r);
  EXPECT_EQ(results[0][0], GC::emptyString().get());
}

// Test that threads racing the first text request of one array get one string.
TEST(Array, FirstTextRequestsFromThreadsAnswerOneString) {
  for (int round = 0; round < 20; ++round) {
    auto v = std::make_shared<std::vector<double>>(3000, 1.25);
    const auto a = GC::makeArray(v, round % 2 == 0 ? 1 : 3);
    const auto results = raceFirstCalls([&] { return a->toString(); });
    for (const auto& r : results)
      EXPECT_EQ(results[0].get(), r.get());
    EXPECT_EQ(results[0].get(), a->toString().get());
  }
}

} // namespace
