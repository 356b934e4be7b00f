//===- tests/core/cache/DefaultCacheConcurrencyTest.cpp - Shared use ------===//
#include "core/cache/DefaultCache.h"

#include "vrd/CacheObject.h"

#include "core/cache/CacheTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace cachetest;
using vrd::Cache;
using vrd::CacheObject;

constexpr int THREADS = 16;

void runThreads(int count, const std::function<void(int)>& body) {
  std::vector<std::thread> threads;
  for (int t = 0; t < count; ++t)
    threads.emplace_back(body, t);
  for (auto& thread : threads)
    thread.join();
}

// Inserts, gets, releases and flushes from every thread; the content type
// of each thread comes from typeOf.
void stress(CacheObject::CacheType kind, const std::function<vrd::ContentType(int)>& typeOf) {
  DeletionLog log;
  std::atomic<int> made{0};
  {
    CachePtr cache(CacheObject::create(kind));
    runThreads(THREADS, [&](int t) {
      const vrd::ContentType type = typeOf(t);
      for (int i = 0; i < 400; ++i) {
        const std::wstring key = L"k" + std::to_wstring((t + i) % 7);
        auto* blob = new TestBlob(std::to_wstring(t) + L"/" + std::to_wstring(i), log);
        ++made;
        const void* held = cache->insertAndGetTransientBlob(type, key.c_str(), blob);
        if (held != blob) {
          delete blob;
          --made;
        }
        if (cache->getTransientBlob(type, key.c_str()) != nullptr)
          cache->releaseTransientBlob(type, key.c_str());
        cache->releaseTransientBlob(type, key.c_str());
        switch (i % 5) {
        case 0: cache->flushEntry(type, key.c_str()); break;
        case 1: cache->flushContentType(type); break;
        case 2:
          if (t == 0)
            cache->flushAll();
          break;
        default: break;
        }
      }
    });
  }
  // Every blob the cache kept went exactly once.
  std::vector<std::wstring> names = log.names();
  EXPECT_EQ(static_cast<size_t>(made.load()), names.size());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names.end(), std::adjacent_find(names.begin(), names.end()));
}

// Test that sixteen threads on one content type keep the counts consistent.
TEST(DefaultCacheConcurrency, OneContentType) {
  stress(CacheObject::CACHE_TYPE_DEFAULT, [](int) { return static_cast<vrd::ContentType>(1); });
}

// Test that sixteen threads spread over all content types work in parallel
// without losing or doubling a deletion.
TEST(DefaultCacheConcurrency, AcrossContentTypes) {
  for (auto kind : {CacheObject::CACHE_TYPE_DEFAULT, CacheObject::CACHE_TYPE_NONREDUNDANT})
    stress(kind, [](int t) { return static_cast<vrd::ContentType>(t % 14); });
}

// Test that non-redundant inserts of identical bytes racing under distinct
// keys end with one persistent entry per type and one shared texture.
TEST(DefaultCacheConcurrency, NonRedundantInsertsOfIdenticalBytes) {
  DeletionLog log;
  CachePtr cache(CacheObject::create(CacheObject::CACHE_TYPE_NONREDUNDANT));
  const std::string info(64, 'i');
  const std::string pixels(4096, 'p');
  std::vector<const void*> answers(THREADS * 8);
  runThreads(THREADS, [&](int t) {
    for (int i = 0; i < 8; ++i) {
      const std::wstring key = L"tex" + std::to_wstring(t * 8 + i);
      cache->insertAndGetPersistentBlob(Cache::PERSISTENT_BLOB_TEXTURE_DATA, key.c_str(), pixels.data(), pixels.size());
      cache->insertAndGetPersistentBlob(Cache::PERSISTENT_BLOB_TEXTURE_INFO, key.c_str(), info.data(), info.size());
      auto* blob = new TestBlob(key, log);
      const void* held = cache->insertAndGetTransientBlob(TEXTURE, key.c_str(), blob);
      if (held != blob)
        delete blob;
      answers[t * 8 + i] = held;
    }
  });
  EXPECT_EQ(static_cast<size_t>(THREADS * 8 - 1), log.size());
  EXPECT_EQ(THREADS * 8, std::count(answers.begin(), answers.end(), answers.front()));
  const std::string xml = static_cast<const vrd::DefaultCache&>(*cache).xmlText();
  EXPECT_EQ(2u, countOf(xml, "<PersistentEntry>"));
  EXPECT_EQ(1u, countOf(xml, "<TransientEntry>"));
  EXPECT_EQ(2u, countOf(xml, "<lockCount>" + std::to_string(THREADS * 8) + "</lockCount>"));
  EXPECT_EQ(1u, countOf(xml, "<RefCount>" + std::to_string(THREADS * 8) + "</RefCount>"));
}

} // namespace
