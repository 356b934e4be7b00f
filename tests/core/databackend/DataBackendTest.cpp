//===- tests/core/databackend/DataBackendTest.cpp - Resolving keys --------===//
#include "core/databackend/BackendFakes.h"
#include "core/databackend/SpyCache.h"
#include "core/logging/RecordingLogHandler.h"

#include "core/cache/DefaultCache.h"
#include "core/cache/TransientBlob.h"
#include "core/databackend/CachedAnswer.h"
#include "core/databackend/URIMutexMap.h"
#include "core/textures/CachedTexture.h"
#include "core/textures/TextureImpl.h"
#include "support/Thrown.h"

#include "vrd/CacheObject.h"
#include "vrd/ResolveMapBuilder.h"
#include "vrdx/DataBackend.h"
#include "vrdx/ResolveMap.h"
#include "vrdx/URIUtils.h"

#include <gtest/gtest.h>

#include <atomic>
#include <iterator>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace DB = vrdx::DataBackend;
using vrdtest::CachePtr;
using vrdtest::FakeWorld;
using vrdtest::newCache;
using vrdtest::SpyCache;
using vrdtest::thrownStatus;
using vrdtest::thrownText;

std::string describe(const vrd::CacheObject& cache) {
  return static_cast<const vrd::DefaultCache&>(cache).xmlText();
}

size_t countOf(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
    ++n;
  return n;
}

using DataBackend = vrdtest::BackendTest;

// Test that decode warnings are appended to the caller's text, that a cache
// hit appends the first decode's warnings again, and that a null warnings
// pointer is accepted.
TEST_F(DataBackend, WarningsAreAppendedAndRepeatedOnHits) {
  world().serve(L"/w.cnt", "warn=w1;");
  CachePtr cache = newCache();
  std::wstring warnings = L"pre ";
  const auto first = DB::resolveText(cache.get(), L"fake:/w.cnt", nullptr, &warnings);
  EXPECT_EQ(L"pre w1", warnings);
  const auto second = DB::resolveText(cache.get(), L"fake:/w.cnt", nullptr, &warnings);
  EXPECT_EQ(L"pre w1w1", warnings);
  EXPECT_EQ(first, second);
  EXPECT_EQ(L"text of fake:/w.cnt", *second->getString());
  EXPECT_EQ(first, DB::resolveText(cache.get(), L"fake:/w.cnt", nullptr, nullptr));
  EXPECT_NE(first, DB::resolveText(nullptr, L"fake:/w.cnt", nullptr, nullptr)) << "no cache: decoded anew";
  EXPECT_EQ(2, world().decodes);
}

// Test that the key goes through the resolve map and that the cache files
// the content under the URI's text.
TEST_F(DataBackend, KeysGoThroughTheMapAndCacheUnderTheURI) {
  world().serve(L"/mapped.cnt", "");
  std::unique_ptr<vrd::ResolveMapBuilder, void (*)(vrd::ResolveMapBuilder*)> builder(
      vrd::ResolveMapBuilder::create(), [](vrd::ResolveMapBuilder* b) { b->destroy(); });
  ASSERT_EQ(vrd::STATUS_OK, builder->addEntry(L"assets/a.txt", L"fake:/mapped.cnt", true));
  std::unique_ptr<const vrd::ResolveMap, void (*)(const vrd::ResolveMap*)> map(
      builder->createResolveMap(), [](const vrd::ResolveMap* m) { m->destroy(); });
  const auto* extensionMap = dynamic_cast<const vrdx::ResolveMap*>(map.get());
  ASSERT_NE(nullptr, extensionMap);

  CachePtr cache = newCache();
  const auto table = DB::resolveTable(cache.get(), L"assets/a.txt", extensionMap, nullptr);
  EXPECT_TRUE(DB::isCached(cache.get(), vrd::CT_TABLE, vrdx::URI::create(L"fake:/mapped.cnt")));
  EXPECT_FALSE(DB::isCached(cache.get(), vrd::CT_STRING, vrdx::URI::create(L"fake:/mapped.cnt")));
  EXPECT_EQ(table, DB::resolveTable(cache.get(), L"fake:/mapped.cnt", nullptr, nullptr));
  EXPECT_EQ(1, world().decodes);
}

