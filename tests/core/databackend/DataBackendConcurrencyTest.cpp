//===- tests/core/databackend/DataBackendConcurrencyTest.cpp - Decode locks ===//
#include "core/databackend/BackendFakes.h"
#include "core/databackend/SpyCache.h"

#include "core/cache/TransientBlob.h"
#include "core/databackend/CachedAnswer.h"
#include "core/databackend/TypedTransientCacheEntry.h"
#include "core/databackend/URIMutexMap.h"
#include "support/RunTogether.h"

#include "vrd/CacheObject.h"
#include "vrdx/DataBackend.h"
#include "vrdx/Table.h"
#include "vrdx/URIUtils.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace DB = vrdx::DataBackend;
using vrdtest::CachePtr;
using vrdtest::FakeWorld;
using vrdtest::newCache;

using DataBackendThreads = vrdtest::BackendTest;

constexpr size_t kThreads = 16;

// Test that 16 threads resolving one URI decode it once with one cache (all
// getting one object), once per cache with two, and each on its own, at the
// same time, without a cache.
TEST_F(DataBackendThreads, OneDecodePerCache) {
  const struct {
    const char* what;
    int caches; // 0: no cache
    int decodes;
  } cases[] = {{"one cache", 1, 1}, {"two caches", 2, 2}, {"no cache", 0, static_cast<int>(kThreads)}};
  for (const auto& each : cases) {
    world().reset();
    world().serve(L"/one.cnt", "");
    world().decodeDelayMs = 50;
    std::vector<CachePtr> caches;
    for (int i = 0; i < each.caches; ++i)
      caches.push_back(newCache());
    std::vector<std::shared_ptr<vrdx::Geometry>> results(kThreads);
    vrdtest::runTogether(kThreads, [&](size_t i) {
      vrd::Cache* cache = caches.empty() ? nullptr : caches[i % caches.size()].get();
      results[i] = DB::resolveGeometry(cache, L"fake:/one.cnt", nullptr, nullptr);
    });
    EXPECT_EQ(each.decodes, world().decodes) << each.what;
    const std::set<std::shared_ptr<vrdx::Geometry>> distinct(results.begin(), results.end());
    EXPECT_EQ(static_cast<size_t>(each.decodes), distinct.size()) << each.what;
    if (each.caches == 0)
      EXPECT_GT(world().maxActive, 1) << "decodes without a cache overlap";
    else
      EXPECT_LE(world().maxActive, each.caches) << each.what;
    EXPECT_EQ(0u, DB::lockTableEntriesForTesting());
  }
}

// Test that TIFF textures of any letter case never decode at once, whether
// the threads share one cache, use one each or none.
TEST_F(DataBackendThreads, TiffDecodesAreSerialised) {
  const wchar_t* const names[] = {L"/a.TIF", L"/b.tif", L"/c.tiff", L"/d.TiFf"};
  for (int caches : {1, static_cast<int>(kThreads), 0}) {
    world().reset();
    for (const wchar_t* name : names)
      world().serve(name, "");
    world().decodeDelayMs = 20;
    std::vector<CachePtr> owned;
    for (int i = 0; i < caches; ++i)
      owned.push_back(newCache());
    vrdtest::runTogether(kThreads, [&](size_t i) {
      vrd::Cache* cache = owned.empty() ? nullptr : owned[i % owned.size()].get();
      DB::resolveTexture(cache, std::wstring(L"fake:") + names[i % 4], nullptr, nullptr);
    });
    EXPECT_EQ(1, world().maxActive) << caches << " caches";
    EXPECT_GE(world().decodes, 4);
  }
}

// Test that a URI in the cache is answered at once while another thread
// holds a slow decode of it, and that the slow decode's late insert gives
// way to the entry that a cache keeps.
TEST_F(DataBackendThreads, HitsDoNotWaitForTheLock) {
  world().serve(L"/slow.cnt", "");
  world().holdDecodes = true;
  vrdtest::SpyCache spy;
  spy.keepFirst = true;
  vrd::Cache* cache = &spy;
  auto slow =
      std::async(std::launch::async, [&] { return DB::resolveText(cache, L"fake:/slow.cnt", nullptr, nullptr); });
  while (world().active == 0)
    std::this_thread::yield();

  // Another route fills the cache meanwhile.
  auto* entry = new vrd::TypedTransientCacheEntry<vrdx::CTString>(std::make_shared<vrdx::CTStringImpl>(L"first"), L"");
  ASSERT_EQ(static_cast<const void*>(static_cast<const vrd::TransientBlob*>(entry)),
            cache->insertAndGetTransientBlob(vrd::CT_STRING, L"fake:/slow.cnt",
                                             static_cast<const vrd::TransientBlob*>(entry)));
  cache->releaseTransientBlob(vrd::CT_STRING, L"fake:/slow.cnt");

  // The decode stays held until the hit has answered: a hit that waited for
  // the decode's lock would never answer.
  auto hitFuture =
      std::async(std::launch::async, [&] { return DB::resolveText(cache, L"fake:/slow.cnt", nullptr, nullptr); });
  const bool answered = hitFuture.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
  EXPECT_TRUE(answered) << "the hit waited for the slow decode";
  EXPECT_EQ(1, world().active) << "the slow decode is still held";
  EXPECT_EQ(1u, DB::lockTableEntriesForTesting()) << "the slow decode still holds its entry";
  world().holdDecodes = false;
  const auto hit = hitFuture.get();
  EXPECT_EQ(L"first", *hit->getString());
  EXPECT_EQ(hit, slow.get()) << "the entry already cached wins";
}

