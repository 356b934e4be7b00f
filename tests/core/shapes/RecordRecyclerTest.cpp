//===- tests/core/shapes/RecordRecyclerTest.cpp ----------------------------===//
#include "core/shapes/RecordRecycler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

// Each test has a recycler of its own: the shared store is per traits type.
template <int> struct SmallTraits {
  static constexpr std::size_t kBlockSize = 64;
  static constexpr std::size_t kBatchSize = 4;
  static constexpr std::size_t kMaxStoredBlocks = 16;
};

template <typename Recycler> std::vector<void*> allocateOn(size_t count) {
  std::vector<void*> blocks;
  std::thread([&] {
    for (size_t i = 0; i < count; ++i)
      blocks.push_back(Recycler::allocate());
  }).join();
  return blocks;
}

template <typename Recycler> void releaseOn(const std::vector<void*>& blocks) {
  std::thread([&] {
    for (void* block : blocks)
      Recycler::release(block);
  }).join();
}

/// Empties the shared store (left filled by an earlier repetition), giving
/// its blocks back to the C library.
template <typename Traits> void emptyStore() {
  using Recycler = RecordRecycler<Traits>;
  std::thread([] {
    std::vector<void*> blocks;
    while (Recycler::storedBlocks() != 0)
      blocks.push_back(Recycler::allocate());
    // What the thread took with the last batch, so nothing goes back when it
    // ends.
    for (size_t i = 0; i < Traits::kBatchSize; ++i)
      blocks.push_back(Recycler::allocate());
    for (void* block : blocks)
      ::operator delete(block);
  }).join();
}

// Test that blocks released on one thread serve the next thread that asks,
// also those still in the releasing thread's own list when it ended.
TEST(RecordRecycler, BlocksReleasedOnOneThreadServeAnother) {
  using Recycler = RecordRecycler<SmallTraits<0>>;
  emptyStore<SmallTraits<0>>();
  const std::vector<void*> made = allocateOn<Recycler>(10);
  releaseOn<Recycler>(made);
  EXPECT_EQ(Recycler::storedBlocks(), 10u);

  const std::vector<void*> again = allocateOn<Recycler>(10);
  EXPECT_EQ(std::set<void*>(again.begin(), again.end()), std::set<void*>(made.begin(), made.end()));
  EXPECT_EQ(Recycler::storedBlocks(), 0u);
  // Beyond what was released the blocks are new.
  const std::vector<void*> more = allocateOn<Recycler>(3);
  for (void* block : more)
    EXPECT_EQ(std::count(made.begin(), made.end(), block), 0);
  releaseOn<Recycler>(again);
  releaseOn<Recycler>(more);
}

// Test that the shared store keeps no more than its bound; the rest goes back
// to the C library (LeakSanitizer sees none of them lost).
TEST(RecordRecycler, StoreKeepsAtMostItsBound) {
  using Recycler = RecordRecycler<SmallTraits<1>>;
  emptyStore<SmallTraits<1>>();
  releaseOn<Recycler>(allocateOn<Recycler>(40));
  EXPECT_EQ(Recycler::storedBlocks(), 16u);
  const std::vector<void*> reused = allocateOn<Recycler>(16);
  EXPECT_EQ(Recycler::storedBlocks(), 0u);
  releaseOn<Recycler>(reused);
}

// Test that no block is handed to two users at once while eight threads make
// blocks and pass them on to be released by their neighbour.
TEST(RecordRecycler, NoBlockIsHandedOutTwiceUnderContention) {
  using Recycler = RecordRecycler<SmallTraits<2>>;
  constexpr int kThreads = 8;
  constexpr int kRounds = 200;
  constexpr int kBlocksPerRound = 50;

  std::mutex liveMutex;
  std::set<void*> live;
  bool handedOutTwice = false;
  std::atomic<bool> stampChanged{false};

  struct Mailbox {
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<std::vector<void*>> rounds;
  };
  std::vector<Mailbox> mailboxes(kThreads);
  // What the maker writes into each block; its neighbour expects it back.
  auto token = [](int thread, int round, int index) {
    return (static_cast<uint64_t>(thread) << 40) | (static_cast<uint64_t>(round) << 20) | static_cast<uint64_t>(index);
  };

  auto worker = [&](int self) {
    Mailbox& next = mailboxes[(self + 1) % kThreads];
    Mailbox& mine = mailboxes[self];
    for (int round = 0; round < kRounds; ++round) {
      std::vector<void*> blocks;
      for (int i = 0; i < kBlocksPerRound; ++i) {
        void* block = Recycler::allocate();
        {
          std::lock_guard<std::mutex> lock(liveMutex);
          handedOutTwice |= !live.insert(block).second;
        }
        static_cast<uint64_t*>(block)[1] = token(self, round, i);
        blocks.push_back(block);
      }
      {
        std::lock_guard<std::mutex> lock(next.mutex);
        next.rounds.push_back(std::move(blocks));
      }
      next.ready.notify_one();

      std::vector<void*> received;
      {
        std::unique_lock<std::mutex> lock(mine.mutex);
        mine.ready.wait(lock, [&] { return !mine.rounds.empty(); });
        received = std::move(mine.rounds.front());
        mine.rounds.pop_front();
      }
      const int sender = (self + kThreads - 1) % kThreads;
      for (size_t i = 0; i < received.size(); ++i) {
        void* block = received[i];
        if (static_cast<const uint64_t*>(block)[1] != token(sender, round, static_cast<int>(i)))
          stampChanged = true;
        {
          std::lock_guard<std::mutex> lock(liveMutex);
          live.erase(block);
        }
        Recycler::release(block);
      }
    }
  };
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i)
    threads.emplace_back(worker, i);
  for (std::thread& thread : threads)
    thread.join();

  EXPECT_FALSE(handedOutTwice);
  EXPECT_FALSE(stampChanged);
  EXPECT_TRUE(live.empty());
  EXPECT_LE(Recycler::storedBlocks(), 16u);
}

} // namespace
