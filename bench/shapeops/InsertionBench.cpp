//===- bench/shapeops/InsertionBench.cpp - The asset cache's hit path -----===//
//
// Processor::insertGeometryAsset on a key already in the derivation's asset
// cache, against its floor: the bare AssetCache::find of the same key and
// the reference added to the entry's proxy. One thread and eight threads of
// one derivation.
//
//===----------------------------------------------------------------------===//
#include "core/derivation/DerivationContext.h"
#include "core/processor/Processor.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

const std::wstring kKey = L"builtin:cube";

std::shared_ptr<DerivationContext>& sharedContext() {
  static std::shared_ptr<DerivationContext> context = [] {
    auto made = std::make_shared<DerivationContext>();
    Processor warm(made, false, false, nullptr);
    warm.insertGeometryAsset(kKey, nullptr, true);
    return made;
  }();
  return context;
}

void BM_InsertGeometryAssetCacheHit(benchmark::State& state) {
  Processor processor(sharedContext(), false, false, nullptr);
  for (auto _ : state) {
    GeometryAssetProxyRef proxy = processor.insertGeometryAsset(kKey, nullptr, true);
    benchmark::DoNotOptimize(proxy.get());
  }
}

void BM_CacheFindAndAddRef(benchmark::State& state) {
  const std::shared_ptr<DerivationContext>& context = sharedContext();
  const std::wstring project;
  for (auto _ : state) {
    const auto* entry = context->mAssetCaches.mInsertedGeometry.find(project, kKey);
    GeometryAssetProxyRef proxy = entry->mValue;
    benchmark::DoNotOptimize(proxy.get());
  }
}

BENCHMARK(BM_InsertGeometryAssetCacheHit)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_CacheFindAndAddRef)->Threads(1)->Threads(8)->UseRealTime();

} // namespace
