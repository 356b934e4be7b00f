//===- tests/core/databackend/SpyCache.h - A cache that counts its calls --===//
#ifndef VRD_TESTS_CORE_DATABACKEND_SPYCACHE_H
#define VRD_TESTS_CORE_DATABACKEND_SPYCACHE_H

#include "vrd/Cache.h"
#include "vrd/CacheObject.h"

#include <atomic>
#include <memory>

namespace vrdtest {

/// Forwards to a default cache and counts the calls; hasPersistentContent
/// may be forced to answer true, and an insert under a key that is present
/// may answer the entry there (keepFirst) instead of replacing it.
class SpyCache final : public vrd::Cache {
public:
  SpyCache() : mInner(vrd::CacheObject::create(vrd::CacheObject::CACHE_TYPE_DEFAULT)) {}
  ~SpyCache() override { mInner->destroy(); }

  const void* insertAndGetTransientBlob(vrd::ContentType type, const wchar_t* key, const void* blob) override {
    ++calls;
    if (keepFirst)
      if (const void* held = mInner->getTransientBlob(type, key))
        return held;
    return mInner->insertAndGetTransientBlob(type, key, blob);
  }
  const void* getTransientBlob(vrd::ContentType type, const wchar_t* key) override {
    ++calls;
    return mInner->getTransientBlob(type, key);
  }
  void releaseTransientBlob(vrd::ContentType type, const wchar_t* key) override {
    ++calls;
    mInner->releaseTransientBlob(type, key);
  }
  bool hasPersistentContent(vrd::ContentType type, const wchar_t* key) override {
    ++calls;
    return persistentAnswer || mInner->hasPersistentContent(type, key);
  }
  void insertAndGetPersistentBlob(PersistentBlobType type, const wchar_t* key, const void* data, size_t size) override {
    ++calls;
    mInner->insertAndGetPersistentBlob(type, key, data, size);
  }
  const void* getPersistentBlob(PersistentBlobType type, const wchar_t* key, size_t* size) override {
    ++calls;
    return mInner->getPersistentBlob(type, key, size);
  }
  void releasePersistentBlob(PersistentBlobType type, const wchar_t* key) override {
    ++calls;
    mInner->releasePersistentBlob(type, key);
  }
  void unlockPersistentBlob(PersistentBlobType type, const wchar_t* key) override {
    ++calls;
    ++unlocks[type];
    mInner->unlockPersistentBlob(type, key);
  }
  void flushAll() override { mInner->flushAll(); }
  void flushContentType(vrd::ContentType type) override { mInner->flushContentType(type); }
  void flushEntry(vrd::ContentType type, const wchar_t* key) override { mInner->flushEntry(type, key); }

  vrd::CacheObject& inner() { return *mInner; }

  std::atomic<int> calls{0};
  std::atomic<int> unlocks[2] = {{0}, {0}};
  bool persistentAnswer = false;
  bool keepFirst = false;

private:
  vrd::CacheObject* mInner;
};

} // namespace vrdtest

#endif // VRD_TESTS_CORE_DATABACKEND_SPYCACHE_H
