//===- util/InternHandle.h - Handles to interned immutable values ---------===//
//
// Shader definitions and material value sets are interned: equal values share
// one immutable entry with an atomic reference count. The factories live in
// the core (one per value type, reached through exported functions), so every
// library of the process interns into the same table.
//
//===----------------------------------------------------------------------===//
#ifndef UTIL_INTERNHANDLE_H
#define UTIL_INTERNHANDLE_H

#include "vrd/Export.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace util {
namespace detail {

/// One interned value with the number of handles that refer to it.
template <typename T> struct InternEntry {
  explicit InternEntry(const T& value) : mValue(value) {}
  const T mValue;
  std::atomic<uint64_t> mRefs{1};
};

/// The process-wide factory of values of type T: a hash table keyed by the
/// value's stored hash (T::mHash) with T::operator== as equality. The last
/// release and the erase happen under the factory's mutex, and interning never
/// revives an entry whose count reached 0.
template <typename T> class VRD_API InternFactory {
public:
  /// The entry equal to \p value, with one reference taken for the caller;
  /// a copy of \p value is inserted when there is none.
  static InternEntry<T>* intern(const T& value);
  /// Gives back one reference; the last one erases and destroys the entry.
  static void release(InternEntry<T>* entry);
  /// The number of entries (for tests).
  static size_t size();
  /// How many times intern() ran in this process (for tests that count the
  /// internings an operation costs).
  static uint64_t getInternCount();
};

/// A reference-counted handle to an interned value. Copying takes one more
/// reference without a lock; handles of equal values hold the same entry.
///
/// A handle may also hold no reference (borrow()): for records that share
/// the entry another handle keeps for longer than any of them is read, so
/// that copying and deleting them writes nothing all their threads share.
/// Only sameCounting() passes that on; every other copy takes a reference.
template <typename T> class InternHandle {
public:
  explicit InternHandle(const T& value) : mEntry(InternFactory<T>::intern(value)) {}
  InternHandle(const InternHandle& other) noexcept : mEntry(other.mEntry) { retain(); }
  InternHandle& operator=(const InternHandle& other) noexcept {
    other.retain();
    release();
    mEntry = other.mEntry;
    mCounted = true;
    return *this;
  }
  ~InternHandle() { release(); }

  /// A copy that holds a reference exactly when this handle does.
  InternHandle sameCounting() const noexcept { return InternHandle(*this, mCounted); }
  /// Refers to \p keeper's entry without a reference, giving up what this
  /// handle held. Whoever borrows sees to it that \p keeper (or another
  /// counted handle) outlives every read through this one; deleting it never
  /// touches the entry.
  void borrow(const InternHandle& keeper) noexcept {
    InternEntry<T>* entry = keeper.mEntry;
    release();
    mEntry = entry;
    mCounted = false;
  }
  bool isCounted() const { return mCounted; }

  const T& get() const { return mEntry->mValue; }
  const T* operator->() const { return &mEntry->mValue; }
  /// Handle identity, which is value equality for interned values.
  bool operator==(const InternHandle& other) const { return mEntry == other.mEntry; }
  bool operator!=(const InternHandle& other) const { return mEntry != other.mEntry; }

private:
  InternHandle(const InternHandle& other, bool counted) noexcept : mEntry(other.mEntry), mCounted(counted) {
    if (counted)
      retain();
  }
  void retain() const { mEntry->mRefs.fetch_add(1, std::memory_order_relaxed); }
  void release() noexcept {
    if (mCounted)
      InternFactory<T>::release(mEntry);
  }

  InternEntry<T>* mEntry;
  bool mCounted = true;
};

} // namespace detail
} // namespace util

#endif // UTIL_INTERNHANDLE_H
