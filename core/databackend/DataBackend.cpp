//===- core/databackend/DataBackend.cpp - Keys into decoded content -------===//
#include "vrdx/DataBackend.h"

#include "core/cache/DefaultCache.h"
#include "core/databackend/BuiltinContent.h"
#include "core/databackend/CachedAnswer.h"
#include "core/databackend/StreamBytes.h"
#include "core/databackend/TypedTransientCacheEntry.h"
#include "core/databackend/URIMutexMap.h"
#include "core/textures/CachedTexture.h"
#include "core/textures/TextureImpl.h"
#include "util/StringConversion.h"
#include "util/TextureInfoHeader.h"

#include "vrd/Cache.h"
#include "vrd/LogLevel.h"
#include "vrd/Status.h"
#include "vrdx/CTString.h"
#include "vrdx/Content.h"
#include "vrdx/ExtensionManager.h"
#include "vrdx/Geometry.h"
#include "vrdx/LogFwd.h"
#include "vrdx/Material.h"
#include "vrdx/ResolveMap.h"
#include "vrdx/SRB.h"
#include "vrdx/StatusException.h"
#include "vrdx/StreamAdaptor.h"
#include "vrdx/Table.h"
#include "vrdx/Texture.h"
#include "vrdx/URI.h"

#include <stdexcept>
#include <typeinfo>
#include <utility>

