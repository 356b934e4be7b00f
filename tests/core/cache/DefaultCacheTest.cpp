//===- tests/core/cache/DefaultCacheTest.cpp - The core's content cache ---===//
#include "core/cache/DefaultCache.h"

#include "vrd/CacheObject.h"

#include "core/cache/CacheTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

using namespace cachetest;
using vrd::Cache;
using vrd::CacheObject;

class DefaultCache : public ::testing::Test {
protected:
  const void* blob(const std::wstring& name) { return new TestBlob(name, mLog); }
  std::string persistentText(Cache& cache, Cache::PersistentBlobType type, const wchar_t* key) {
    size_t size = 0;
    const void* data = cache.getPersistentBlob(type, key, &size);
    return std::string(static_cast<const char*>(data), size);
  }

  DeletionLog mLog;
};

// Test that a blob lives while referenced and goes exactly once at the first
// flush that finds it unreferenced.
TEST_F(DefaultCache, TransientBlobLivesUntilUnreferencedAndFlushed) {
  CachePtr cache = makeCache();
  const void* b = blob(L"B");
  EXPECT_EQ(b, cache->insertAndGetTransientBlob(GEOMETRY, L"k", b));
  EXPECT_EQ(b, cache->getTransientBlob(GEOMETRY, L"k"));
  cache->releaseTransientBlob(GEOMETRY, L"k");
  cache->flushContentType(GEOMETRY);
  cache->flushAll();
  EXPECT_EQ(0u, mLog.size()) << "one reference is still taken";

  cache->releaseTransientBlob(GEOMETRY, L"k");
  cache->flushContentType(MATERIAL);
  EXPECT_EQ(0u, mLog.size()) << "another content type was flushed";
  cache->flushContentType(GEOMETRY);
  EXPECT_EQ(std::vector<std::wstring>{L"B"}, mLog.names());
  EXPECT_EQ(nullptr, cache->getTransientBlob(GEOMETRY, L"k"));
  cache->flushAll();
  cache.reset();
  EXPECT_EQ(1u, mLog.size());
}

// Test that flushing one entry only drops an unreferenced one, and that
// releases of absent keys and surplus releases do no harm.
TEST_F(DefaultCache, FlushEntryAndReleaseEdgeCases) {
  CachePtr cache = makeCache();
  cache->insertAndGetTransientBlob(GEOMETRY, L"k", blob(L"B"));
  cache->flushEntry(GEOMETRY, L"k");
  cache->flushEntry(GEOMETRY, L"absent");
  cache->releaseTransientBlob(GEOMETRY, L"absent");
  cache->releaseTransientBlob(MATERIAL, L"k");
  EXPECT_EQ(0u, mLog.size());
  EXPECT_NE(nullptr, cache->getTransientBlob(GEOMETRY, L"k"));

  // Three releases for two references: the entry is unreferenced.
  for (int i = 0; i < 3; ++i)
    cache->releaseTransientBlob(GEOMETRY, L"k");
  cache->insertAndGetTransientBlob(GEOMETRY, L"other", blob(L"other"));
  cache->flushEntry(GEOMETRY, L"k");
  EXPECT_EQ(std::vector<std::wstring>{L"B"}, mLog.names());
  EXPECT_EQ(nullptr, cache->getTransientBlob(GEOMETRY, L"k"));
  EXPECT_NE(nullptr, cache->getTransientBlob(GEOMETRY, L"other"));
}