// Test the materials: several results are all appended and none cached, a
// single one is cached and appended again on the next call, none is no error.
TEST_F(DataBackend, MaterialsAppendedOnlySingleOnesCached) {
  world().serve(L"/three.cnt", "count=3;");
  world().serve(L"/one.cnt", "count=1;warn=m;");
  world().serve(L"/none.cnt", "count=0;");
  CachePtr cache = newCache();
  std::vector<std::shared_ptr<vrdx::Material>> materials(1);

  DB::resolveMaterial(cache.get(), materials, L"fake:/three.cnt", nullptr, nullptr);
  ASSERT_EQ(4u, materials.size());
  EXPECT_EQ(nullptr, materials[0]) << "what was there stays";
  DB::resolveMaterial(cache.get(), materials, L"fake:/three.cnt", nullptr, nullptr);
  EXPECT_EQ(7u, materials.size());
  EXPECT_EQ(2, world().decodes) << "three materials are not cached";
  EXPECT_FALSE(DB::isCached(cache.get(), vrd::CT_MATERIAL, vrdx::URI::create(L"fake:/three.cnt")));

  std::wstring warnings;
  DB::resolveMaterial(cache.get(), materials, L"fake:/one.cnt", nullptr, &warnings);
  DB::resolveMaterial(cache.get(), materials, L"fake:/one.cnt", nullptr, &warnings);
  ASSERT_EQ(9u, materials.size());
  EXPECT_EQ(materials[7], materials[8]) << "the cached material is appended";
  EXPECT_EQ(L"mm", warnings);
  EXPECT_EQ(3, world().decodes);

  DB::resolveMaterial(cache.get(), materials, L"fake:/none.cnt", nullptr, nullptr);
  EXPECT_EQ(9u, materials.size());
}

// Test the result counts each function refuses, with their statuses.
TEST_F(DataBackend, MissingOrSurplusResultsFail) {
  world().serve(L"/none.cnt", "count=0;warn=w1;");
  world().serve(L"/two.cnt", "count=2;");
  CachePtr cache = newCache();
  vrd::Cache* c = cache.get();
  const struct {
    const char* what;
    std::function<void()> call;
    int status;
  } cases[] = {
      {"srb none", [c] { DB::resolveSRB(c, L"fake:/none.cnt", nullptr); }, vrd::STATUS_UNABLE_TO_RESOLVE},
      {"srb two", [c] { DB::resolveSRB(c, L"fake:/two.cnt", nullptr); }, vrd::STATUS_UNABLE_TO_RESOLVE},
      {"texture", [c] { DB::resolveTexture(c, L"fake:/none.cnt", nullptr, nullptr); }, vrd::STATUS_UNABLE_TO_RESOLVE},
      {"text", [c] { DB::resolveText(c, L"fake:/none.cnt", nullptr, nullptr); }, vrd::STATUS_UNABLE_TO_RESOLVE},
      {"table", [c] { DB::resolveTable(c, L"fake:/none.cnt", nullptr, nullptr); }, vrd::STATUS_UNABLE_TO_RESOLVE},
      {"geometry", [c] { DB::resolveGeometry(c, L"fake:/none.cnt", nullptr, nullptr); }, vrd::STATUS_NO_GEOMETRY},
  };
  for (const auto& each : cases)
    EXPECT_EQ(each.status, thrownStatus(each.call)) << each.what;
  EXPECT_EQ("No geometry. w1",
            thrownText<vrdx::StatusException>([c] { DB::resolveGeometry(c, L"fake:/none.cnt", nullptr, nullptr); }));
  // A geometry file with two results gives its first one.
  EXPECT_NE(nullptr, DB::resolveGeometry(c, L"fake:/two.cnt", nullptr, nullptr));
  for (vrd::ContentType type : {vrd::CT_SRB, vrd::CT_TEXTURE, vrd::CT_STRING, vrd::CT_TABLE, vrd::CT_GEOMETRY})
    EXPECT_FALSE(DB::isCached(c, type, vrdx::URI::create(L"fake:/none.cnt"))) << type;
}

