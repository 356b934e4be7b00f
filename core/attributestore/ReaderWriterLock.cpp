//===- core/attributestore/ReaderWriterLock.cpp - Many readers, few writers ===//
#include "core/attributestore/ReaderWriterLock.h"

#include <thread>

ReaderWriterLock::Slot& ReaderWriterLock::slotOfThisThread() {
  // Threads are spread over the slots once; a thread keeps its slot, so
  // unlock_shared finds the counter lock_shared raised.
  static std::atomic<uint32_t> nextSlot{0};
  thread_local const uint32_t slot = nextSlot.fetch_add(1, std::memory_order_relaxed) % SLOTS;
  return mSlots[slot];
}

bool ReaderWriterLock::try_lock_shared() {
  Slot& slot = slotOfThisThread();
  // The counter goes up before the writer flag is read, and a writer sets its
  // flag before it reads the counters (both sequentially consistent), so
  // either the reader sees the writer or the writer sees the reader.
  slot.readers.fetch_add(1, std::memory_order_seq_cst);
  if (!mWriting.load(std::memory_order_seq_cst))
    return true;
  slot.readers.fetch_sub(1, std::memory_order_release);
  return false;
}

void ReaderWriterLock::lock_shared() {
  while (!try_lock_shared()) {
    while (mWriting.load(std::memory_order_acquire))
      std::this_thread::yield();
  }
}

void ReaderWriterLock::unlock_shared() {
  slotOfThisThread().readers.fetch_sub(1, std::memory_order_release);
}

bool ReaderWriterLock::readersGone() const {
  // Sequentially consistent like the writer's flag store before it: with a
  // weaker load the reader/writer handshake above is not guaranteed.
  for (const Slot& slot : mSlots) {
    if (slot.readers.load(std::memory_order_seq_cst) != 0)
      return false;
  }
  return true;
}

void ReaderWriterLock::lock() {
  mWriters.lock();
  mWriting.store(true, std::memory_order_seq_cst);
  while (!readersGone())
    std::this_thread::yield();
}

bool ReaderWriterLock::try_lock() {
  if (!mWriters.try_lock())
    return false;
  mWriting.store(true, std::memory_order_seq_cst);
  if (readersGone())
    return true;
  mWriting.store(false, std::memory_order_release);
  mWriters.unlock();
  return false;
}

void ReaderWriterLock::unlock() {
  mWriting.store(false, std::memory_order_release);
  mWriters.unlock();
}