// Test that a second blob under a present key takes the key, and that the
// first goes at a flush once unreferenced or else with the cache.
TEST_F(DefaultCache, ReinsertedKeyNamesTheNewBlob) {
  CachePtr cache = makeCache();
  // Released before it is replaced: the next flush deletes it although the
  // key itself is still referenced.
  cache->insertAndGetTransientBlob(GEOMETRY, L"k", blob(L"first"));
  cache->releaseTransientBlob(GEOMETRY, L"k");
  const void* second = blob(L"second");
  EXPECT_EQ(second, cache->insertAndGetTransientBlob(GEOMETRY, L"k", second));
  EXPECT_EQ(second, cache->getTransientBlob(GEOMETRY, L"k"));
  cache->flushContentType(GEOMETRY);
  EXPECT_EQ(std::vector<std::wstring>{L"first"}, mLog.names());

  // Still referenced when replaced: no flush may delete it, the cache's
  // destruction does.
  const void* third = blob(L"third");
  cache->insertAndGetTransientBlob(GEOMETRY, L"k", third);
  for (int i = 0; i < 3; ++i)
    cache->releaseTransientBlob(GEOMETRY, L"k");
  cache->flushAll();
  EXPECT_EQ((std::vector<std::wstring>{L"first", L"third"}), mLog.names());
  cache.reset();
  EXPECT_EQ((std::vector<std::wstring>{L"first", L"third", L"second"}), mLog.names());
}

// Test that destroying the cache deletes every blob it holds, referenced or
// not, exactly once.
TEST_F(DefaultCache, DestructionDeletesEveryBlob) {
  for (auto kind : {CacheObject::CACHE_TYPE_DEFAULT, CacheObject::CACHE_TYPE_NONREDUNDANT}) {
    DeletionLog log;
    {
      CachePtr cache = makeCache(kind);
      for (int type = 0; type < 14; ++type) {
        const std::wstring name = L"t" + std::to_wstring(type);
        cache->insertAndGetTransientBlob(static_cast<vrd::ContentType>(type), L"k", new TestBlob(name, log));
      }
      cache->releaseTransientBlob(GEOMETRY, L"k");
    }
    std::vector<std::wstring> names = log.names();
    ASSERT_EQ(14u, names.size());
    EXPECT_EQ(L"t11", names.front()) << "shape trees go first";
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names.end(), std::adjacent_find(names.begin(), names.end()));
  }
}

// Test the life of a persistent entry: locks from inserts, references from
// gets, and the entry goes only when both are given back.
TEST_F(DefaultCache, PersistentEntryLivesWhileLockedOrReferenced) {
  CachePtr cache = makeCache();
  cache->insertAndGetPersistentBlob(PIXELS, L"k", "abc", 3);
  cache->insertAndGetPersistentBlob(PIXELS, L"k", "wxyz", 4);
  EXPECT_EQ("abc", persistentText(*cache, PIXELS, L"k"));
  EXPECT_EQ("abc", persistentText(*cache, PIXELS, L"k"));
  cache->unlockPersistentBlob(PIXELS, L"k");
  cache->unlockPersistentBlob(PIXELS, L"k");
  cache->releasePersistentBlob(PIXELS, L"k");
  size_t size = 0;
  const void* stillThere = cache->getPersistentBlob(PIXELS, L"k", &size);
  EXPECT_EQ(3u, size);
  EXPECT_EQ(0, std::memcmp(stillThere, "abc", 3));
  cache->releasePersistentBlob(PIXELS, L"k");
  cache->releasePersistentBlob(PIXELS, L"k");
  try {
    cache->getPersistentBlob(PIXELS, L"k", &size);
    FAIL() << "the entry should be gone";
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ("Unable to find key in unordered_map.", e.what());
  }
}

// Test that absent keys and surplus releases neither fail nor wrap the
// reference count (a wrapped count would keep the entry forever).
TEST_F(DefaultCache, PersistentGiveBacksOfAbsentKeysAndSurplusReleases) {
  CachePtr cache = makeCache();
  cache->releasePersistentBlob(INFO, L"absent");
  cache->unlockPersistentBlob(INFO, L"absent");
  EXPECT_THROW(persistentText(*cache, INFO, L"absent"), std::out_of_range);

  cache->insertAndGetPersistentBlob(INFO, L"k", "abc", 3);
  cache->releasePersistentBlob(INFO, L"k");
  EXPECT_EQ("abc", persistentText(*cache, INFO, L"k"));
  cache->releasePersistentBlob(INFO, L"k");
  cache->releasePersistentBlob(INFO, L"k");
  cache->unlockPersistentBlob(INFO, L"k");
  EXPECT_THROW(persistentText(*cache, INFO, L"k"), std::out_of_range);
  EXPECT_FALSE(cache->hasPersistentContent(TEXTURE, L"k"));
}