// Test that failures of the adaptor choice and of a decoder pass unchanged,
// cache nothing and leave the URI's lock free for the next call.
TEST_F(DataBackend, FailuresPassUnchangedAndCacheNothing) {
  CachePtr cache = newCache();
  vrd::Cache* c = cache.get();
  EXPECT_EQ("could not find a stream adaptor which can handle the scheme or uri: 'zzz:x'",
            thrownText<std::invalid_argument>([c] { DB::resolveText(c, L"zzz:x", nullptr, nullptr); }));
  EXPECT_EQ("could not find a stream adaptor which can handle the scheme or uri: 'zzz:x'",
            thrownText<std::invalid_argument>([c] { DB::resolveBinaryData(c, L"zzz:x", nullptr, nullptr); }));
  EXPECT_FALSE(DB::isCached(c, vrd::CT_STRING, vrdx::URI::create(L"zzz:x")));

  world().serve(L"/bad.cnt", "throw;");
  for (int round = 0; round < 2; ++round)
    EXPECT_EQ("decoder failed on purpose",
              thrownText<std::runtime_error>([c] { DB::resolveText(c, L"fake:/bad.cnt", nullptr, nullptr); }));
  EXPECT_FALSE(DB::isCached(c, vrd::CT_STRING, vrdx::URI::create(L"fake:/bad.cnt")));
  world().serve(L"/bad.cnt", "");
  EXPECT_NE(nullptr, DB::resolveText(c, L"fake:/bad.cnt", nullptr, nullptr));
}

// Test the raw bytes: an empty source gives an empty vector that is cached
// under content type 0, other bytes arrive unchanged, readURI appends.
TEST_F(DataBackend, RawBytes) {
  std::string large(100000, '\0');
  for (size_t i = 0; i < large.size(); ++i)
    large[i] = static_cast<char>(i * 7 + 3);
  world().serve(L"/empty.bin", "");
  world().serve(L"/large.bin", large);
  CachePtr cache = newCache();

  const auto empty = DB::resolveBinaryData(cache.get(), L"fake:/empty.bin", nullptr, nullptr);
  EXPECT_TRUE(empty->empty());
  EXPECT_TRUE(DB::isCached(cache.get(), vrd::CT_UNDEFINED, vrdx::URI::create(L"fake:/empty.bin")));
  EXPECT_EQ(empty, DB::resolveBinaryData(cache.get(), L"fake:/empty.bin", nullptr, nullptr));

  const auto bytes = DB::resolveBinaryData(cache.get(), L"fake:/large.bin", nullptr, nullptr);
  EXPECT_EQ(large, std::string(bytes->begin(), bytes->end()));

  std::vector<uint8_t> appended{9};
  DB::readURI(vrdx::URI::create(L"fake:/large.bin"), appended);
  DB::readURI(vrdx::URI::create(L"fake:/large.bin"), appended);
  ASSERT_EQ(1 + 2 * large.size(), appended.size());
  EXPECT_EQ(large + large, std::string(appended.begin() + 1, appended.end()));
  EXPECT_EQ(0, world().decodes);
}

// Test that an adaptor that opens no stream makes the raw-byte functions
// throw a std::runtime_error naming the URI.
TEST_F(DataBackend, NoStreamNamesTheURI) {
  world().noStream.insert(L"/gone.bin");
  CachePtr cache = newCache();
  const std::string expected = "No stream could be opened on 'fake:/gone.bin'.";
  EXPECT_EQ(expected, thrownText<std::runtime_error>(
                          [&] { DB::resolveBinaryData(cache.get(), L"fake:/gone.bin", nullptr, nullptr); }));
  std::vector<uint8_t> bytes;
  EXPECT_EQ(expected,
            thrownText<std::runtime_error>([&] { DB::readURI(vrdx::URI::create(L"fake:/gone.bin"), bytes); }));
  EXPECT_FALSE(DB::isCached(cache.get(), vrd::CT_UNDEFINED, vrdx::URI::create(L"fake:/gone.bin")));
}

