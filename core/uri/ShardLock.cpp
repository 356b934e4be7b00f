//===- core/uri/ShardLock.cpp - A four-byte lock beside what it guards ----===//
#include "core/uri/ShardLock.h"

#include <thread>

#if defined(__linux__)
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace vrdx {

static void pauseBriefly() {
#if defined(__x86_64__) || defined(__i386__)
  _mm_pause();
#endif
}

// Sleeps while *word still holds \p value, or returns at once.
static void sleepWhile(std::atomic<uint32_t>& word, uint32_t value) {
#if defined(__linux__)
  static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t) && std::atomic<uint32_t>::is_always_lock_free,
                "the kernel waits on the atomic's own four bytes");
  syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAIT_PRIVATE, value, nullptr, nullptr, 0);
#else
  (void)word;
  (void)value;
  std::this_thread::yield();
#endif
}

void ShardLock::lockContended() {
  // Holders keep the lock for a short table operation: a waiter that spins
  // for about as long usually gets it without a system call.
  constexpr int kSpins = 100;
  for (int i = 0; i < kSpins; ++i) {
    pauseBriefly();
    uint32_t expected = kFree;
    if (mState.load(std::memory_order_relaxed) == kFree &&
        mState.compare_exchange_weak(expected, kLocked, std::memory_order_acquire, std::memory_order_relaxed))
      return;
  }
  // From here on this thread may sleep, so whoever holds the lock must wake
  // a sleeper when it lets go; taking it this way keeps that mark, as other
  // threads may still sleep.
  while (mState.exchange(kLockedWithSleepers, std::memory_order_acquire) != kFree)
    sleepWhile(mState, kLockedWithSleepers);
}

void ShardLock::wakeOne() {
#if defined(__linux__)
  syscall(SYS_futex, reinterpret_cast<uint32_t*>(&mState), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
#endif
}

} // namespace vrdx