// Test that the two persistent stores are separate and that an empty block
// is kept as such.
TEST_F(DefaultCache, PersistentStoresAreSeparate) {
  CachePtr cache = makeCache();
  cache->insertAndGetPersistentBlob(INFO, L"k", "info", 4);
  cache->insertAndGetPersistentBlob(PIXELS, L"k", "", 0);
  EXPECT_EQ("info", persistentText(*cache, INFO, L"k"));
  EXPECT_EQ("", persistentText(*cache, PIXELS, L"k"));
  cache->unlockPersistentBlob(INFO, L"k");
  cache->releasePersistentBlob(INFO, L"k");
  EXPECT_THROW(persistentText(*cache, INFO, L"k"), std::out_of_range);
  EXPECT_EQ("", persistentText(*cache, PIXELS, L"k"));
}

// Test that textures with identical blocks share one persistent entry per
// type and one transient entry, and that the shared entry goes with the
// first flushed key.
TEST_F(DefaultCache, NonRedundantKindSharesIdenticalTextures) {
  CachePtr cache = makeCache(CacheObject::CACHE_TYPE_NONREDUNDANT);
  insertBlocks(*cache, L"a", "info", "pixels");
  insertBlocks(*cache, L"b", "info", "pixels");
  size_t size = 0;
  EXPECT_EQ(cache->getPersistentBlob(PIXELS, L"a", &size), cache->getPersistentBlob(PIXELS, L"b", &size));
  EXPECT_EQ(cache->getPersistentBlob(INFO, L"a", &size), cache->getPersistentBlob(INFO, L"b", &size));

  const void* first = blob(L"first");
  const void* second = blob(L"second");
  EXPECT_EQ(first, cache->insertAndGetTransientBlob(TEXTURE, L"a", first));
  EXPECT_EQ(first, cache->insertAndGetTransientBlob(TEXTURE, L"b", second));
  delete static_cast<const TestBlob*>(second); // the caller's, as the answer differs
  EXPECT_EQ(first, cache->getTransientBlob(TEXTURE, L"b"));

  // Three references on the shared entry.
  cache->releaseTransientBlob(TEXTURE, L"a");
  cache->releaseTransientBlob(TEXTURE, L"b");
  cache->flushEntry(TEXTURE, L"a");
  EXPECT_EQ(std::vector<std::wstring>{L"second"}, mLog.names()) << "still referenced";
  cache->releaseTransientBlob(TEXTURE, L"b");
  cache->flushEntry(TEXTURE, L"a");
  EXPECT_EQ((std::vector<std::wstring>{L"second", L"first"}), mLog.names());
  EXPECT_EQ(nullptr, cache->getTransientBlob(TEXTURE, L"b"));
  cache->releaseTransientBlob(TEXTURE, L"b");
  cache->flushContentType(TEXTURE);

  // The sharing was forgotten: a new blob for the same blocks is kept.
  const void* third = blob(L"third");
  EXPECT_EQ(third, cache->insertAndGetTransientBlob(TEXTURE, L"b", third));
  cache.reset();
  EXPECT_EQ((std::vector<std::wstring>{L"second", L"first", L"third"}), mLog.names());
}

