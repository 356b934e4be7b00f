//===- bench/resolvemap/ResolveMapBench.cpp - Key look-ups and searches ---===//
//
// Baselines: a bare std::unordered_map<std::wstring, ...>::find for the exact
// look-up (no interning, no lock), and a bare std::map find of the same
// (project, query) pair for a search-cache hit.
//
//===----------------------------------------------------------------------===//
#include "core/resolvemap/ResolveMapImpl.h"
#include "vrd/ResolveMapBuilder.h"
#include "vrdx/URI.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// Times exact look-ups, string reads and cached searches on one shared map of 10,000 keys, next to
// bare standard containers fed comparable data. The key list and both tables are function-local
// statics, so the first caller builds them while other threads wait. Each benchmark fetches its
// table before the timing loop, which keeps construction out of the measurement.
constexpr int kKeys = 10000;

const std::vector<std::wstring>& keys() {
  static const std::vector<std::wstring> k = [] {
    std::vector<std::wstring> result;
    for (int i = 0; i < kKeys; ++i)
      result.push_back(L"assets/facades/building" + std::to_wstring(i) + L"/wall.jpg");
    return result;
  }();
  return k;
}

std::wstring valueOf(int i) {
  return L"file:/C:/project/assets/facades/building" + std::to_wstring(i) + L"/wall.jpg";
}

// Built once, shared by every thread of a run; values already parsed.
const vrdx::ResolveMapImpl& bigMap() {
  static const vrdx::ResolveMapImpl* map = [] {
    vrd::ResolveMapBuilder* builder = vrd::ResolveMapBuilder::create();
    for (int i = 0; i < kKeys; ++i)
      (void)builder->addEntry(keys()[i].c_str(), valueOf(i).c_str(), true);
    // The cast gives null for any other implementation type, and the loop below dereferences the
    // result unchecked. The map is read for the rest of the run, long after the builder is
    // destroyed.
    auto* result = dynamic_cast<const vrdx::ResolveMapImpl*>(builder->createResolveMap());
    builder->destroy();
    // Looking up each key once here moves first-use work out of the timed loops.
    for (const std::wstring& key : keys())
      result->lookupKey(key);
    return result;
  }();
  return *map;
}

using PlainTable = std::unordered_map<std::wstring, std::shared_ptr<vrdx::URI>>;

const PlainTable& plainTable() {
  static const PlainTable table = [] {
    PlainTable t;
    for (int i = 0; i < kKeys; ++i)
      t.emplace(keys()[i], vrdx::URI::create(valueOf(i)));
    return t;
  }();
  return table;
}

void BM_LookupKey(benchmark::State& state) {
  const vrdx::ResolveMapImpl& map = bigMap();
  // Spreads the threads' starting points over the keys: thread 1 starts at key 7919 and thread 2
  // at 15838 % 10000 = 5838. Each then walks the list in order and wraps at kKeys.
  size_t i = static_cast<size_t>(state.thread_index()) * 7919;
  for (auto _ : state) {
    auto uri = map.lookupKey(keys()[i++ % kKeys]);
    benchmark::DoNotOptimize(uri);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LookupKey)->Threads(1)->Threads(6)->Threads(8)->UseRealTime();

// The host's read: the value's text through vrd::Attributable.
void BM_GetString(benchmark::State& state) {
  const vrdx::ResolveMapImpl& map = bigMap();
  size_t i = static_cast<size_t>(state.thread_index()) * 7919;
  for (auto _ : state) {
    const wchar_t* text = map.getString(keys()[i++ % kKeys].c_str());
    benchmark::DoNotOptimize(text);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetString)->Threads(1)->Threads(6)->Threads(8)->UseRealTime();

void BM_UnorderedMapFind(benchmark::State& state) {
  const PlainTable& table = plainTable();
  size_t i = static_cast<size_t>(state.thread_index()) * 7919;
  for (auto _ : state) {
    // The iterator is dereferenced without an end check, which holds because the table is filled
    // from the same keys(). Copying the shared_ptr puts its reference count update into the
    // measured cost.
    std::shared_ptr<vrdx::URI> uri = table.find(keys()[i++ % kKeys])->second;
    benchmark::DoNotOptimize(uri);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UnorderedMapFind)->Threads(1)->Threads(6)->Threads(8)->UseRealTime();

void BM_SearchCacheHit(benchmark::State& state) {
  const vrdx::ResolveMapImpl& map = bigMap();
  const std::wstring project = L"City";
  const std::wstring query = L"Name=wall* Ext=jpg";
  // Fills the cache before timing, so that the loop's first search is not the one that computes
  // the result.
  map.searchKeys(project, query);
  for (auto _ : state) {
    vrdx::KeySearchResult result = map.searchKeys(project, query);
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_SearchCacheHit);

void BM_OrderedMapFind(benchmark::State& state) {
  std::map<std::pair<std::wstring, std::wstring>, vrdx::KeySearchResult> cache;
  for (int i = 0; i < 64; ++i)
    cache[{L"City", L"Name=wall" + std::to_wstring(i) + L"* Ext=jpg"}] = vrdx::KeySearchResult{};
  // Must match one of the 64 entries above, here i = 7, since the loop dereferences find()
  // unchecked.
  const std::pair<std::wstring, std::wstring> key(L"City", L"Name=wall7* Ext=jpg");
  for (auto _ : state) {
    vrdx::KeySearchResult result = cache.find(key)->second;
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_OrderedMapFind);

void BM_SearchMiss(benchmark::State& state) {
  const vrdx::ResolveMapImpl& map = bigMap();
  // Query numbers run from 100 to 164 and then start over. A repeated query is a miss only if the
  // cache has dropped it during the 64 others in between.
  int n = 0;
  for (auto _ : state) {
    // A new query every time: 64 distinct ones cycle through the cache.
    vrdx::KeySearchResult result = map.searchKeys(L"City", L"building" + std::to_wstring(100 + n++ % 65) + L"*");
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_SearchMiss)->Unit(benchmark::kMillisecond);

} // namespace
