//===- tests/core/textures/CachedTextureTest.cpp - Texture storage in the cache ===//
#include "core/textures/TextureTestSupport.h"

#include "core/cache/DefaultCache.h"
#include "core/textures/CachedTexture.h"
#include "core/textures/TextureImpl.h"
#include "vrdx/TextureBuilder.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <utility>

namespace {

using vrd::Cache;
using vrdtest::persistentCounts;
using vrdx::Texture;

class CachedTextureTest : public ::testing::Test {
protected:
  void SetUp() override {
    vrdx::TextureBuilder builder;
    mSource = std::dynamic_pointer_cast<vrdx::TextureImpl>(
        vrdtest::makeTexture(builder, 4, 2, Texture::RGB8, vrdtest::rampBytes(24), L"cached"));
    mKey = mSource->getURI()->wstring();
    vrdtest::insertTextureBlobs(mCache, mKey, *mSource);
  }

  vrd::DefaultCache mCache{false};
  std::shared_ptr<vrdx::TextureImpl> mSource;
  std::wstring mKey;
};

// Test the pins and holds of a cached texture: the header pinned once for the storage's life, each getData a new
// pin on one shared copy of the pixels, one pin per texture wrapper however often getBuffer is called, and both
// blobs gone after the last owner.
TEST_F(CachedTextureTest, PinsAndHolds) {
  auto storage = std::make_shared<vrdx::CachedTexture>(&mCache, mKey);
  EXPECT_TRUE(storage->isValid());
  EXPECT_EQ(mKey, storage->getName());
  EXPECT_EQ("1/1", persistentCounts(mCache, 0));
  EXPECT_EQ("1/0", persistentCounts(mCache, 1));
  {
    const auto first = storage->getData();
    const auto second = storage->getData();
    EXPECT_NE(first, second);
    EXPECT_EQ(first->mData, second->mData);
    EXPECT_EQ(24u, first->mSize);
    EXPECT_EQ("1/2", persistentCounts(mCache, 1));
  }
  EXPECT_EQ("1/0", persistentCounts(mCache, 1));
  {
    auto texture = std::make_shared<vrdx::TextureImpl>(storage);
    const uint8_t* buffer = texture->getBuffer();
    for (int i = 0; i < 5; ++i)
      EXPECT_EQ(buffer, texture->getBuffer());
    EXPECT_EQ(0, std::memcmp(buffer, mSource->getBuffer(), 24));
    EXPECT_EQ(0, std::memcmp(texture->getBlindData(L"/core/MD5Hash"), mSource->getBlindData(L"/core/MD5Hash"), 16));
    EXPECT_EQ(4u, texture->getWidth());
    EXPECT_EQ("1/1", persistentCounts(mCache, 1));
    EXPECT_TRUE(*texture == vrdx::TextureImpl(storage));
  }
  EXPECT_EQ("1/0", persistentCounts(mCache, 1));
  storage.reset();
  EXPECT_EQ("", persistentCounts(mCache, 0));
  EXPECT_EQ("", persistentCounts(mCache, 1));
}

// Test that an absent key fails with the cache's look-up error and pins nothing.
TEST_F(CachedTextureTest, AbsentKey) {
  try {
    vrdx::CachedTexture texture(&mCache, L"memory://absent.raw");
    ADD_FAILURE() << "no exception";
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ("Unable to find key in unordered_map.", e.what());
  }
  EXPECT_EQ("1/0", persistentCounts(mCache, 0));
  EXPECT_THROW(vrdx::CachedTexture(nullptr, mKey), std::invalid_argument);
  mCache.unlockPersistentBlob(Cache::PERSISTENT_BLOB_TEXTURE_INFO, mKey.c_str());
  mCache.unlockPersistentBlob(Cache::PERSISTENT_BLOB_TEXTURE_DATA, mKey.c_str());
}

// Test that short blobs throw "texture blob size mismatch" without reading past them, and give their pins back:
// a header blob that is not 1208 bytes, a pixel blob below the header's byte count.
TEST_F(CachedTextureTest, ShortBlobs) {
  const std::string shortHeader(1000, '\0');
  mCache.insertAndGetPersistentBlob(Cache::PERSISTENT_BLOB_TEXTURE_INFO, L"short", shortHeader.data(),
                                    shortHeader.size());
  try {
    vrdx::CachedTexture texture(&mCache, L"short");
    ADD_FAILURE() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ("texture blob size mismatch", e.what());
  }
  mCache.unlockPersistentBlob(Cache::PERSISTENT_BLOB_TEXTURE_INFO, L"short");

  const auto& header = mSource->getStorage()->getInfo();
  mCache.insertAndGetPersistentBlob(Cache::PERSISTENT_BLOB_TEXTURE_INFO, L"thin", header->mData, header->mSize);
  mCache.insertAndGetPersistentBlob(Cache::PERSISTENT_BLOB_TEXTURE_DATA, L"thin", "0123456789", 23 - 13);
  {
    vrdx::CachedTexture texture(&mCache, L"thin");
    try {
      texture.getData();
      ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ("texture blob size mismatch", e.what());
    }
    EXPECT_THROW(vrdx::TextureImpl(std::make_shared<vrdx::CachedTexture>(&mCache, L"thin", false)).getBuffer(),
                 std::runtime_error);
  }
  mCache.unlockPersistentBlob(Cache::PERSISTENT_BLOB_TEXTURE_INFO, mKey.c_str());
  mCache.unlockPersistentBlob(Cache::PERSISTENT_BLOB_TEXTURE_DATA, mKey.c_str());
  EXPECT_EQ("", persistentCounts(mCache, 0));
  EXPECT_EQ("", persistentCounts(mCache, 1));
}

// Counts give-backs of insertion holds per blob type and forwards everything to a default cache.
class CountingCache final : public Cache {
public:
  const void* insertAndGetTransientBlob(vrd::ContentType t, const wchar_t* k, const void* b) override {
    return mInner.insertAndGetTransientBlob(t, k, b);
  }
  const void* getTransientBlob(vrd::ContentType t, const wchar_t* k) override { return mInner.getTransientBlob(t, k); }
  void releaseTransientBlob(vrd::ContentType t, const wchar_t* k) override { mInner.releaseTransientBlob(t, k); }
  bool hasPersistentContent(vrd::ContentType t, const wchar_t* k) override { return mInner.hasPersistentContent(t, k); }
  void insertAndGetPersistentBlob(PersistentBlobType t, const wchar_t* k, const void* d, size_t s) override {
    mInner.insertAndGetPersistentBlob(t, k, d, s);
  }
  const void* getPersistentBlob(PersistentBlobType t, const wchar_t* k, size_t* s) override {
    return mInner.getPersistentBlob(t, k, s);
  }
  void releasePersistentBlob(PersistentBlobType t, const wchar_t* k) override { mInner.releasePersistentBlob(t, k); }
  void unlockPersistentBlob(PersistentBlobType t, const wchar_t* k) override {
    ++mUnlocks[t];
    mInner.unlockPersistentBlob(t, k);
  }
  void flushAll() override { mInner.flushAll(); }
  void flushContentType(vrd::ContentType t) override { mInner.flushContentType(t); }
  void flushEntry(vrd::ContentType t, const wchar_t* k) override { mInner.flushEntry(t, k); }

  vrd::DefaultCache mInner{false};
  std::map<PersistentBlobType, int> mUnlocks;
};

// Test that a cached texture made without taking holds gives none back, and one made after inserting gives back one
// per blob type.
TEST_F(CachedTextureTest, HoldsGivenBackOnlyWhenTaken) {
  CountingCache cache;
  vrdtest::insertTextureBlobs(cache, mKey, *mSource);
  { vrdx::CachedTexture borrowed(&cache, mKey, false); }
  EXPECT_TRUE(cache.mUnlocks.empty());
  { vrdx::CachedTexture owner(&cache, mKey, true); }
  EXPECT_EQ((std::map<Cache::PersistentBlobType, int>{{Cache::PERSISTENT_BLOB_TEXTURE_INFO, 1},
                                                      {Cache::PERSISTENT_BLOB_TEXTURE_DATA, 1}}),
            cache.mUnlocks);
  EXPECT_EQ("", persistentCounts(cache.mInner, 0));
  mCache.unlockPersistentBlob(Cache::PERSISTENT_BLOB_TEXTURE_INFO, mKey.c_str());
  mCache.unlockPersistentBlob(Cache::PERSISTENT_BLOB_TEXTURE_DATA, mKey.c_str());
}

} // namespace