// Test that only identical blocks in the non-redundant kind share an entry,
// and textures only when both of their blocks do.
TEST_F(DefaultCache, SharingNeedsIdenticalBlocksAndTheNonRedundantKind) {
  struct Case {
    CacheObject::CacheType kind;
    const char* pixelsB;
    bool pixelsShared;
    bool infoShared;
  };
  const Case cases[] = {
      {CacheObject::CACHE_TYPE_DEFAULT, "pixels-0", false, false},
      {CacheObject::CACHE_TYPE_NONREDUNDANT, "pixels-1", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pixelsB);
    CachePtr cache = makeCache(c.kind);
    insertBlocks(*cache, L"a", "info", "pixels-0");
    insertBlocks(*cache, L"b", "info", c.pixelsB);
    size_t size = 0;
    EXPECT_EQ(c.pixelsShared,
              cache->getPersistentBlob(PIXELS, L"a", &size) == cache->getPersistentBlob(PIXELS, L"b", &size));
    EXPECT_EQ(c.infoShared, cache->getPersistentBlob(INFO, L"a", &size) == cache->getPersistentBlob(INFO, L"b", &size));
    const void* first = blob(L"first");
    const void* second = blob(L"second");
    EXPECT_EQ(first, cache->insertAndGetTransientBlob(TEXTURE, L"a", first));
    EXPECT_EQ(second, cache->insertAndGetTransientBlob(TEXTURE, L"b", second));
  }
}

// Test that a shared persistent entry needs every lock of every key back,
// and that its keys all go with it.
TEST_F(DefaultCache, NonRedundantSharedPersistentEntryGoesWithAllItsKeys) {
  CachePtr cache = makeCache(CacheObject::CACHE_TYPE_NONREDUNDANT);
  cache->insertAndGetPersistentBlob(PIXELS, L"a", "same", 4);
  cache->insertAndGetPersistentBlob(PIXELS, L"b", "same", 4);
  cache->unlockPersistentBlob(PIXELS, L"a");
  EXPECT_EQ("same", persistentText(*cache, PIXELS, L"a"));
  cache->releasePersistentBlob(PIXELS, L"a");
  cache->unlockPersistentBlob(PIXELS, L"b");
  EXPECT_THROW(persistentText(*cache, PIXELS, L"a"), std::out_of_range);
  EXPECT_THROW(persistentText(*cache, PIXELS, L"b"), std::out_of_range);
  // New bytes under an old key make a new entry.
  cache->insertAndGetPersistentBlob(PIXELS, L"b", "new", 3);
  EXPECT_EQ("new", persistentText(*cache, PIXELS, L"b"));
}

// Test that a texture without a block in one of the stores is kept without
// sharing and without failing.
TEST_F(DefaultCache, NonRedundantTextureWithMissingBlockIsNotShared) {
  CachePtr cache = makeCache(CacheObject::CACHE_TYPE_NONREDUNDANT);
  cache->insertAndGetPersistentBlob(PIXELS, L"a", "pixels", 6);
  cache->insertAndGetPersistentBlob(PIXELS, L"b", "pixels", 6);
  const void* first = blob(L"first");
  const void* second = blob(L"second");
  const void* third = blob(L"third");
  EXPECT_EQ(first, cache->insertAndGetTransientBlob(TEXTURE, L"a", first));
  EXPECT_EQ(second, cache->insertAndGetTransientBlob(TEXTURE, L"b", second));
  EXPECT_EQ(third, cache->insertAndGetTransientBlob(TEXTURE, L"c", third));
  for (const wchar_t* key : {L"a", L"b", L"c"})
    cache->releaseTransientBlob(TEXTURE, key);
  cache->flushContentType(TEXTURE);
  EXPECT_EQ(3u, mLog.size());
}

