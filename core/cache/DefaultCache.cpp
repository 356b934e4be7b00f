//===- core/cache/DefaultCache.cpp - The core's content cache -------------===//
#include "core/cache/DefaultCache.h"

#include "core/cache/ContentTypeCache.h"
#include "core/cache/PersistentCache.h"

#include "util/HashCombine.h"

#include <stdexcept>

namespace vrd {

// Routes each cache call to the sub-cache of its content type or, for persistent blobs, to one of
// the byte stores inside the texture sub-cache. The constructor fills the slots and the destructor
// empties them in a set order. In between these methods only read the slots, so finding a
// sub-cache takes no lock here. The two lookup helpers answer null for a type without a store, and
// their callers turn that into an exception, null, false, 0 or no action.
static constexpr size_t TEXTURE_SUB_CACHE = CT_TEXTURE;
static constexpr size_t SHAPE_TREE_SUB_CACHE = CT_SHAPETREE;

// Fills every slot, so that a null slot can later only mean destruction. The non-redundant choice
// affects the texture slot alone; the other types get the same plain sub-cache either way.
DefaultCache::DefaultCache(bool nonRedundant) : mNonRedundant(nonRedundant) {
  for (size_t type = 0; type < CONTENT_TYPE_COUNT; ++type) {
    if (type != TEXTURE_SUB_CACHE) {
      mSubCaches[type] = std::make_unique<ContentTypeCache>();
      continue;
    }
    // Stores are appended in blob-type order, so the position of a store in the vector equals its
    // blob type.
    std::vector<std::unique_ptr<PersistentCache>> stores;
    for (uint32_t blobType = 0; blobType < PERSISTENT_BLOB_TYPE_COUNT; ++blobType) {
      if (nonRedundant)
        stores.push_back(std::make_unique<PersistentCacheNR>(blobType));
      else
        stores.push_back(std::make_unique<PersistentCache>(blobType));
    }
    if (nonRedundant)
      mSubCaches[type] = std::make_unique<ContentTypeNR>(std::move(stores));
    else
      mSubCaches[type] = std::make_unique<ContentTypeCache>(std::move(stores));
  }
}

DefaultCache::~DefaultCache() {
  // Shape trees keep content of the other types alive; it must go while the
  // texture sub-cache and its stores still exist.
  destroySubCache(SHAPE_TREE_SUB_CACHE);
  // The loop meets the shape-tree slot a second time; it is null by then, and destroying a null
  // slot does nothing.
  for (size_t type = 0; type < CONTENT_TYPE_COUNT; ++type)
    destroySubCache(type);
}

void DefaultCache::destroySubCache(size_t index) {
  // The slot is emptied first, so a blob destructor that reaches back into
  // the sub-cache being destroyed finds no store instead of freed memory.
  std::unique_ptr<ContentTypeCache> subCache = std::move(mSubCaches[index]);
  subCache.reset();
}

DefaultCache::ContentTypeCache* DefaultCache::subCache(ContentType type) const {
  // The unsigned cast lets one comparison reject both ends of the range: -1 becomes 4294967295,
  // which is not below 14.
  const auto index = static_cast<uint32_t>(type);
  return index < CONTENT_TYPE_COUNT ? mSubCaches[index].get() : nullptr;
}

DefaultCache::PersistentCache* DefaultCache::persistentCache(PersistentBlobType type) const {
  // The texture slot is null once the destructor has emptied it, so a late call from a blob
  // destructor gets null here instead of a dereference.
  const ContentTypeCache* textures = mSubCaches[TEXTURE_SUB_CACHE].get();
  return textures != nullptr ? textures->persistentCache(type) : nullptr;
}

const void* DefaultCache::insertAndGetTransientBlob(ContentType type, const wchar_t* key, const void* blob) {
  ContentTypeCache* c = subCache(type);
  // An insert must not fail silently, since the caller would take a null answer for a stored blob;
  // lookups and releases just answer null or do nothing.
  if (c == nullptr)
    throw std::invalid_argument("invalid content type");
  return c->insertAndGet(key, blob);
}

const void* DefaultCache::getTransientBlob(ContentType type, const wchar_t* key) {
  ContentTypeCache* c = subCache(type);
  return c != nullptr ? c->get(key) : nullptr;
}

bool DefaultCache::holdsTransientBlob(ContentType type, const wchar_t* key) const {
  uint64_t version = 0;
  return holdsTransientBlob(type, key, version);
}

bool DefaultCache::holdsTransientBlob(ContentType type, const wchar_t* key, uint64_t& version) const {
  const ContentTypeCache* c = subCache(type);
  // Set before the lookup, so the caller reads 0 and not a stale number when the type has no
  // sub-cache and holds is never called.
  version = 0;
  return c != nullptr && c->holds(key, version);
}

uint64_t DefaultCache::transientVersion(ContentType type) const {
  const ContentTypeCache* c = subCache(type);
  return c != nullptr ? c->version() : 0;
}

void DefaultCache::releaseTransientBlob(ContentType type, const wchar_t* key) {
  if (ContentTypeCache* c = subCache(type))
    c->release(key);
}

bool DefaultCache::hasPersistentContent(ContentType, const wchar_t*) {
  return false;
}

void DefaultCache::insertAndGetPersistentBlob(PersistentBlobType type, const wchar_t* key, const void* data,
                                              size_t size) {
  PersistentCache* store = persistentCache(type);
  if (store == nullptr)
    throw std::invalid_argument("invalid persistent blob type");
  store->insert(key, data, size);
}

const void* DefaultCache::getPersistentBlob(PersistentBlobType type, const wchar_t* key, size_t* size) {
  PersistentCache* store = persistentCache(type);
  // An invalid type throws the same exception and text as an absent key, so callers need only one
  // handler for both.
  if (store == nullptr)
    throw std::out_of_range("Unable to find key in unordered_map.");
  return store->get(key, size);
}

void DefaultCache::releasePersistentBlob(PersistentBlobType type, const wchar_t* key) {
  if (PersistentCache* store = persistentCache(type))
    store->release(key);
}

void DefaultCache::unlockPersistentBlob(PersistentBlobType type, const wchar_t* key) {
  if (PersistentCache* store = persistentCache(type))
    store->unlock(key);
}

// Flushes one type after another with no lock held across them, so another thread may fill a type
// that was already flushed before the loop ends.
void DefaultCache::flushAll() {
  for (size_t type = 0; type < CONTENT_TYPE_COUNT; ++type)
    flushContentType(static_cast<ContentType>(type));
}

void DefaultCache::flushContentType(ContentType type) {
  if (ContentTypeCache* c = subCache(type))
    c->flush();
}

void DefaultCache::flushEntry(ContentType type, const wchar_t* key) {
  if (ContentTypeCache* c = subCache(type))
    c->flushEntry(key);
}

// Builds each word by shifts, not by a pointer cast, so the result depends neither on the host's
// byte order nor on the alignment of the data. For 11 bytes, bytes 0 to 7 make one word and bytes
// 8 to 10 are folded singly, which gives four folds. Empty input hashes to 0 and is never read.
uint64_t DefaultCache::contentHash(const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  uint64_t h = 0;
  size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    uint64_t word = 0;
    for (size_t b = 0; b < 8; ++b)
      word |= static_cast<uint64_t>(bytes[i + b]) << (8 * b);
    h = util::hashCombine(h, word);
  }
  for (; i < size; ++i)
    h = util::hashCombine(h, bytes[i]);
  return h;
}

} // namespace vrd
