//===- vrd/Cache.h - Interface of a content cache -------------------------===//
#ifndef VRD_CACHE_H
#define VRD_CACHE_H

#include "vrd/ContentType.h"
#include "vrd/Export.h"

#include <cstddef>
#include <cstdint>

namespace vrd {

/// A cache that lets decoded content outlive one call. The core keeps decoded
/// items as transient blobs, filed by content type and key and counted by
/// reference, and the byte blocks of textures as persistent blobs, counted by
/// locks and references. A host may implement this interface itself or use
/// the core's own implementation (CacheObject::create). Every operation may be
/// called from any number of threads at once.
///
/// Transient blobs are objects the core makes (decoded content with its
/// warnings) and hands over as untyped pointers; a cache that owns one deletes
/// it through deleteTransientBlob, which runs the blob's virtual destructor.
class VRD_API Cache {
public:
  /// The persistent stores of the texture content.
  enum PersistentBlobType : uint32_t {
    PERSISTENT_BLOB_TEXTURE_INFO = 0, ///< the texture's information block
    PERSISTENT_BLOB_TEXTURE_DATA = 1  ///< the texture's pixel block
  };

  /// Files \p blob under \p type and \p key and answers the blob the cache now
  /// holds for the key, with one reference taken for the caller. The answer
  /// may differ from \p blob (a cache may share equal content); the cache then
  /// does not keep \p blob and the caller deletes it. Otherwise the cache owns
  /// \p blob from now on.
  virtual const void* insertAndGetTransientBlob(ContentType type, const wchar_t* key, const void* blob) = 0;

  /// Answers the blob held under \p type and \p key with one reference taken
  /// for the caller, or null when there is none.
  virtual const void* getTransientBlob(ContentType type, const wchar_t* key) = 0;

  /// Gives back one reference taken by insertAndGetTransientBlob or
  /// getTransientBlob. An unknown key is ignored.
  virtual void releaseTransientBlob(ContentType type, const wchar_t* key) = 0;

  /// Whether the persistent blobs of the content under \p type and \p key are
  /// present already, so that the content can be built on them without
  /// decoding.
  virtual bool hasPersistentContent(ContentType type, const wchar_t* key) = 0;

  /// Stores a copy of \p size bytes at \p data under \p type and \p key and
  /// holds one lock on the entry for the caller (unlockPersistentBlob gives it
  /// back). When the key is present already its bytes stay and only the lock
  /// is taken.
  virtual void insertAndGetPersistentBlob(PersistentBlobType type, const wchar_t* key, const void* data,
                                          size_t size) = 0;

  /// Answers the cached bytes under \p type and \p key, stores their count in
  /// \p size and takes one reference; the bytes stay valid until that
  /// reference is given back with releasePersistentBlob.
  virtual const void* getPersistentBlob(PersistentBlobType type, const wchar_t* key, size_t* size) = 0;

  /// Gives back one reference taken by getPersistentBlob.
  virtual void releasePersistentBlob(PersistentBlobType type, const wchar_t* key) = 0;

  /// Gives back one lock taken by insertAndGetPersistentBlob.
  virtual void unlockPersistentBlob(PersistentBlobType type, const wchar_t* key) = 0;

  /// Drops every unreferenced transient blob of every content type.
  virtual void flushAll() = 0;

  /// Drops every unreferenced transient blob of \p type.
  virtual void flushContentType(ContentType type) = 0;

  /// Drops the transient blob under \p type and \p key when it is
  /// unreferenced.
  virtual void flushEntry(ContentType type, const wchar_t* key) = 0;

protected:
  Cache() = default;
  Cache(const Cache&) {}
  Cache& operator=(const Cache&) { return *this; }
  virtual ~Cache();

  /// Deletes a transient blob through its virtual destructor; null is
  /// ignored. For implementations that own blobs.
  static void deleteTransientBlob(const void* blob);
};

} // namespace vrd

#endif // VRD_CACHE_H
