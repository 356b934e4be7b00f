//===- core/cache/DefaultCache.h - The core's content cache ---------------===//
#ifndef VRD_CORE_CACHE_DEFAULTCACHE_H
#define VRD_CORE_CACHE_DEFAULTCACHE_H

#include "vrd/CacheObject.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace vrd {

/// The cache that CacheObject::create makes: one sub-cache per content type,
/// each with its own mutex, and two persistent stores for texture bytes in the
/// texture sub-cache. The non-redundant kind shares identical texture bytes
/// and the textures built on them.
///
/// Content types outside 0-13 and persistent blob types other than 0 and 1
/// have no store: inserts throw std::invalid_argument, getPersistentBlob
/// throws as for an absent key, every other operation answers null or false
/// or does nothing.
class DefaultCache final : public CacheObject {
public:
  static constexpr size_t CONTENT_TYPE_COUNT = 14;
  static constexpr size_t PERSISTENT_BLOB_TYPE_COUNT = 2;

  class PersistentCache;
  class PersistentCacheNR;
  class ContentTypeCache;
  class ContentTypeNR;

  explicit DefaultCache(bool nonRedundant);
  /// Deletes the shape-tree sub-cache first, so that content kept alive by
  /// shape trees goes while the other sub-caches still exist, then the others
  /// in content-type order. Every blob still held is deleted.
  ~DefaultCache() override;

  DefaultCache(const DefaultCache&) = delete;
  DefaultCache& operator=(const DefaultCache&) = delete;

  /// The XML description under the string-buffer rule (status 26 when
  /// \p result is too short); each sub-cache is read under its mutex.
  char* toXML(char* result, size_t* resultSize, Status* stat = nullptr) const override;
  /// The text that toXML delivers.
  std::string xmlText() const;

  const void* insertAndGetTransientBlob(ContentType type, const wchar_t* key, const void* blob) override;
  const void* getTransientBlob(ContentType type, const wchar_t* key) override;
  void releaseTransientBlob(ContentType type, const wchar_t* key) override;
  /// What a getTransientBlob followed by a releaseTransientBlob would tell
  /// of \p key: whether it names a blob. One look under one lock, and no
  /// reference taken.
  bool holdsTransientBlob(ContentType type, const wchar_t* key) const;
  /// The same, with the version of \p type's transient blobs the answer
  /// belongs to (0 for a type without a sub-cache).
  bool holdsTransientBlob(ContentType type, const wchar_t* key, uint64_t& version) const;
  /// A number that changes whenever a key of \p type's transient blobs comes,
  /// goes or names another blob, and never repeats in any cache of the
  /// process: an answer of holdsTransientBlob stays right while it reads the
  /// same. Read without a lock; 0 for a type without a sub-cache.
  uint64_t transientVersion(ContentType type) const;
  /// Always false: this cache builds no content on persistent blobs.
  bool hasPersistentContent(ContentType type, const wchar_t* key) override;
  void insertAndGetPersistentBlob(PersistentBlobType type, const wchar_t* key, const void* data, size_t size) override;
  /// Throws std::out_of_range "Unable to find key in unordered_map." for an
  /// absent key.
  const void* getPersistentBlob(PersistentBlobType type, const wchar_t* key, size_t* size) override;
  void releasePersistentBlob(PersistentBlobType type, const wchar_t* key) override;
  void unlockPersistentBlob(PersistentBlobType type, const wchar_t* key) override;
  void flushAll() override;
  void flushContentType(ContentType type) override;
  void flushEntry(ContentType type, const wchar_t* key) override;

  /// The content hash under which the non-redundant stores file \p size bytes
  /// at \p data: the bytes as little-endian 64-bit words, then the remaining
  /// single bytes, folded with util::hashCombine from 0.
  static uint64_t contentHash(const void* data, size_t size);

private:
  ContentTypeCache* subCache(ContentType type) const;
  PersistentCache* persistentCache(PersistentBlobType type) const;
  void destroySubCache(size_t index);

  /// Indexed by content type; a slot is null only while the cache is being
  /// destroyed.
  std::array<std::unique_ptr<ContentTypeCache>, CONTENT_TYPE_COUNT> mSubCaches;
  bool mNonRedundant;
};

} // namespace vrd

#endif // VRD_CORE_CACHE_DEFAULTCACHE_H
