//===- bench/cache/CacheBenchmark.cpp - Look-ups in the default cache -----===//
#include "vrd/CacheObject.h"

#include <benchmark/benchmark.h>

#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Measures how fast threads can read existing entries from the default cache, with all threads on
// one content type or each on its own. Every benchmark walks the same list from keys(), and the
// cache benchmarks share one cache that is filled on first use, before the timed loop. The map
// behind a single mutex gives the figure to compare with under contention.
constexpr int KEYS = 1024;
constexpr int TYPES = 8;

struct Blob {
  virtual ~Blob() = default;
};

const std::vector<std::wstring>& keys() {
  static const std::vector<std::wstring> all = [] {
    std::vector<std::wstring> k;
    for (int i = 0; i < KEYS; ++i)
      k.push_back(L"file:/assets/textures/facade_" + std::to_wstring(i) + L".png");
    return k;
  }();
  return all;
}

// One cache for the whole program, filled for content types 0-7.
vrd::CacheObject& cache() {
  // Initialization of a function static runs once even when several threads arrive together, so
  // the threaded runs need no set-up step. It inserts 8 * 1024 = 8192 blobs.
  static vrd::CacheObject* const c = [] {
    vrd::CacheObject* made = vrd::CacheObject::create(vrd::CacheObject::CACHE_TYPE_DEFAULT);
    for (int type = 0; type < TYPES; ++type)
      for (const std::wstring& key : keys())
        made->insertAndGetTransientBlob(static_cast<vrd::ContentType>(type), key.c_str(), new Blob);
    return made;
  }();
  return *c;
}

void lookUp(benchmark::State& state, vrd::ContentType type) {
  vrd::CacheObject& c = cache();
  const auto& k = keys();
  // Staggers the threads so that they do not ask for the same key in step: thread 0 starts at key
  // 0, thread 7 at key 679.
  size_t i = static_cast<size_t>(state.thread_index()) * 97;
  for (auto _ : state) {
    benchmark::DoNotOptimize(c.getTransientBlob(type, k[i % KEYS].c_str()));
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}

// getTransientBlob hits, every thread on content type 1.
void BM_GetTransientBlobOneType(benchmark::State& state) {
  lookUp(state, static_cast<vrd::ContentType>(1));
}
BENCHMARK(BM_GetTransientBlobOneType)->Threads(1)->Threads(8)->UseRealTime();

// getTransientBlob hits, each thread on its own content type.
void BM_GetTransientBlobOwnType(benchmark::State& state) {
  lookUp(state, static_cast<vrd::ContentType>(state.thread_index() % TYPES));
}
BENCHMARK(BM_GetTransientBlobOwnType)->Threads(8)->UseRealTime();

// Reference: one mutex over one wide-string map, looked up by a C string.
void BM_ReferenceMutexMap(benchmark::State& state) {
  static std::mutex mutex;
  static const std::unordered_map<std::wstring, void*> map = [] {
    std::unordered_map<std::wstring, void*> m;
    for (const std::wstring& key : keys())
      m.emplace(key, nullptr);
    return m;
  }();
  const auto& k = keys();
  size_t i = static_cast<size_t>(state.thread_index()) * 97;
  for (auto _ : state) {
    // Held until the end of the iteration, so building the temporary key string also happens under
    // the lock.
    std::lock_guard<std::mutex> lock(mutex);
    benchmark::DoNotOptimize(map.find(std::wstring(k[i % KEYS].c_str())));
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReferenceMutexMap)->Threads(1)->Threads(8)->UseRealTime();

} // namespace