// Test many threads resolving memory-URI CSV blocks through the core's own
// adaptor and decoder, mixing tables, raw bytes and cache queries: each
// table is decoded once.
TEST_F(DataBackendThreads, ManyThreadsManyURIsOneCache) {
  constexpr size_t kBlocks = 50;
  std::vector<std::string> blocks;
  blocks.reserve(kBlocks); // memory URIs point into the strings
  std::vector<std::wstring> uris;
  for (size_t i = 0; i < kBlocks; ++i) {
    blocks.push_back("a;b\n" + std::to_string(i) + ";2\n");
    uris.push_back(vrdx::URIUtils::createMemoryURI(reinterpret_cast<const uint8_t*>(blocks.back().data()),
                                                   blocks.back().size(), L".csv")
                       ->wstring());
  }
  // Count the decodes by putting a counter in front of the core's CSV decoder.
  static std::atomic<int> csvDecodes{0};
  csvDecodes = 0;
  struct CountingCSV : vrdx::Decoder {
    std::shared_ptr<vrdx::Decoder> inner =
        vrdx::ExtensionManager::instance().createDecoder(std::wstring(L"com.ostrell.vrd.core.CSVDecoder"));
    vrd::ContentType getContentType() const override { return vrd::CT_TABLE; }
    void decode(std::vector<std::shared_ptr<vrdx::Content>>& results, std::istream& stream, vrd::Cache* cache,
                const std::wstring& key, const vrdx::ResolveMap* map, std::wstring& warnings) override {
      ++csvDecodes;
      inner->decode(results, stream, cache, key, map, warnings);
    }
  };
  auto* factory = new vrdtest::FakeFactory(L"test.counting.csv", vrdx::Extension::ET_DECODER, vrd::CT_TABLE, 1000);
  factory->handles = [](const std::shared_ptr<vrdx::URI>& uri) { return uri->getExtension() == L".csv"; };
  factory->makeExtension = [] { return new CountingCSV(); };
  vrdx::ExtensionManager::instance().addFactory(factory);

  CachePtr cache = newCache();
  std::vector<std::vector<const vrdx::Table*>> seen(32, std::vector<const vrdx::Table*>(kBlocks, nullptr));
  std::atomic<int> mismatches{0};
  vrdtest::runTogether(32, [&](size_t t) {
    for (size_t n = 0; n < 1000; ++n) {
      const size_t block = (n * 7 + t * 13) % kBlocks;
      switch ((n + t) % 3) {
      case 0:
      case 1: {
        const auto table = DB::resolveTable(cache.get(), uris[block], nullptr, nullptr);
        if (seen[t][block] != nullptr && seen[t][block] != table.get())
          ++mismatches;
        seen[t][block] = table.get();
        if (table->getNumCells() != 4)
          ++mismatches;
        break;
      }
      default: {
        const auto bytes = DB::resolveBinaryData(cache.get(), uris[block], nullptr, nullptr);
        if (std::string(bytes->begin(), bytes->end()) != blocks[block])
          ++mismatches;
        DB::isCached(cache.get(), vrd::CT_TABLE, vrdx::URI::create(uris[block]));
      }
      }
    }
  });
  EXPECT_EQ(0, mismatches);
  EXPECT_EQ(static_cast<int>(kBlocks), csvDecodes.load());
}

// Test that answers kept with the cache's version, read while another thread
// files and flushes their key, never come from before a change that finished
// before the read began: a look that no change overlapped must tell the state
// the last finished change left.
TEST_F(DataBackendThreads, KeptAnswersSeeEveryFinishedChange) {
  struct Held final : vrd::TransientBlob {};
  CachePtr cache = newCache();
  vrd::Cache* c = cache.get();
  const std::wstring key = L"fake:/flip.obj";
  constexpr uint64_t kChanges = 400;
  constexpr size_t kReaders = 3;
  // Odd changes file the key, even ones flush it.
  std::atomic<uint64_t> started{0};
  std::atomic<uint64_t> finished{0};
  std::atomic<uint64_t> lastChecked{0};
  std::atomic<size_t> checked{0};
  std::atomic<size_t> wrong{0};
  vrdtest::runTogether(1 + kReaders, [&](size_t thread) {
    if (thread == 0) {
      for (uint64_t n = 1; n <= kChanges; ++n) {
        started.store(n);
        if (n % 2 == 1) {
          c->insertAndGetTransientBlob(vrd::CT_GEOMETRY, key.c_str(), static_cast<const vrd::TransientBlob*>(new Held));
          c->releaseTransientBlob(vrd::CT_GEOMETRY, key.c_str());
        } else {
          c->flushEntry(vrd::CT_GEOMETRY, key.c_str());
        }
        finished.store(n);
        // Gives the readers a quiet moment after most changes.
        for (int spin = 0; spin < 200 && lastChecked.load() < n; ++spin)
          std::this_thread::yield();
      }
      return;
    }
    const auto uri = vrdx::URI::create(key);
    DB::CachedAnswer answer;
    while (finished.load() < kChanges) {
      const uint64_t before = finished.load();
      const bool cached = DB::isCached(c, vrd::CT_GEOMETRY, uri, answer);
      if (started.load() != before)
        continue;
      ++checked;
      if (cached != (before % 2 == 1))
        ++wrong;
      lastChecked.store(before);
    }
  });
  EXPECT_EQ(0u, wrong.load());
  EXPECT_GT(checked.load(), 0u);
}

} // namespace
