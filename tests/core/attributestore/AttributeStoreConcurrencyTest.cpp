//===- tests/core/attributestore/AttributeStoreConcurrencyTest.cpp - Workers ===//
//
// Replaces the global operator new to count allocations per thread, so it
// runs in a process of its own.
//
//===----------------------------------------------------------------------===//
#include "core/attributestore/AttributeStore.h"
#include "core/attributestore/AttributeStoreTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <new>
#include <string>
#include <thread>
#include <vector>

// The replacement pair below is malloc/free; GCC sees only the inlined free
// after a new-expression and warns.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
thread_local long tAllocations = 0;
} // namespace

void* operator new(std::size_t size) {
  ++tAllocations;
  if (void* p = std::malloc(size == 0 ? 1 : size))
    return p;
  throw std::bad_alloc();
}

void operator delete(void* p) noexcept {
  std::free(p);
}

void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

using namespace vrdtest;

namespace {

constexpr int kThreads = 16;
constexpr int kSteps = 400;
constexpr int kSharedNames = 5;

std::wstring sharedName(int i) {
  return L"shared" + std::to_wstring(i % kSharedNames);
}

std::wstring privateName(int thread, int i) {
  return L"t" + std::to_wstring(thread) + L"$p" + std::to_wstring(i % 7);
}

/// What one worker reads at each step of its chain, and the values its
/// final set holds.
struct Journal {
  std::vector<double> reads;
  std::map<std::wstring, double> finals;
};

/// The same steps without a store: the values a chain must see.
Journal replay(int thread) {
  Journal j;
  std::map<std::wstring, double> values;
  for (int k = 0; k < kSharedNames; ++k)
    values[sharedName(k)] = -1.0 - k;
  for (int i = 0; i < kSteps; ++i) {
    const std::wstring name = i % 3 == 0 ? sharedName(i) : privateName(thread, i);
    values[name] = thread * 10000.0 + i;
    const std::wstring probe = i % 2 == 0 ? sharedName(i + 1) : privateName(thread, i + 3);
    const auto it = values.find(probe);
    j.reads.push_back(it == values.end() ? -0.5 : it->second);
  }
  j.finals = values;
  return j;
}

// Test that sixteen workers growing their own chains of index sets from one
// base, writing shared and private names while others register and write,
// each see exactly what a sequential replay of their own steps sees.
TEST(AttributeStoreConcurrency, ChainsEqualASequentialReplay) {
  AttributeStore store;
  SetPtr base;
  for (int k = 0; k < kSharedNames; ++k)
    base = writeFloat(store, base, sharedName(k), -1.0 - k);

  std::vector<Journal> journals(kThreads);
  std::atomic<int> ready{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      ready.fetch_add(1);
      while (ready.load() < kThreads)
        std::this_thread::yield();
      Journal& j = journals[t];
      SetPtr set = base;
      for (int i = 0; i < kSteps; ++i) {
        const std::wstring name = i % 3 == 0 ? sharedName(i) : privateName(t, i);
        set = writeFloat(store, set, name, t * 10000.0 + i);
        const std::wstring probe = i % 2 == 0 ? sharedName(i + 1) : privateName(t, i + 3);
        if (i % 4 == 0) {
          std::shared_lock<ReaderWriterLock> lock(store.getLock());
          double value = -0.5;
          store.findFloat(*set, 0, L"Style$" + probe, {2, 10}, value);
          j.reads.push_back(value);
        } else {
          const double value = readFloat(store, set, probe);
          j.reads.push_back(std::isnan(value) ? -0.5 : value);
        }
        if (i % 50 == 0) {
          std::vector<std::wstring> names;
          store.collectAttributeNames(names);
          (void)store.getAttributeName(store.getAttributeIdOrThrow(name));
        }
      }
      for (int k = 0; k < kSharedNames; ++k)
        j.finals[sharedName(k)] = readFloat(store, set, sharedName(k));
      for (int i = 0; i < 7; ++i)
        j.finals[privateName(t, i)] = readFloat(store, set, privateName(t, i));
    });
  for (auto& th : threads)
    th.join();

  for (int t = 0; t < kThreads; ++t) {
    const Journal expected = replay(t);
    EXPECT_EQ(expected.reads, journals[t].reads) << "thread " << t;
    EXPECT_EQ(expected.finals, journals[t].finals) << "thread " << t;
  }
  EXPECT_EQ(static_cast<size_t>(kSharedNames + kThreads * kSteps), valueCount(store, ATTRIBUTE_FLOAT));
  std::vector<std::wstring> names;
  store.collectAttributeNames(names);
  EXPECT_EQ(static_cast<size_t>(kSharedNames + kThreads * 7), names.size());
}

// Test that handing a set to another shape allocates nothing, on any thread.
TEST(AttributeStoreConcurrency, SharingASetAllocatesNothing) {
  AttributeStore store;
  const SetPtr set = writeFloat(store, nullptr, L"h", 1.0);
  std::vector<std::thread> threads;
  std::vector<long> counts(8, -1);
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      std::vector<SetPtr> holders;
      holders.reserve(1000);
      const long before = tAllocations;
      for (int i = 0; i < 1000; ++i)
        holders.push_back(set);
      SetPtr moved = std::move(holders.back());
      counts[t] = tAllocations - before;
    });
  for (auto& th : threads)
    th.join();
  EXPECT_EQ(std::vector<long>(8, 0), counts);
  const long before = tAllocations;
  (void)writeFloat(store, set, L"h", 2.0);
  EXPECT_LT(0, tAllocations - before) << "the counter sees a write's copy";
}

} // namespace
