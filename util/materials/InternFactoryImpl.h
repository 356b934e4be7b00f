//===- util/materials/InternFactoryImpl.h - The interning factory ---------===//
//
// Included only by the two files that instantiate a factory (shader
// definitions, material value sets), so each table exists once, in the core.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_UTIL_MATERIALS_INTERNFACTORYIMPL_H
#define VRD_UTIL_MATERIALS_INTERNFACTORYIMPL_H

#include "util/InternHandle.h"

#include <mutex>
#include <unordered_map>

namespace util {
namespace detail {

// Entries by stored hash; equal hashes are told apart by T::operator==.
template <typename T> struct InternTable {
  std::recursive_mutex mMutex;
  std::unordered_multimap<uint64_t, InternEntry<T>*> mEntries;
  /// Calls of intern(), counted under mMutex.
  uint64_t mInternCount = 0;
};

// Never destroyed: handles held by static objects of any library may be
// released during exit.
template <typename T> InternTable<T>& getInternTable() {
  static InternTable<T>* table = new InternTable<T>();
  return *table;
}

template <typename T> InternEntry<T>* InternFactory<T>::intern(const T& value) {
  InternTable<T>& table = getInternTable<T>();
  std::lock_guard<std::recursive_mutex> lock(table.mMutex);
  ++table.mInternCount;
  const auto range = table.mEntries.equal_range(value.mHash);
  for (auto it = range.first; it != range.second; ++it) {
    // Counts reach 0 only under this mutex, together with the erase, so
    // every entry found here is alive.
    if (it->second->mValue == value) {
      it->second->mRefs.fetch_add(1, std::memory_order_relaxed);
      return it->second;
    }
  }
  auto* entry = new InternEntry<T>(value);
  table.mEntries.emplace(value.mHash, entry);
  return entry;
}

template <typename T> void InternFactory<T>::release(InternEntry<T>* entry) {
  // Not the last reference: give it back without the lock.
  uint64_t refs = entry->mRefs.load(std::memory_order_relaxed);
  while (refs > 1) {
    if (entry->mRefs.compare_exchange_weak(refs, refs - 1, std::memory_order_acq_rel, std::memory_order_relaxed))
      return;
  }
  InternTable<T>& table = getInternTable<T>();
  std::unique_lock<std::recursive_mutex> lock(table.mMutex);
  if (entry->mRefs.fetch_sub(1, std::memory_order_acq_rel) != 1)
    return;
  const auto range = table.mEntries.equal_range(entry->mValue.mHash);
  for (auto it = range.first; it != range.second; ++it) {
    if (it->second == entry) {
      table.mEntries.erase(it);
      break;
    }
  }
  // Destroyed under the lock: a value set releases its shader here, which
  // takes the shader factory's mutex after this one (the permitted order).
  delete entry;
}

template <typename T> size_t InternFactory<T>::size() {
  InternTable<T>& table = getInternTable<T>();
  std::lock_guard<std::recursive_mutex> lock(table.mMutex);
  return table.mEntries.size();
}

template <typename T> uint64_t InternFactory<T>::getInternCount() {
  InternTable<T>& table = getInternTable<T>();
  std::lock_guard<std::recursive_mutex> lock(table.mMutex);
  return table.mInternCount;
}

} // namespace detail
} // namespace util

#endif // VRD_UTIL_MATERIALS_INTERNFACTORYIMPL_H
