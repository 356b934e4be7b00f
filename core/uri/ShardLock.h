//===- core/uri/ShardLock.h - A four-byte lock beside what it guards ------===//
//
// A shard of the intern tables is one cache line: its lock and its first
// slots together. Taking the lock is then the first write to the line, so the
// line comes over from the core that used it last in one transfer, writable,
// slots included; a larger lock that reads its type first costs a second one.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_URI_SHARDLOCK_H
#define VRD_CORE_URI_SHARDLOCK_H

#include <atomic>
#include <cstdint>

namespace vrdx {

/// A mutual-exclusion lock in four bytes: uncontended, lock and unlock are one
/// atomic instruction each; a thread that cannot take it spins briefly, then
/// sleeps until the holder wakes it. Not recursive. Meets BasicLockable.
class ShardLock {
public:
  void lock() {
    uint32_t expected = kFree;
    if (!mState.compare_exchange_strong(expected, kLocked, std::memory_order_acquire, std::memory_order_relaxed))
      lockContended();
  }

  void unlock() {
    if (mState.exchange(kFree, std::memory_order_release) == kLockedWithSleepers)
      wakeOne();
  }

private:
  static constexpr uint32_t kFree = 0;
  static constexpr uint32_t kLocked = 1;
  // Held, and a thread may be asleep waiting for it: the holder's unlock
  // wakes one.
  static constexpr uint32_t kLockedWithSleepers = 2;

  void lockContended();
  void wakeOne();

  std::atomic<uint32_t> mState{kFree};
};

static_assert(sizeof(ShardLock) == 4, "a shard lock leaves the rest of its line to the slots");

} // namespace vrdx

#endif // VRD_CORE_URI_SHARDLOCK_H