// Test that isCached asks no cache for a null or invalid URI and answers
// false for a null cache.
TEST_F(DataBackend, IsCachedRefusesBadArgumentsWithoutAsking) {
  SpyCache spy;
  EXPECT_FALSE(DB::isCached(&spy, vrd::CT_STRING, nullptr));
  EXPECT_FALSE(DB::isCached(&spy, vrd::CT_STRING, vrdx::URI::create(L"a b")));
  EXPECT_EQ(0, spy.calls);
  EXPECT_FALSE(DB::isCached(&spy, vrd::CT_STRING, vrdx::URI::create(L"fake:/x.cnt")));
  EXPECT_EQ(1, spy.calls);
  EXPECT_FALSE(DB::isCached(nullptr, vrd::CT_STRING, vrdx::URI::create(L"fake:/x.cnt")));
}

// Test that the core's cache tells isCached what a get and a release would,
// and keeps no reference: the entry goes at the first flush after the
// insert's reference is given back.
TEST_F(DataBackend, CoreCacheAnswersIsCachedAsGetAndRelease) {
  struct Held final : vrd::TransientBlob {};
  CachePtr cache = newCache();
  vrd::Cache* c = cache.get();
  const std::wstring held = L"fake:/held.obj";
  c->insertAndGetTransientBlob(vrd::CT_GEOMETRY, held.c_str(), static_cast<const vrd::TransientBlob*>(new Held));

  struct Case {
    vrd::ContentType type;
    const wchar_t* uri;
  };
  const Case cases[] = {{vrd::CT_GEOMETRY, L"fake:/held.obj"},
                        {vrd::CT_MATERIAL, L"fake:/held.obj"},
                        {vrd::CT_GEOMETRY, L"fake:/other.obj"},
                        {static_cast<vrd::ContentType>(99), L"fake:/held.obj"}};
  const auto answers = [&] {
    std::vector<bool> seen;
    for (const Case& k : cases) {
      const bool got = c->getTransientBlob(k.type, k.uri) != nullptr;
      if (got)
        c->releaseTransientBlob(k.type, k.uri);
      EXPECT_EQ(got, DB::isCached(c, k.type, vrdx::URI::create(k.uri))) << k.type << ' ' << k.uri;
      seen.push_back(got);
    }
    return seen;
  };
  EXPECT_EQ(answers(), (std::vector<bool>{true, false, false, false}));
  c->releaseTransientBlob(vrd::CT_GEOMETRY, held.c_str());
  c->flushEntry(vrd::CT_GEOMETRY, held.c_str());
  EXPECT_EQ(answers(), (std::vector<bool>{false, false, false, false}));
}

// Test that answers kept with the cache's version follow every change of
// both kinds of core cache: random inserts, gets, releases and flushes of a
// few keys in two content types, each step checked against a plain isCached
// for every URI and type, each pair with its own kept answer.
TEST_F(DataBackend, KeptAnswersFollowEveryChangeOfTheCache) {
  struct Held final : vrd::TransientBlob {};
  const vrd::ContentType types[] = {vrd::CT_GEOMETRY, vrd::CT_TEXTURE};
  const std::wstring keys[] = {L"fake:/a.obj", L"fake:/b.obj", L"fake:/c.obj"};
  for (auto kind : {vrd::CacheObject::CACHE_TYPE_DEFAULT, vrd::CacheObject::CACHE_TYPE_NONREDUNDANT}) {
    CachePtr cache(vrd::CacheObject::create(kind));
    vrd::Cache* c = cache.get();
    std::vector<std::shared_ptr<vrdx::URI>> uris;
    for (const std::wstring& key : keys)
      uris.push_back(vrdx::URI::create(key));
    DB::CachedAnswer answers[3][2];
    int references[3][2] = {};
    std::mt19937 random(7 + kind);
    for (int step = 0; step < 600; ++step) {
      const size_t k = random() % 3;
      const size_t t = random() % 2;
      const wchar_t* key = keys[k].c_str();
      switch (random() % 6) {
      case 0:
        c->insertAndGetTransientBlob(types[t], key, static_cast<const vrd::TransientBlob*>(new Held));
        ++references[k][t];
        break;
      case 1:
        if (c->getTransientBlob(types[t], key) != nullptr)
          ++references[k][t];
        break;
      case 2:
        if (references[k][t] > 0) {
          c->releaseTransientBlob(types[t], key);
          --references[k][t];
        }
        break;
      case 3:
        c->flushEntry(types[t], key);
        break;
      case 4:
        c->flushContentType(types[t]);
        break;
      default:
        if (random() % 4 == 0)
          c->flushAll();
        break;
      }
      for (size_t u = 0; u < 3; ++u)
        for (size_t v = 0; v < 2; ++v)
          ASSERT_EQ(DB::isCached(c, types[v], uris[u]), DB::isCached(c, types[v], uris[u], answers[u][v]))
              << "cache kind " << kind << ", step " << step << ", uri " << u << ", type " << types[v];
    }
  }
}

