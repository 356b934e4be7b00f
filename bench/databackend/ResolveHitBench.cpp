//===- bench/databackend/ResolveHitBench.cpp - The cached path of a resolve ===//
//
// A text already in the default cache, asked for through a resolve map on 1
// and 8 threads. Baseline: what any hit must do anyway on the same cache and
// map — one resolveKey and a bare getTransientBlob/releaseTransientBlob pair.
//
//===----------------------------------------------------------------------===//
#include "vrd/CacheObject.h"
#include "vrd/Init.h"
#include "vrd/ResolveMapBuilder.h"
#include "vrdx/CTString.h"
#include "vrdx/DataBackend.h"
#include "vrdx/ResolveMap.h"
#include "vrdx/URI.h"
#include "vrdx/URIUtils.h"

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

namespace {

const std::wstring kKey = L"data/street names.txt";

// The runtime, a cache holding the text and the map naming it; made once and
// kept for the whole run.
struct HitSetup {
  HitSetup() {
    handle = vrd::init(nullptr, 0, vrd::LOG_NONE);
    cache = vrd::CacheObject::create(vrd::CacheObject::CACHE_TYPE_DEFAULT);
    const std::wstring uri =
        vrdx::URIUtils::createMemoryURI(reinterpret_cast<const uint8_t*>(kText.data()), kText.size(), L".txt")
            ->wstring();
    vrd::ResolveMapBuilder* builder = vrd::ResolveMapBuilder::create();
    if (builder->addEntry(kKey.c_str(), uri.c_str(), true) != vrd::STATUS_OK)
      throw std::runtime_error("cannot add the entry");
    map = dynamic_cast<const vrdx::ResolveMap*>(builder->createResolveMap());
    builder->destroy();
    if (handle == nullptr || cache == nullptr || map == nullptr)
      throw std::runtime_error("set-up failed");
    vrdx::DataBackend::resolveText(cache, kKey, map, nullptr);
  }
  const std::string kText = "Main Street\nHigh Street\nStation Road\n";
  const vrd::Object* handle = nullptr;
  vrd::CacheObject* cache = nullptr;
  const vrdx::ResolveMap* map = nullptr;
};

HitSetup& setup() {
  static HitSetup* instance = new HitSetup();
  return *instance;
}

void BM_ResolveTextHit(benchmark::State& state) {
  HitSetup& s = setup();
  for (auto _ : state) {
    std::shared_ptr<vrdx::CTString> text = vrdx::DataBackend::resolveText(s.cache, kKey, s.map, nullptr);
    benchmark::DoNotOptimize(text);
  }
}

void BM_BareKeyAndCachePair(benchmark::State& state) {
  HitSetup& s = setup();
  for (auto _ : state) {
    const std::shared_ptr<vrdx::URI> uri = s.map->resolveKey(kKey);
    const void* blob = s.cache->getTransientBlob(vrd::CT_STRING, uri->wstring().c_str());
    benchmark::DoNotOptimize(blob);
    s.cache->releaseTransientBlob(vrd::CT_STRING, uri->wstring().c_str());
  }
}

} // namespace

BENCHMARK(BM_ResolveTextHit)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_BareKeyAndCachePair)->Threads(1)->Threads(8)->UseRealTime();