namespace vrdx::DataBackend {

namespace {

const char* const kBuiltinNotFound = "Builtin URI '%s' not found.";

// Text is added to what the caller already has, so one string can gather the warnings of several
// calls. A null pointer means the caller wants none.
void appendWarnings(std::wstring* warnings, const std::wstring& text) {
  if (warnings != nullptr && !text.empty())
    warnings->append(text);
}

template <typename T> using Entry = vrd::TypedTransientCacheEntry<T>;

// The entry behind a blob the cache answers. Our blobs all derive from
// TransientBlob; a blob of another kind under our key is a broken cache.
// (An exact type test: the entries are final, and it costs less than a
// dynamic_cast on the hit path.)
template <typename T> const Entry<T>& entryOf(const void* blob) {
  // The void pointer must be read back as TransientBlob first, because insertCachedContent
  // converts it from exactly that type. Going straight to the entry type would skip a possible
  // base-class offset.
  const auto* base = static_cast<const vrd::TransientBlob*>(blob);
  if (typeid(*base) != typeid(Entry<T>))
    throw std::runtime_error("cache answered an entry of another content class");
  return static_cast<const Entry<T>&>(*base);
}

// Gives back the reference a cache call took, however the caller leaves.
class BlobReference {
public:
  // Create this only after the cache has answered a blob, as a null answer leaves no reference to
  // give back. The key is held by reference and has to outlive the object.
  BlobReference(vrd::Cache& cache, vrd::ContentType type, const std::wstring& key)
      : mCache(cache), mType(type), mKey(key) {}
  ~BlobReference() { mCache.releaseTransientBlob(mType, mKey.c_str()); }
  BlobReference(const BlobReference&) = delete;
  BlobReference& operator=(const BlobReference&) = delete;

private:
  vrd::Cache& mCache;
  vrd::ContentType mType;
  const std::wstring& mKey;
};

// Looks a key up and answers null on a miss. On a hit, the warnings stored with the entry are
// passed on again, so a caller served from the cache sees the same text as the one that decoded.
template <typename T>
std::shared_ptr<T> getCachedContent(vrd::Cache& cache, vrd::ContentType type, const std::wstring& key,
                                    std::wstring* warnings) {
  const void* blob = cache.getTransientBlob(type, key.c_str());
  if (blob == nullptr)
    return nullptr;
  // The reference is held until the return value has been made. The content comes out as a
  // shared_ptr, so it stays alive even if the cache drops the entry afterwards.
  const BlobReference reference(cache, type, key);
  const Entry<T>& entry = entryOf<T>(blob);
  appendWarnings(warnings, entry.getWarnings());
  return entry.getContent();
}

// Files the object and answers the one the cache keeps (another caller's,
// when it won the race for the key).
template <typename T>
std::shared_ptr<T> insertCachedContent(vrd::Cache& cache, vrd::ContentType type, const std::wstring& key,
                                       std::shared_ptr<T> object, const std::wstring& warnings) {
  auto entry = std::make_unique<Entry<T>>(std::move(object), warnings);
  const vrd::TransientBlob* mine = entry.get();
  const void* held = cache.insertAndGetTransientBlob(type, key.c_str(), static_cast<const void*>(mine));
  if (held == nullptr) // the cache kept nothing and took no reference
    return entry->getContent();
  // The cache kept our entry, so ownership passes to it and the unique_ptr must let go. The
  // content is taken before the reference is given back, since the entry may be gone after that.
  if (held == static_cast<const void*>(mine)) {
    std::shared_ptr<T> result = entry.release()->getContent();
    cache.releaseTransientBlob(type, key.c_str());
    return result;
  }
  // Another entry already holds the key. Ours is still owned by the unique_ptr and is deleted on
  // return, while the caller shares the content that was filed first.
  const BlobReference reference(cache, type, key);
  return entryOf<T>(held).getContent();
}

std::shared_ptr<StreamAdaptor> adaptorFor(const std::shared_ptr<URI>& uri) {
  return ExtensionManager::instance().createStreamAdaptor(uri);
}

// The adaptor's whole resolve and decode of the key as \p type.
std::vector<std::shared_ptr<Content>> decode(vrd::Cache* cache, const std::wstring& key,
                                             const std::shared_ptr<URI>& uri, vrd::ContentType type,
                                             const ResolveMap* resolveMap, std::wstring& warnings) {
  std::vector<std::shared_ptr<Content>> results;
  adaptorFor(uri)->resolve(results, cache, key, type, resolveMap, warnings);
  return results;
}

// The first result of the decode; StatusException 21 when there is none.
template <typename T>
std::shared_ptr<T> decodeFirst(vrd::Cache* cache, const std::wstring& key, const std::shared_ptr<URI>& uri,
                               vrd::ContentType type, const ResolveMap* resolveMap, std::wstring& warnings) {
  const auto results = decode(cache, key, uri, type, resolveMap, warnings);
  if (results.empty())
    throw StatusException(vrd::STATUS_UNABLE_TO_RESOLVE);
  // The cast is unchecked: the adaptor has to deliver content of the class that belongs to the
  // requested type. Results after the first are dropped.
  return std::static_pointer_cast<T>(results.front());
}

// The resolve sequence shared by the functions with one cached result:
// look-up, per-URI lock, look-up again, \p produce, insert, warnings.
template <typename T, typename Produce>
std::shared_ptr<T> resolveCached(LockMapId lockMap, vrd::ContentType type, vrd::Cache* cache,
                                 const std::shared_ptr<URI>& uri, std::wstring* warnings, Produce produce) {
  // The cache is keyed by the text of the resolved URI, not by the caller's key, so different keys
  // that resolve to the same URI share one entry.
  const std::wstring& text = uri->wstring();
  if (cache != nullptr)
    if (std::shared_ptr<T> hit = getCachedContent<T>(*cache, type, text, warnings))
      return hit;

  // The first look-up runs without this lock, so hits never wait for it. The lock is held through
  // produce and the insertion, so callers that share the mutex do not decode the same content side
  // by side.
  const HeldURILock lock(getLockMap(lockMap).getMutex(cache, uri), uri);
  // A caller that waited for the lock usually finds the content here, filed by the one that held
  // it. Without this second look it would decode everything again.
  if (cache != nullptr)
    if (std::shared_ptr<T> hit = getCachedContent<T>(*cache, type, text, warnings))
      return hit;

  // Warnings are gathered apart from the caller's string, which may already hold text from earlier
  // calls. Otherwise that text would be stored with this entry and repeated on later hits.
  std::wstring local;
  // If produce throws, nothing is inserted and the next request starts afresh.
  std::shared_ptr<T> result = produce(local);
  if (cache != nullptr)
    result = insertCachedContent(*cache, type, text, std::move(result), local);
  appendWarnings(warnings, local);
  return result;
}

// Logs the URI before throwing, because the exception itself carries only the status.
[[noreturn]] void throwBuiltinNotFound(const std::shared_ptr<URI>& uri) {
  LogFwd<1, vrd::LOG_ERROR, LogFormatter>(kBuiltinNotFound) % uri->string();
  throw StatusException(vrd::STATUS_KEY_NOT_FOUND);
}

bool isBuiltin(const std::shared_ptr<URI>& uri) {
  return uri->getScheme() == L"builtin";
}

// Moves the pixels of a decoded texture into the cache's persistent blobs and
// answers a texture that reads them back from there. A texture of another
// class, or one without a header, is answered as it is.
std::shared_ptr<Texture> persistTexture(vrd::Cache& cache, const std::wstring& key, std::shared_ptr<Texture> decoded) {
  // A null texture also fails this cast and is handed back unchanged.
  const auto* impl = dynamic_cast<const TextureImpl*>(decoded.get());
  if (impl == nullptr || !impl->getStorage())
    return decoded;
  const util::Texture& storage = *impl->getStorage();
  const std::shared_ptr<const util::Datablock>& info = storage.getInfo();
  // The info block is stored byte for byte as the header, so only a block of exactly the header's
  // size is accepted.
  if (!info || info->mData == nullptr || info->mSize != util::TextureInfoHeader::SIZE)
    return decoded;
  const std::shared_ptr<const util::Datablock> pixels = storage.getData();

  // Each insertion leaves a hold on its blob. A later step that fails must therefore give back the
  // holds taken so far, or the blobs would stay locked. Missing pixels are filed as a null pointer
  // with size 0.
  cache.insertAndGetPersistentBlob(vrd::Cache::PERSISTENT_BLOB_TEXTURE_DATA, key.c_str(),
                                   pixels ? pixels->mData : nullptr, pixels ? pixels->mSize : 0);
  try {
    // If this insertion throws, only the pixel blob is held, so only that one is unlocked.
    cache.insertAndGetPersistentBlob(vrd::Cache::PERSISTENT_BLOB_TEXTURE_INFO, key.c_str(), info->mData, info->mSize);
  } catch (...) {
    cache.unlockPersistentBlob(vrd::Cache::PERSISTENT_BLOB_TEXTURE_DATA, key.c_str());
    throw;
  }
  std::shared_ptr<const util::Texture> cached;
  try {
    // With true, the cached texture takes over both holds and gives them back itself. If its
    // construction fails nobody has taken them over, so both are unlocked here.
    cached = std::make_shared<CachedTexture>(&cache, key, true);
  } catch (...) {
    cache.unlockPersistentBlob(vrd::Cache::PERSISTENT_BLOB_TEXTURE_INFO, key.c_str());
    cache.unlockPersistentBlob(vrd::Cache::PERSISTENT_BLOB_TEXTURE_DATA, key.c_str());
    throw;
  }
  return std::make_shared<TextureImpl>(std::move(cached));
}

} // namespace

// Unlike the other resolvers, which take the first of several results, this one demands exactly
// one: none or two both end in STATUS_UNABLE_TO_RESOLVE.
std::shared_ptr<SRB> resolveSRB(vrd::Cache* cache, const std::wstring& key, const ResolveMap* resolveMap) {
  const std::shared_ptr<URI> uri = ResolveMap::resolveKeyWithURIFallback(resolveMap, key);
  // The stored warnings reach no caller: this function has no warnings text.
  return resolveCached<SRB>(LockMapId::SRB, vrd::CT_SRB, cache, uri, nullptr, [&](std::wstring& local) {
    auto results = decode(cache, key, uri, vrd::CT_SRB, resolveMap, local);
    if (results.size() != 1)
      throw StatusException(vrd::STATUS_UNABLE_TO_RESOLVE);
    return std::static_pointer_cast<SRB>(results.front());
  });
}

std::shared_ptr<Geometry> resolveGeometry(vrd::Cache* cache, const std::wstring& key, const ResolveMap* resolveMap,
                                          std::wstring* warnings) {
  const std::shared_ptr<URI> uri = ResolveMap::resolveKeyWithURIFallback(resolveMap, key);
  return resolveCached<Geometry>(LockMapId::GEOMETRY, vrd::CT_GEOMETRY, cache, uri, warnings, [&](std::wstring& local) {
    // Built-in geometry needs no adaptor but passes through the same look-up, lock and insertion,
    // so later requests are answered from the cache.
    if (isBuiltin(uri)) {
      std::shared_ptr<Geometry> builtin = findBuiltinGeometry(uri);
      if (!builtin)
        throwBuiltinNotFound(uri);
      return builtin;
    }
    auto results = decode(cache, key, uri, vrd::CT_GEOMETRY, resolveMap, local);
    // The warnings travel in the exception's message because the throw leaves resolveCached before
    // it would append them to the caller's string.
    if (results.empty())
      throw StatusException(vrd::STATUS_NO_GEOMETRY, util::toOSNarrowFromUTF16(local));
    return std::static_pointer_cast<Geometry>(results.front());
  });
}

// Follows the steps of resolveCached but appends to a list, as one file can give several
// materials. A cache hit adds exactly one.
void resolveMaterial(vrd::Cache* cache, std::vector<std::shared_ptr<Material>>& materials, const std::wstring& key,
                     const ResolveMap* resolveMap, std::wstring* warnings) {
  const std::shared_ptr<URI> uri = ResolveMap::resolveKeyWithURIFallback(resolveMap, key);
  const std::wstring& text = uri->wstring();
  if (cache != nullptr)
    if (std::shared_ptr<Material> hit = getCachedContent<Material>(*cache, vrd::CT_MATERIAL, text, warnings)) {
      materials.push_back(std::move(hit));
      return;
    }

  const HeldURILock lock(getLockMap(LockMapId::MATERIAL).getMutex(cache, uri), uri);
  if (cache != nullptr)
    if (std::shared_ptr<Material> hit = getCachedContent<Material>(*cache, vrd::CT_MATERIAL, text, warnings)) {
      materials.push_back(std::move(hit));
      return;
    }

  std::wstring local;
  const auto results = decode(cache, key, uri, vrd::CT_MATERIAL, resolveMap, local);
  // Materials already in the list stay in front. With a single result, materials.back() is that
  // result, which is what lets the insertion below swap it for the object the cache keeps. A
  // decode without results adds nothing and does not throw.
  materials.reserve(materials.size() + results.size());
  for (const auto& result : results)
    materials.push_back(std::static_pointer_cast<Material>(result));
  // Several materials of one file are not cached: a hit answers one object.
  if (cache != nullptr && results.size() == 1)
    materials.back() = insertCachedContent(*cache, vrd::CT_MATERIAL, text, std::move(materials.back()), local);
  appendWarnings(warnings, local);
}

// Has its own sequence because a texture can also be found in the persistent blobs, a step between
// the second look-up and the decode.
std::shared_ptr<Texture> resolveTexture(vrd::Cache* cache, const std::wstring& key, const ResolveMap* resolveMap,
                                        std::wstring* warnings) {
  const std::shared_ptr<URI> uri = ResolveMap::resolveKeyWithURIFallback(resolveMap, key);
  const std::wstring& text = uri->wstring();
  if (cache != nullptr)
    if (std::shared_ptr<Texture> hit = getCachedContent<Texture>(*cache, vrd::CT_TEXTURE, text, warnings))
      return hit;

  const HeldURILock lock(getLockMap(LockMapId::TEXTURE).getMutex(cache, uri), uri);
  if (cache != nullptr) {
    if (std::shared_ptr<Texture> hit = getCachedContent<Texture>(*cache, vrd::CT_TEXTURE, text, warnings))
      return hit;
    // The transient entry can be missing while the pixels are still stored. A texture that reads
    // them from the cache is then filed anew, and the decode is skipped.
    if (cache->hasPersistentContent(vrd::CT_TEXTURE, text.c_str())) {
      // The pixels are there already; their insertion holds belong to
      // whoever inserted them, so this texture gives none back.
      auto stored = std::make_shared<TextureImpl>(std::make_shared<CachedTexture>(cache, text, false));
      // No decode ran, so there are no warnings to store, and later hits on this entry report
      // none.
      return insertCachedContent<Texture>(*cache, vrd::CT_TEXTURE, text, std::move(stored), std::wstring());
    }
  }

  std::wstring local;
  std::shared_ptr<Texture> texture;
  if (isBuiltin(uri)) {
    texture = findBuiltinTexture(uri);
    if (!texture)
      throwBuiltinNotFound(uri);
  } else {
    texture = decodeFirst<Texture>(cache, key, uri, vrd::CT_TEXTURE, resolveMap, local);
  }
  // The pixels are persisted before the texture is filed, so the entry refers to the version that
  // reads from the cache. Without a cache, the decoded texture goes to the caller as it is.
  if (cache != nullptr)
    texture =
        insertCachedContent(*cache, vrd::CT_TEXTURE, text, persistTexture(*cache, text, std::move(texture)), local);
  appendWarnings(warnings, local);
  return texture;
}

std::shared_ptr<std::vector<uint8_t>> resolveBinaryData(vrd::Cache* cache, const std::wstring& key,
                                                        const ResolveMap* resolveMap, std::wstring* warnings) {
  const std::shared_ptr<URI> uri = ResolveMap::resolveKeyWithURIFallback(resolveMap, key);
  // Raw bytes are filed under CT_UNDEFINED and have their own lock map, which keeps them apart
  // from decoded content of the same URI. The producer ignores its warnings argument, so the
  // stored text is empty.
  return resolveCached<std::vector<uint8_t>>(LockMapId::BINARY, vrd::CT_UNDEFINED, cache, uri, warnings,
                                             [&](std::wstring&) {
                                               auto bytes = std::make_shared<std::vector<uint8_t>>();
                                               // This is only a starting capacity that saves early
                                               // reallocations; longer data makes the vector grow.
                                               bytes->reserve(4096);
                                               appendStreamBytes(*adaptorFor(uri), uri, *bytes);
                                               return bytes;
                                             });
}

std::shared_ptr<CTString> resolveText(vrd::Cache* cache, const std::wstring& key, const ResolveMap* resolveMap,
                                      std::wstring* warnings) {
  const std::shared_ptr<URI> uri = ResolveMap::resolveKeyWithURIFallback(resolveMap, key);
  // Text uses the shared sequence unchanged; an empty decode throws inside the producer, so no
  // entry is made for it.
  return resolveCached<CTString>(LockMapId::TEXT, vrd::CT_STRING, cache, uri, warnings, [&](std::wstring& local) {
    return decodeFirst<CTString>(cache, key, uri, vrd::CT_STRING, resolveMap, local);
  });
}

std::shared_ptr<Table> resolveTable(vrd::Cache* cache, const std::wstring& key, const ResolveMap* resolveMap,
                                    std::wstring* warnings) {
  const std::shared_ptr<URI> uri = ResolveMap::resolveKeyWithURIFallback(resolveMap, key);
  // Tables differ from text only in lock map, content type and class. All three must match,
  // because entryOf rejects an entry of another class found under the key.
  return resolveCached<Table>(LockMapId::TABLE, vrd::CT_TABLE, cache, uri, warnings, [&](std::wstring& local) {
    return decodeFirst<Table>(cache, key, uri, vrd::CT_TABLE, resolveMap, local);
  });
}

// A null cache, a null URI and an invalid URI all count as not cached, so callers need not test
// for them.
bool isCached(vrd::Cache* cache, vrd::ContentType type, const std::shared_ptr<URI>& uri) {
  if (cache == nullptr || !uri || !uri->isValid())
    return false;
  const std::wstring& text = uri->wstring();
  // Encoders ask for every shape they add: the core's own cache answers with
  // one look, any other is asked the way its interface allows.
  if (typeid(*cache) == typeid(vrd::DefaultCache))
    return static_cast<const vrd::DefaultCache*>(cache)->holdsTransientBlob(type, text.c_str());
  // On this path, asking takes a reference, so a blob that was found has to be released at once or
  // it would stay held.
  if (cache->getTransientBlob(type, text.c_str()) == nullptr)
    return false;
  cache->releaseTransientBlob(type, text.c_str());
  return true;
}

bool isCached(vrd::Cache* cache, vrd::ContentType type, const std::shared_ptr<URI>& uri, CachedAnswer& answer) {
  // Other caches offer no version to compare, so they are asked each time and the kept answer is
  // left alone.
  if (cache == nullptr || !uri || typeid(*cache) != typeid(vrd::DefaultCache))
    return isCached(cache, type, uri);
  const auto& core = static_cast<const vrd::DefaultCache&>(*cache);
  // The kept answer stands only if everything it depends on is unchanged. One kept at version 5 is
  // reused while the cache reports 5 for this type and asked again at 6. The URI is compared by
  // address, so another object with the same text asks again, and an address reused after the
  // URI's death could match wrongly.
  if (answer.mVersion != 0 && answer.mCache == cache && answer.mURI == uri.get() && answer.mType == type &&
      core.transientVersion(type) == answer.mVersion)
    return answer.mCached;
  // Validity is tested only when the kept answer does not apply, as answers are stored only for
  // URIs that passed this test.
  if (!uri->isValid())
    return false;
  // The version comes from the same call as the answer. Reading it separately could pair an old
  // answer with a newer version and keep it in use.
  uint64_t version = 0;
  const bool cached = core.holdsTransientBlob(type, uri->wstring().c_str(), version);
  answer = CachedAnswer{cache, uri.get(), type, version, cached};
  return cached;
}

// Appends the stream's bytes to what the vector already holds, with neither a cache look-up nor a
// URI lock, so each call reads the source again.
void readURI(const std::shared_ptr<URI>& uri, std::vector<uint8_t>& bytes) {
  appendStreamBytes(*adaptorFor(uri), uri, bytes);
}

} // namespace vrdx::DataBackend