// Test that one kept answer is not taken for another cache, type or URI
// object, and that a cache other than the core's is asked every time.
TEST_F(DataBackend, KeptAnswerBelongsToItsCacheTypeAndURI) {
  struct Held final : vrd::TransientBlob {};
  CachePtr holding = newCache();
  CachePtr empty = newCache();
  holding->insertAndGetTransientBlob(vrd::CT_GEOMETRY, L"fake:/a.obj", static_cast<const vrd::TransientBlob*>(new Held));
  const auto uri = vrdx::URI::create(L"fake:/a.obj");
  DB::CachedAnswer answer;
  const struct {
    vrd::Cache* cache;
    vrd::ContentType type;
    std::shared_ptr<vrdx::URI> uri;
    bool cached;
  } asks[] = {{holding.get(), vrd::CT_GEOMETRY, uri, true},
              {empty.get(), vrd::CT_GEOMETRY, uri, false},
              {holding.get(), vrd::CT_GEOMETRY, uri, true},
              {holding.get(), vrd::CT_MATERIAL, uri, false},
              {holding.get(), vrd::CT_GEOMETRY, vrdx::URI::create(L"fake:/b.obj"), false},
              {holding.get(), vrd::CT_GEOMETRY, vrdx::URI::create(L"fake:/a.obj"), true},
              {holding.get(), vrd::CT_GEOMETRY, vrdx::URI::create(L"a b"), false},
              {nullptr, vrd::CT_GEOMETRY, uri, false}};
  for (size_t i = 0; i < std::size(asks); ++i)
    EXPECT_EQ(asks[i].cached, DB::isCached(asks[i].cache, asks[i].type, asks[i].uri, answer)) << i;

  vrdtest::SpyCache spy;
  for (int round = 1; round <= 3; ++round) {
    EXPECT_FALSE(DB::isCached(&spy, vrd::CT_GEOMETRY, uri, answer));
    EXPECT_EQ(round, spy.calls);
  }
}