// Test that content types and persistent types without a store touch
// nothing: reads answer as for absent keys and inserts are refused.
TEST_F(DefaultCache, TypesWithoutStoreAreHandled) {
  for (auto kind : {CacheObject::CACHE_TYPE_DEFAULT, CacheObject::CACHE_TYPE_NONREDUNDANT}) {
    CachePtr cache = makeCache(kind);
    for (int value : {14, -1, 1000, INT32_MIN}) {
      const auto type = static_cast<vrd::ContentType>(value);
      TestBlob local(L"local", mLog);
      try {
        cache->insertAndGetTransientBlob(type, L"k", &local);
        ADD_FAILURE() << "no failure for " << value;
      } catch (const std::invalid_argument& e) {
        EXPECT_STREQ("invalid content type", e.what());
      }
      EXPECT_EQ(nullptr, cache->getTransientBlob(type, L"k"));
      cache->releaseTransientBlob(type, L"k");
      cache->flushContentType(type);
      cache->flushEntry(type, L"k");
      EXPECT_FALSE(cache->hasPersistentContent(type, L"k"));
    }
    for (uint32_t value : {2u, 3u, 0x80000000u, 0xFFFFFFFFu}) {
      const auto type = static_cast<Cache::PersistentBlobType>(value);
      try {
        cache->insertAndGetPersistentBlob(type, L"k", "abc", 3);
        ADD_FAILURE() << "no failure for " << value;
      } catch (const std::invalid_argument& e) {
        EXPECT_STREQ("invalid persistent blob type", e.what());
      }
      size_t size = 0;
      try {
        cache->getPersistentBlob(type, L"k", &size);
        ADD_FAILURE() << "no failure for " << value;
      } catch (const std::out_of_range& e) {
        EXPECT_STREQ("Unable to find key in unordered_map.", e.what());
      }
      cache->releasePersistentBlob(type, L"k");
      cache->unlockPersistentBlob(type, L"k");
    }
  }
  EXPECT_EQ(4u * 2u, mLog.size()) << "only the test's own blobs";
}

// Test that a shape tree whose destructor gives back texture blocks finds
// the texture stores alive when the cache is destroyed.
TEST_F(DefaultCache, ShapeTreesGoBeforeTheTextureStores) {
  for (auto kind : {CacheObject::CACHE_TYPE_DEFAULT, CacheObject::CACHE_TYPE_NONREDUNDANT}) {
    DeletionLog log;
    CachePtr cache = makeCache(kind);
    Cache* raw = cache.get();
    insertBlocks(*cache, L"tex", "info", "pixels");
    size_t size = 0;
    raw->getPersistentBlob(PIXELS, L"tex", &size);
    std::string seen;
    auto onDelete = [raw, &seen] {
      size_t n = 0;
      const void* info = raw->getPersistentBlob(INFO, L"tex", &n);
      seen.assign(static_cast<const char*>(info), n);
      raw->releasePersistentBlob(INFO, L"tex");
      raw->releasePersistentBlob(PIXELS, L"tex");
      raw->unlockPersistentBlob(PIXELS, L"tex");
      raw->unlockPersistentBlob(INFO, L"tex");
    };
    cache->insertAndGetTransientBlob(SHAPE_TREE, L"tree", new TestBlob(L"tree", log, onDelete));
    cache->insertAndGetTransientBlob(TEXTURE, L"tex", new TestBlob(L"texture", log));
    cache.reset();
    EXPECT_EQ("info", seen);
    EXPECT_EQ((std::vector<std::wstring>{L"tree", L"texture"}), log.names());
  }
}

// Test that a blob whose destructor uses another sub-cache can be flushed
// and destroyed without a deadlock.
TEST_F(DefaultCache, BlobDestructorMayUseOtherSubCaches) {
  CachePtr cache = makeCache();
  Cache* raw = cache.get();
  raw->insertAndGetTransientBlob(MATERIAL, L"m", blob(L"material"));
  raw->releaseTransientBlob(MATERIAL, L"m");
  auto usesMaterials = [raw] {
    if (raw->getTransientBlob(MATERIAL, L"m") != nullptr)
      raw->releaseTransientBlob(MATERIAL, L"m");
    raw->flushContentType(MATERIAL);
  };
  raw->insertAndGetTransientBlob(GEOMETRY, L"g1", new TestBlob(L"g1", mLog, usesMaterials));
  raw->insertAndGetTransientBlob(GEOMETRY, L"g2", new TestBlob(L"g2", mLog, usesMaterials));
  raw->releaseTransientBlob(GEOMETRY, L"g1");
  raw->flushAll();
  EXPECT_EQ((std::vector<std::wstring>{L"material", L"g1"}), mLog.names());
  cache.reset();
  EXPECT_EQ((std::vector<std::wstring>{L"material", L"g1", L"g2"}), mLog.names());
}

} // namespace
