//===- core/attributestore/ReaderWriterLock.h - Many readers, few writers -===//
#ifndef VRD_CORE_ATTRIBUTESTORE_READERWRITERLOCK_H
#define VRD_CORE_ATTRIBUTESTORE_READERWRITERLOCK_H

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

/// A reader/writer lock for data that every worker reads all the time and
/// writes now and then. A reader touches only a counter of its own cache line
/// (chosen by thread), so readers on different cores never contend; a writer
/// announces itself, waits until every counter is zero and keeps readers out
/// until it unlocks. Not recursive. Meets the SharedMutex requirements, so
/// std::shared_lock and std::unique_lock work with it.
class ReaderWriterLock {
public:
  ReaderWriterLock() = default;
  ReaderWriterLock(const ReaderWriterLock&) = delete;
  ReaderWriterLock& operator=(const ReaderWriterLock&) = delete;

  void lock_shared();
  bool try_lock_shared();
  void unlock_shared();
  void lock();
  bool try_lock();
  void unlock();

private:
  static constexpr size_t SLOTS = 32;
  struct alignas(64) Slot {
    std::atomic<int32_t> readers{0};
  };

  Slot& slotOfThisThread();
  bool readersGone() const;

  Slot mSlots[SLOTS];
  std::atomic<bool> mWriting{false};
  std::mutex mWriters;
};

#endif // VRD_CORE_ATTRIBUTESTORE_READERWRITERLOCK_H