// Test that a decoder resolving its own URI through the same function is
// refused with status 21 instead of waiting for itself.
TEST_F(DataBackend, SelfRequestIsRefused) {
  vrdtest::RecordingLogHandler handler({vrd::LOG_ERROR});
  vrdtest::ScopedLogHandler scope(handler);
  CachePtr cache = newCache();
  vrd::Cache* c = cache.get();
  world().serve(L"/self.tif", "");
  world().serve(L"/self.cnt", "");
  // The decoder of the first call asks again from inside: the fake's second
  // decoder call comes through the data backend's texture function.
  auto* factory = new vrdtest::FakeFactory(L"test.self.decoder", vrdx::Extension::ET_DECODER, vrd::CT_TEXTURE, 1000);
  factory->handles = [](const std::shared_ptr<vrdx::URI>& uri) { return uri->getPath().rfind(L"/self.", 0) == 0; };
  struct SelfDecoder : vrdtest::FakeDecoder {
    explicit SelfDecoder(vrd::Cache* cache) : FakeDecoder(vrd::CT_TEXTURE), mCache(cache) {}
    void decode(std::vector<std::shared_ptr<vrdx::Content>>&, std::istream&, vrd::Cache*, const std::wstring& key,
                const vrdx::ResolveMap*, std::wstring&) override {
      DB::resolveTexture(mCache, key, nullptr, nullptr);
    }
    vrd::Cache* mCache;
  };
  factory->makeExtension = [c] { return new SelfDecoder(c); };
  vrdx::ExtensionManager::instance().addFactory(factory);

  // With a cache (the URI's own lock) and without one (the shared TIFF lock).
  EXPECT_EQ(vrd::STATUS_UNABLE_TO_RESOLVE,
            thrownStatus([c] { DB::resolveTexture(c, L"fake:/self.cnt", nullptr, nullptr); }));
  EXPECT_EQ(vrd::STATUS_UNABLE_TO_RESOLVE,
            thrownStatus([] { DB::resolveTexture(nullptr, L"fake:/self.tif", nullptr, nullptr); }));
  ASSERT_EQ(2u, handler.texts().size());
  EXPECT_EQ(L"Resolving 'fake:/self.cnt' while decoding it: refused.", handler.texts()[0]);
  EXPECT_EQ(L"Resolving 'fake:/self.tif' while decoding it: refused.", handler.texts()[1]);
}

// Test that a texture resolved with the default cache is answered as a
// texture over the cache's persistent blobs, which hold the pixels and the
// 1208-byte header under the URI text with one lock each, and that all three
// entries go once the texture is released and the cache flushed.
TEST_F(DataBackend, TexturesLiveInThePersistentBlobs) {
  world().serve(L"/t.cnt", "warn=t;");
  CachePtr cache = newCache();
  std::wstring warnings;
  auto texture = DB::resolveTexture(cache.get(), L"fake:/t.cnt", nullptr, &warnings);
  EXPECT_EQ(L"t", warnings);
  const auto* impl = dynamic_cast<const vrdx::TextureImpl*>(texture.get());
  ASSERT_NE(nullptr, impl);
  EXPECT_NE(nullptr, dynamic_cast<const vrdx::CachedTexture*>(impl->getStorage().get()));
  ASSERT_EQ(6u, texture->getBufferSize());
  EXPECT_EQ((std::vector<uint8_t>{1, 2, 3, 4, 5, 6}),
            std::vector<uint8_t>(texture->getBuffer(), texture->getBuffer() + 6));
  EXPECT_EQ(2u, texture->getWidth());

  const std::string xml = describe(*cache);
  EXPECT_EQ(3u, countOf(xml, "<key>fake:/t.cnt</key>")) << xml;
  EXPECT_EQ(1u, countOf(xml, "<size>1208</size>")) << xml;
  EXPECT_EQ(1u, countOf(xml, "<size>6</size>")) << xml;
  EXPECT_EQ(2u, countOf(xml, "<lockCount>1</lockCount>")) << xml;

  EXPECT_EQ(texture, DB::resolveTexture(cache.get(), L"fake:/t.cnt", nullptr, nullptr));
  texture.reset();
  cache->flushAll();
  EXPECT_EQ(0u, countOf(describe(*cache), "fake:/t.cnt")) << describe(*cache);
  EXPECT_EQ(1, world().decodes);
}

