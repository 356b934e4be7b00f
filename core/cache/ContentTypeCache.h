//===- core/cache/ContentTypeCache.h - Transient blobs of one content type ===//
#ifndef VRD_CORE_CACHE_CONTENTTYPECACHE_H
#define VRD_CORE_CACHE_CONTENTTYPECACHE_H

#include "core/cache/CacheKeys.h"
#include "core/cache/DefaultCache.h"
#include "core/cache/PersistentCache.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <ostream>
#include <unordered_map>
#include <vector>

namespace vrd {

/// The transient blobs of one content type, counted by reference, and the
/// persistent stores of that type (only the texture sub-cache has any).
///
/// Every operation holds the sub-cache's mutex from start to end and may take
/// a persistent store's mutex under it, never the reverse. Blobs are deleted
/// with the mutex held: a blob's destructor may use other sub-caches and the
/// persistent stores, never its own sub-cache.
class DefaultCache::ContentTypeCache {
public:
  class TransientEntry {
  public:
    explicit TransientEntry(const void* blob) : mBlob(blob) {}
    /// Leaves the blob alone; the sub-cache deletes it.
    virtual ~TransientEntry();
    TransientEntry(const TransientEntry&) = delete;
    TransientEntry& operator=(const TransientEntry&) = delete;

    virtual void toXML(std::ostream& os) const;

    const void* mBlob;
    /// Signed: a key released more often than taken goes below zero and
    /// counts as unreferenced.
    int64_t mRefCount = 1;
    /// How many keys name this entry; an entry no key names can only go by
    /// a flush of the whole sub-cache.
    uint64_t mKeyCount = 0;
  };

  explicit ContentTypeCache(std::vector<std::unique_ptr<PersistentCache>> persistentCaches = {});
  /// Deletes every blob still held (referenced ones too), then the stores.
  virtual ~ContentTypeCache();
  ContentTypeCache(const ContentTypeCache&) = delete;
  ContentTypeCache& operator=(const ContentTypeCache&) = delete;

  /// Gives back a reference; an absent key is ignored.
  void release(const wchar_t* key);
  /// Files \p blob under \p key with one reference and answers it; a key
  /// that was present names the new entry from now on.
  virtual const void* insertAndGet(const wchar_t* key, const void* blob);
  /// Takes a reference and answers the blob under \p key, or null.
  const void* get(const wchar_t* key);
  /// Whether get would answer a blob, without taking a reference; \p version
  /// receives the version this answer belongs to.
  bool holds(const wchar_t* key, uint64_t& version) const;
  /// Changes whenever a key comes, goes or names another entry, and never
  /// repeats within the process, in this sub-cache or any other: an answer of
  /// holds stays right while the version reads the same.
  uint64_t version() const { return mVersion.load(std::memory_order_acquire); }
  /// Deletes the blob of every unreferenced entry with its keys.
  void flush();
  /// Deletes the blob under \p key with the key when it is unreferenced.
  void flushEntry(const wchar_t* key);

  /// The store of \p type, or null.
  PersistentCache* persistentCache(uint32_t type) const;

  /// Writes the "ContentTypeCache" element of \p type, or nothing when no
  /// key is filed.
  void toXML(std::ostream& os, uint32_t type) const;

protected:
  using EntryTable = std::unordered_map<uint64_t, std::unique_ptr<TransientEntry>>;

  /// Files \p entry under \p key with a new id and answers the id; the mutex
  /// is held.
  uint64_t addEntryLocked(const wchar_t* key, std::unique_ptr<TransientEntry> entry);
  /// Points \p key at the entry \p id; the mutex is held.
  void pointKeyLocked(const wchar_t* key, uint64_t id);
  /// Called before an entry is dropped; the mutex is held.
  virtual void forgetEntryLocked(uint64_t id, const TransientEntry& entry);
  /// Gives the sub-cache a new version; the mutex is held.
  void changedLocked();

  mutable std::mutex mMutex;
  cache::KeyTable mKeys;
  EntryTable mEntries;
  uint64_t mNextId = 1;
  std::vector<std::unique_ptr<PersistentCache>> mPersistentCaches;
  /// Written under the mutex, read without it.
  std::atomic<uint64_t> mVersion;

private:
  void dropEntryLocked(EntryTable::iterator entry);
  /// One step of a flush for \p key; answers the next key.
  cache::KeyTable::iterator flushKeyLocked(cache::KeyTable::iterator key);
};

/// The non-redundant texture sub-cache: keys whose persistent blocks are the
/// same entries share one transient entry.
class DefaultCache::ContentTypeNR final : public DefaultCache::ContentTypeCache {
public:
  class TransientEntryNR final : public TransientEntry {
  public:
    TransientEntryNR(const void* blob, std::vector<uint64_t> persistentIds)
        : TransientEntry(blob), mPersistentIds(std::move(persistentIds)) {}
    void toXML(std::ostream& os) const override;

    /// The ids of the key's persistent entries, in store order.
    std::vector<uint64_t> mPersistentIds;
  };

  explicit ContentTypeNR(std::vector<std::unique_ptr<PersistentCache>> persistentCaches)
      : ContentTypeCache(std::move(persistentCaches)) {}
  ~ContentTypeNR() override;

  /// When another key's entry stands on the same persistent entries, files
  /// \p key under it with one more reference and answers its blob (the caller
  /// keeps and deletes \p blob). A key without a block in every store is
  /// filed as in the default sub-cache.
  const void* insertAndGet(const wchar_t* key, const void* blob) override;

protected:
  void forgetEntryLocked(uint64_t id, const TransientEntry& entry) override;

private:
  struct IdsHash {
    size_t operator()(const std::vector<uint64_t>& ids) const noexcept;
  };

  /// Persistent ids to the transient entry that stands on them.
  std::unordered_map<std::vector<uint64_t>, uint64_t, IdsHash> mSharingTable;
};

} // namespace vrd

#endif // VRD_CORE_CACHE_CONTENTTYPECACHE_H
