//===- core/cache/PersistentCache.cpp - Locked byte blocks of the cache ---===//
#include "core/cache/PersistentCache.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace vrd {

// Keeps copies of byte blocks under string keys and drops a block once its locks and references
// are all given back. Two tables do this: keys lead to numeric ids, and ids lead to entries, so
// that several keys can name one entry. Insert adds a lock, get adds a reference, and unlock and
// release both end in giveBack, which removes the entry when both counts reach zero. The
// non-redundant store overrides insert and removal to share equal bytes through a third table,
// from content hash to ids.
DefaultCache::PersistentCache::PersistentEntry::PersistentEntry(const void* data, size_t size)
    : mData(new uint8_t[size]), mSize(size) {
  if (size > 0)
    std::memcpy(mData.get(), data, size);
}

DefaultCache::PersistentCache::PersistentEntry::~PersistentEntry() = default;

DefaultCache::PersistentCache::~PersistentCache() = default;

// The caller must hold the mutex, which is not recursive, and must have checked that the key is
// absent: emplace would leave an existing key on its old id. Ids count up from 1 and are not
// reused.
uint64_t DefaultCache::PersistentCache::addEntryLocked(const wchar_t* key, std::unique_ptr<PersistentEntry> entry) {
  const uint64_t id = mNextId++;
  mEntries.emplace(id, std::move(entry));
  mKeys.emplace(key, id);
  return id;
}

void DefaultCache::PersistentCache::insert(const wchar_t* key, const void* data, size_t size) {
  std::lock_guard<std::mutex> lock(mMutex);
  auto k = cache::findKey(mKeys, key);
  if (k != mKeys.end()) {
    ++mEntries.at(k->second)->mLockCount;
    return;
  }
  addEntryLocked(key, std::make_unique<PersistentEntry>(data, size));
}

const void* DefaultCache::PersistentCache::get(const wchar_t* key, size_t* size) {
  std::lock_guard<std::mutex> lock(mMutex);
  auto k = cache::findKey(mKeys, key);
  if (k == mKeys.end())
    throw std::out_of_range("Unable to find key in unordered_map.");
  // Each key must lead to a live entry, since at throws otherwise; removal therefore drops the
  // entry and its keys under one lock.
  PersistentEntry& entry = *mEntries.at(k->second);
  ++entry.mRefCount;
  *size = entry.mSize;
  // The pointer outlives the lock because the reference just taken keeps the entry, and the table
  // growing does not move the bytes. It ends with the last reference and lock.
  return entry.mData.get();
}

std::optional<uint64_t> DefaultCache::PersistentCache::findId(const wchar_t* key) const {
  std::lock_guard<std::mutex> lock(mMutex);
  auto k = cache::findKey(mKeys, key);
  if (k == mKeys.end())
    return std::nullopt;
  // Takes no count, so the entry behind the id may be gone as soon as the mutex is free.
  return k->second;
}

void DefaultCache::PersistentCache::release(const wchar_t* key) {
  giveBack(key, &PersistentEntry::mRefCount);
}

void DefaultCache::PersistentCache::unlock(const wchar_t* key) {
  giveBack(key, &PersistentEntry::mLockCount);
}

// The member pointer picks which count to lower. After one insert and one get the counts are 1 and
// 1: unlock leaves 0 and 1 and the entry stays, then release makes both 0 and removes it.
void DefaultCache::PersistentCache::giveBack(const wchar_t* key, uint64_t PersistentEntry::*count) {
  std::lock_guard<std::mutex> lock(mMutex);
  auto k = cache::findKey(mKeys, key);
  if (k == mKeys.end())
    return;
  auto e = mEntries.find(k->second);
  if (e == mEntries.end())
    return;
  PersistentEntry& entry = *e->second;
  // Giving back more than was taken must not wrap the count: the entry
  // would then never go.
  if (entry.*count == 0)
    return;
  --(entry.*count);
  if (entry.mLockCount == 0 && entry.mRefCount == 0)
    removeEntryLocked(k, e);
}

void DefaultCache::PersistentCache::removeEntryLocked(cache::KeyTable::iterator key, EntryTable::iterator entry) {
  mEntries.erase(entry);
  mKeys.erase(key);
}

void DefaultCache::PersistentCacheNR::insert(const wchar_t* key, const void* data, size_t size) {
  // Hashing needs no lock; the bytes are the caller's.
  const uint64_t hash = contentHash(data, size);
  std::lock_guard<std::mutex> lock(mMutex);
  auto k = cache::findKey(mKeys, key);
  if (k != mKeys.end()) {
    ++mEntries.at(k->second)->mLockCount;
    return;
  }
  // Creates an empty list for a new hash. The reference stays valid to the end, as addEntryLocked
  // touches only the other two tables.
  std::vector<uint64_t>& ids = mContentTable[hash];
  for (uint64_t id : ids) {
    PersistentEntry& candidate = *mEntries.at(id);
    // Equal hashes do not prove equal bytes, so the bytes decide. Comparing sizes first keeps
    // memcmp within both blocks, and size 0 skips it because the data pointer may then be null.
    if (candidate.mSize == size && (size == 0 || std::memcmp(candidate.mData.get(), data, size) == 0)) {
      mKeys.emplace(key, id);
      // Locks are counted per entry, not per key: after inserting equal bytes under A and B the
      // count is 2, and two unlocks of A alone remove the entry and both keys.
      ++candidate.mLockCount;
      return;
    }
  }
  ids.push_back(addEntryLocked(key, std::make_unique<PersistentEntryNR>(data, size, hash)));
}

void DefaultCache::PersistentCacheNR::removeEntryLocked(cache::KeyTable::iterator key, EntryTable::iterator entry) {
  // Id and hash are copied out first, because erasing the entry destroys them and the key loop
  // below still needs the id. The cast holds because this store's insert files only
  // PersistentEntryNR objects.
  const uint64_t id = entry->first;
  const uint64_t hash = static_cast<const PersistentEntryNR&>(*entry->second).mHash;
  // The hash stays in the content table, possibly with an empty list.
  std::vector<uint64_t>& ids = mContentTable[hash];
  ids.erase(std::remove(ids.begin(), ids.end(), id), ids.end());
  mEntries.erase(entry);
  mKeys.erase(key);
  // Every other key that shared the entry goes with it.
  for (auto k = mKeys.begin(); k != mKeys.end();) {
    if (k->second == id)
      k = mKeys.erase(k);
    else
      ++k;
  }
}

} // namespace vrd
