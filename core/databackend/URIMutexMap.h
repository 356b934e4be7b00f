//===- core/databackend/URIMutexMap.h - Per-URI decode locks --------------===//
//
// One table per resolve function hands out a mutex per pair of cache and URI,
// so that concurrent requests for one URI wait for a single decode. Without a
// cache nothing is shared. The texture function's table also serialises every
// ".tif"/".tiff" decode of the process under one mutex.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_DATABACKEND_URIMUTEXMAP_H
#define VRD_CORE_DATABACKEND_URIMUTEXMAP_H

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace vrd {
class Cache;
}

namespace vrdx {

class URI;

class CAURI2MutexMap {
public:
  /// What a caller holds while it works on a URI: a share of the mutex to
  /// lock.
  class ManagedMutex {
  public:
    explicit ManagedMutex(std::shared_ptr<std::mutex> mutex) : mMutex(std::move(mutex)) {}
    virtual ~ManagedMutex() = default;
    ManagedMutex(const ManagedMutex&) = delete;
    ManagedMutex& operator=(const ManagedMutex&) = delete;
    std::mutex& mutex() const { return *mMutex; }

  private:
    std::shared_ptr<std::mutex> mMutex;
  };

  /// The first caller's share: removes the table entry when destroyed, so the
  /// table is empty between calls. Waiters keep their own shares.
  class SelfRemovingEntry final : public ManagedMutex {
  public:
    SelfRemovingEntry(std::shared_ptr<std::mutex> mutex, vrd::Cache* cache, std::wstring uri, CAURI2MutexMap& map)
        : ManagedMutex(std::move(mutex)), mCache(cache), mURI(std::move(uri)), mMap(map) {}
    ~SelfRemovingEntry() override;

  private:
    vrd::Cache* mCache;
    std::wstring mURI;
    CAURI2MutexMap& mMap;
  };

  /// \p serialiseTiff: every ".tif"/".tiff" URI (any letter case) shares one
  /// process-wide mutex of this map.
  explicit CAURI2MutexMap(bool serialiseTiff);
  CAURI2MutexMap(const CAURI2MutexMap&) = delete;
  CAURI2MutexMap& operator=(const CAURI2MutexMap&) = delete;

  std::unique_ptr<ManagedMutex> getMutex(vrd::Cache* cache, const std::shared_ptr<URI>& uri);

  /// Entries of the lock table now (tests: 0 between calls).
  size_t lockTableSize() const;

private:
  using LockKey = std::pair<vrd::Cache*, std::wstring>;
  // Ordered by the cache pointer value, then the text.
  struct LockKeyLess {
    bool operator()(const LockKey& a, const LockKey& b) const {
      if (a.first != b.first)
        return std::less<vrd::Cache*>()(a.first, b.first);
      return a.second < b.second;
    }
  };

  mutable std::mutex mMutex;
  std::map<LockKey, std::shared_ptr<std::mutex>, LockKeyLess> mLocks;
  std::map<std::wstring, std::shared_ptr<std::mutex>> mExtensionLocks;
};

/// Locks a ManagedMutex for one resolve and refuses a request by a thread
/// that holds that mutex already (a decoder resolving its own URI, or a TIFF
/// decoder resolving another TIFF texture), which would otherwise wait for
/// itself forever: StatusException 21 after an error line naming the URI.
class HeldURILock {
public:
  HeldURILock(std::unique_ptr<CAURI2MutexMap::ManagedMutex> mutex, const std::shared_ptr<URI>& uri);
  ~HeldURILock();
  HeldURILock(const HeldURILock&) = delete;
  HeldURILock& operator=(const HeldURILock&) = delete;

private:
  std::unique_ptr<CAURI2MutexMap::ManagedMutex> mManaged;
};

namespace DataBackend {

/// The lock tables of the seven resolve functions, in the order SRB,
/// geometry, material, texture, binary data, text, table.
enum class LockMapId { SRB, GEOMETRY, MATERIAL, TEXTURE, BINARY, TEXT, TABLE, COUNT };
CAURI2MutexMap& getLockMap(LockMapId id);

/// Sum of the entries of all seven lock tables (tests: 0 between calls).
size_t lockTableEntriesForTesting();

} // namespace DataBackend
} // namespace vrdx

#endif // VRD_CORE_DATABACKEND_URIMUTEXMAP_H