// Test a cache that has the texture's blobs already: the texture is built
// on them without decoding, and its release gives back no lock it never
// took; after a real decode the release gives back one lock per blob.
TEST_F(DataBackend, PersistentContentIsUsedWithoutDecoding) {
  world().serve(L"/p.cnt", "");
  SpyCache spy;
  // Blobs put there by someone else, who keeps their locks.
  const auto decoded = DB::resolveTexture(nullptr, L"fake:/p.cnt", nullptr, nullptr);
  const auto& storage = *dynamic_cast<const vrdx::TextureImpl&>(*decoded).getStorage();
  spy.inner().insertAndGetPersistentBlob(vrd::Cache::PERSISTENT_BLOB_TEXTURE_DATA, L"fake:/p.cnt",
                                         storage.getData()->mData, storage.getData()->mSize);
  spy.inner().insertAndGetPersistentBlob(vrd::Cache::PERSISTENT_BLOB_TEXTURE_INFO, L"fake:/p.cnt",
                                         storage.getInfo()->mData, storage.getInfo()->mSize);
  spy.persistentAnswer = true;
  auto texture = DB::resolveTexture(&spy, L"fake:/p.cnt", nullptr, nullptr);
  EXPECT_EQ(1, world().decodes) << "only the decode without cache";
  EXPECT_EQ((std::vector<uint8_t>{1, 2, 3, 4, 5, 6}),
            std::vector<uint8_t>(texture->getBuffer(), texture->getBuffer() + 6));
  texture.reset();
  spy.flushAll();
  EXPECT_EQ(0, spy.unlocks[0] + spy.unlocks[1]);

  spy.persistentAnswer = false;
  world().serve(L"/q.cnt", "");
  texture = DB::resolveTexture(&spy, L"fake:/q.cnt", nullptr, nullptr);
  EXPECT_EQ(2, world().decodes);
  texture.reset();
  spy.flushAll();
  EXPECT_EQ(1, spy.unlocks[0]);
  EXPECT_EQ(1, spy.unlocks[1]);
}

// Test "builtin:" URIs: built-in geometries and textures come from the
// built-in assets without any stream adaptor, are cached with empty
// warnings, and an unknown name fails with 23 after an error line.
TEST_F(DataBackend, BuiltinURIs) {
  std::atomic<int> builtinQuestions{0};
  auto* spy = new vrdtest::FakeFactory(L"test.builtin.spy", vrdx::Extension::ET_STREAM_ADAPTOR);
  spy->handles = [&builtinQuestions](const std::shared_ptr<vrdx::URI>& uri) {
    builtinQuestions += uri->getScheme() == L"builtin" ? 1 : 0;
    return false;
  };
  vrdx::ExtensionManager::instance().addFactory(spy);
  vrdtest::RecordingLogHandler handler({vrd::LOG_ERROR});
  vrdtest::ScopedLogHandler scope(handler);
  CachePtr cache = newCache();
  vrd::Cache* c = cache.get();

  std::wstring warnings = L"pre";
  const auto cube = DB::resolveGeometry(c, L"builtin:cube", nullptr, &warnings);
  ASSERT_NE(nullptr, cube);
  EXPECT_FALSE(cube->getMeshes().empty());
  EXPECT_EQ(cube, DB::resolveGeometry(c, L"builtin:cube", nullptr, &warnings));
  EXPECT_EQ(L"pre", warnings);
  EXPECT_TRUE(DB::isCached(c, vrd::CT_GEOMETRY, vrdx::URI::create(L"builtin:cube")));

  const auto texture = DB::resolveTexture(c, L"builtin:default", nullptr, &warnings);
  ASSERT_NE(nullptr, texture);
  EXPECT_GT(texture->getBufferSize(), 0u);
  EXPECT_NE(nullptr, dynamic_cast<const vrdx::CachedTexture*>(
                         dynamic_cast<const vrdx::TextureImpl&>(*texture).getStorage().get()));
  EXPECT_EQ(0, builtinQuestions) << "no adaptor is asked for builtin URIs";

  for (const wchar_t* name : {L"builtin:nope", L"builtin:nope.png"}) {
    handler.clear();
    const bool geometry = std::wstring(name) == L"builtin:nope";
    EXPECT_EQ(vrd::STATUS_KEY_NOT_FOUND, thrownStatus([&] {
                geometry ? (void)DB::resolveGeometry(c, name, nullptr, nullptr)
                         : (void)DB::resolveTexture(c, name, nullptr, nullptr);
              }));
    EXPECT_EQ(std::vector<std::wstring>{L"Builtin URI '" + std::wstring(name) + L"' not found."}, handler.texts());
    EXPECT_FALSE(DB::isCached(c, geometry ? vrd::CT_GEOMETRY : vrd::CT_TEXTURE, vrdx::URI::create(name)));
  }
  EXPECT_EQ(0, world().decodes);
}

} // namespace
