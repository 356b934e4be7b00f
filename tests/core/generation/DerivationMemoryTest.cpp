//===- tests/core/generation/DerivationMemoryTest.cpp - Memory over many trees ===//
//
// Replaces the global operator new to follow the live heap, so it has its
// own executable.
//
//===----------------------------------------------------------------------===//
#include "DriverFixtures.h"

#include "core/generation/ShapeTreeGeneration.h"

#include "util/threads/ThreadedExecutor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {
std::atomic<uint64_t> liveBytes{0};
std::atomic<uint64_t> peakBytes{0};
} // namespace

namespace {
// Each block carries the size asked for in front of it, and the count follows
// those sizes: the C library's usable size of a block depends on how its heap
// was carved before, and over a derivation those differences add up to a few
// hundred bytes that change from tree to tree, which would hide or fake what
// this test looks for.
constexpr std::size_t kHeader = alignof(std::max_align_t);

void* countedAllocation(std::size_t size) noexcept {
  void* block = std::malloc(kHeader + size);
  if (block == nullptr)
    return nullptr;
  *static_cast<std::size_t*>(block) = size;
  const uint64_t live = liveBytes.fetch_add(size, std::memory_order_relaxed) + size;
  uint64_t peak = peakBytes.load(std::memory_order_relaxed);
  while (live > peak && !peakBytes.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
  }
  return static_cast<char*>(block) + kHeader;
}

void countedRelease(void* p) noexcept {
  if (p == nullptr)
    return;
  void* block = static_cast<char*>(p) - kHeader;
  liveBytes.fetch_sub(*static_cast<std::size_t*>(block), std::memory_order_relaxed);
  std::free(block);
}
} // namespace

// Every form, so that no allocation of the sanitizer's meets our release.
void* operator new(std::size_t size) {
  if (void* p = countedAllocation(size))
    return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return countedAllocation(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return countedAllocation(size);
}
void operator delete(void* p) noexcept {
  countedRelease(p);
}
void operator delete[](void* p) noexcept {
  countedRelease(p);
}
void operator delete(void* p, std::size_t) noexcept {
  countedRelease(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  countedRelease(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  countedRelease(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  countedRelease(p);
}

namespace {

/// The highest live heap, above what was live at the start, while \p count
/// trees (the ten trees of seeds 0 ... 9 over and over) are derived one after
/// the other on \p executor and walked.
uint64_t peakFor(util::ThreadedExecutor& executor, uint32_t count) {
  const uint64_t base = liveBytes.load();
  peakBytes.store(base);
  size_t walked = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const auto tree = generateShapeTree(executor, vrddrv::makeContext(L"Default$Start()V", {}, i % 10), false, false);
    walked += vrddrv::dumpTree(*tree).size();
  }
  EXPECT_GT(walked, 0u);
  return peakBytes.load() - base;
}

// Test that deriving trees one after the other keeps nothing of the earlier
// ones: a thousand trees need no more memory than ten.
TEST(DerivationMemoryTest, ManyTreesNeedNoMoreThanTen) {
  // On the calling thread, so that no interleaving of workers moves the peak.
  util::ThreadedExecutor executor(0);
  peakFor(executor, 10); // the rule file's and the processors' first growth
  const uint64_t ten = peakFor(executor, 10);
  const uint64_t thousand = peakFor(executor, 1000);
  EXPECT_GT(ten, 0u);
  EXPECT_LE(thousand, ten + ten / 100) << "ten " << ten << ", thousand " << thousand;
}

} // namespace
