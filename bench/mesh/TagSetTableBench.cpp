//===- bench/mesh/TagSetTableBench.cpp - Building tag-set tables ----------===//
//
// Builds a table of N distinct two-tag sets, each made by two addTag calls
// and looked up once more with findOrAdd. Baseline: the same calls on the
// literal in-order scans (quadratic in N). Target: time(10^5) / time(10^4)
// at most 15 for the real table.
//
//===----------------------------------------------------------------------===//
#include "util/TagSetTable.h"

#include "tests/support/NaiveTagSetTable.h"

#include <benchmark/benchmark.h>

namespace {

constexpr uint32_t kFirstTagCount = 317;

template <typename Table> void buildTable(Table& table, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    const util::Tag first{0, i % kFirstTagCount};
    const util::Tag second{1, i / kFirstTagCount};
    const uint32_t single = table.addTag(util::kNoTagSet, first);
    const uint32_t pair = table.addTag(single, second);
    benchmark::DoNotOptimize(pair);
    benchmark::DoNotOptimize(table.findOrAdd(util::TagSet{first, second}));
  }
}

void BM_TagSetTableBuild(benchmark::State& state) {
  for (auto _ : state) {
    util::TagSetTable table;
    buildTable(table, static_cast<uint32_t>(state.range(0)));
    benchmark::DoNotOptimize(table.size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TagSetTableBuild)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_InOrderScanBuild(benchmark::State& state) {
  for (auto _ : state) {
    vrdtest::NaiveTagSetTable table;
    buildTable(table, static_cast<uint32_t>(state.range(0)));
    benchmark::DoNotOptimize(table.mSets.size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
// 10^5 would take minutes: the scan is quadratic.
BENCHMARK(BM_InOrderScanBuild)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
