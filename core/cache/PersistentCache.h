//===- core/cache/PersistentCache.h - Locked byte blocks of the cache -----===//
#ifndef VRD_CORE_CACHE_PERSISTENTCACHE_H
#define VRD_CORE_CACHE_PERSISTENTCACHE_H

#include "core/cache/CacheKeys.h"
#include "core/cache/DefaultCache.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <unordered_map>
#include <vector>

namespace vrd {

/// One store of byte blocks. An entry holds a copy of its bytes and lives
/// while it has a lock (taken by insert) or a reference (taken by get).
/// Every operation holds the store's mutex from start to end.
class DefaultCache::PersistentCache {
public:
  class PersistentEntry {
  public:
    PersistentEntry(const void* data, size_t size);
    virtual ~PersistentEntry();
    PersistentEntry(const PersistentEntry&) = delete;
    PersistentEntry& operator=(const PersistentEntry&) = delete;

    virtual void toXML(std::ostream& os) const;

    std::unique_ptr<uint8_t[]> mData;
    uint64_t mSize;
    uint64_t mLockCount = 1;
    uint64_t mRefCount = 0;
  };

  explicit PersistentCache(uint32_t type) : mType(type) {}
  virtual ~PersistentCache();
  PersistentCache(const PersistentCache&) = delete;
  PersistentCache& operator=(const PersistentCache&) = delete;

  /// Stores a copy of the bytes under \p key with one lock; a present key
  /// only gets one more lock and keeps its bytes.
  virtual void insert(const wchar_t* key, const void* data, size_t size);
  /// Gives back a reference; an absent key or an entry without references is
  /// left alone.
  void release(const wchar_t* key);
  /// Gives back a lock; an absent key or an entry without locks is left
  /// alone.
  void unlock(const wchar_t* key);
  /// Takes a reference and answers the bytes and their count. Throws
  /// std::out_of_range "Unable to find key in unordered_map." for an absent
  /// key.
  const void* get(const wchar_t* key, size_t* size);
  /// The id of the entry that \p key names, if any.
  std::optional<uint64_t> findId(const wchar_t* key) const;

  void toXML(std::ostream& os) const;

protected:
  using EntryTable = std::unordered_map<uint64_t, std::unique_ptr<PersistentEntry>>;

  /// Files a new entry under \p key; the store's mutex is held.
  uint64_t addEntryLocked(const wchar_t* key, std::unique_ptr<PersistentEntry> entry);
  /// Drops an entry whose counts both reached zero, with its key; the
  /// store's mutex is held.
  virtual void removeEntryLocked(cache::KeyTable::iterator key, EntryTable::iterator entry);

  mutable std::mutex mMutex;
  const uint32_t mType;
  cache::KeyTable mKeys;
  EntryTable mEntries;
  uint64_t mNextId = 1;

private:
  void giveBack(const wchar_t* key, uint64_t PersistentEntry::*count);
};

/// A store that keeps identical bytes once: keys whose bytes are equal name
/// one entry, which holds one lock per insert under any of them.
class DefaultCache::PersistentCacheNR final : public DefaultCache::PersistentCache {
public:
  class PersistentEntryNR final : public PersistentEntry {
  public:
    PersistentEntryNR(const void* data, size_t size, uint64_t hash) : PersistentEntry(data, size), mHash(hash) {}
    void toXML(std::ostream& os) const override;

    uint64_t mHash;
  };

  explicit PersistentCacheNR(uint32_t type) : PersistentCache(type) {}

  void insert(const wchar_t* key, const void* data, size_t size) override;

protected:
  void removeEntryLocked(cache::KeyTable::iterator key, EntryTable::iterator entry) override;

private:
  /// Content hash to the ids of the entries whose bytes have it, oldest
  /// first.
  std::unordered_map<uint64_t, std::vector<uint64_t>> mContentTable;
};

} // namespace vrd

#endif // VRD_CORE_CACHE_PERSISTENTCACHE_H
