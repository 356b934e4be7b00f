//===- bench/attributestore/AttributeStoreBench.cpp - Attribute reads -----===//
//
// A rule's attribute read: the value position of a name in the shape's index
// set, then the value, each under the store's reader lock. Baseline: one
// find in an absl::flat_hash_map<std::wstring, double> under a
// std::shared_mutex, holding the same 50 names.
//
//===----------------------------------------------------------------------===//
#include "bench/support/RuleAttributeNames.h"
#include "core/attributestore/AttributeStore.h"

#include <absl/container/flat_hash_map.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

namespace {

constexpr int kAttributes = vrdbench::kRuleAttributeCount;

const std::vector<std::wstring>& names() {
  return vrdbench::ruleAttributeNames();
}

// A store filled once with the float attributes, plus the index set through which a shape's names
// resolve to value positions. The set is kept beside the store because positions mean something
// only together with it.
struct StoreFixture {
  AttributeStore store;
  AttributeStore::AttrIndexSetPtr set;

  StoreFixture() {
    auto filled = std::make_shared<AttributeStore::AttrIndexSet>();
    // Held in exclusive mode for the whole fill, and released when the constructor ends.
    std::unique_lock<ReaderWriterLock> lock(store.getLock());
    for (int i = 0; i < kAttributes; ++i)
      store.setFloat(filled->list(ATTRIBUTE_FLOAT), store.getAttributeId(names()[i], ATTRIBUTE_FLOAT), i * 0.5);
    set = filled;
  }
};

struct PeerFixture {
  std::shared_mutex mutex;
  absl::flat_hash_map<std::wstring, double> values;

  // Takes no lock: the fixture is a function-local static, so other threads wait until its
  // construction has finished.
  PeerFixture() {
    for (int i = 0; i < kAttributes; ++i)
      values[names()[i]] = i * 0.5;
  }
};

void BM_StoreLookupAndGetFloat(benchmark::State& state) {
  static StoreFixture fixture;
  const std::vector<std::wstring>& n = names();
  // Threads start seven names apart, so they do not walk the names in step: thread 0 begins at
  // index 0, thread 3 at 21. The modulo below wraps the running index.
  size_t i = static_cast<size_t>(state.thread_index()) * 7;
  for (auto _ : state) {
    int32_t id = 0;
    const int32_t position = fixture.store.lookupValueIndex(*fixture.set, n[i % kAttributes], id);
    benchmark::DoNotOptimize(fixture.store.getFloat(position));
    ++i;
  }
}
// Wall-clock time is used so that time spent waiting for the lock counts in the multi-threaded
// runs.
BENCHMARK(BM_StoreLookupAndGetFloat)->Threads(1)->Threads(2)->Threads(4)->Threads(8)->UseRealTime();

void BM_PeerFlatHashMapFind(benchmark::State& state) {
  static PeerFixture fixture;
  const std::vector<std::wstring>& n = names();
  size_t i = static_cast<size_t>(state.thread_index()) * 7;
  for (auto _ : state) {
    // Taken and released inside each iteration, so the baseline pays for its locking on every read
    // as well.
    std::shared_lock<std::shared_mutex> lock(fixture.mutex);
    // Dereferenced without an end check, because the constructor inserted every name that this
    // index can reach.
    benchmark::DoNotOptimize(fixture.values.find(n[i % kAttributes])->second);
    ++i;
  }
}
BENCHMARK(BM_PeerFlatHashMapFind)->Threads(1)->Threads(2)->Threads(4)->Threads(8)->UseRealTime();

} // namespace
