//===- bench/builtins/ArrayAccessBench.cpp - _$item and setElems speed ----===//
#include "core/builtins/ArrayUpdate.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Times element access through an index array, GC::item for reading and GC::setElems for writing,
// and compares both with plain std::vector loops. The data comes from values() and the indices
// from positions(), and both are built before the timed loop starts. DoNotOptimize keeps the
// result of each iteration from being dropped, and the rates count elements, not calls.
constexpr std::size_t kElements = 100000;

class BenchEnv : public GC::BuiltinEnv {
public:
  void reportWarning(const std::wstring&) override {}
  void reportError(const std::wstring&) override {}
  std::wstring& printBuffer() override { return mPrint; }
  // Equal to kElements, so the benchmark arrays sit exactly at the reported limit; raise both
  // together.
  std::int32_t maxArraySize() const override { return 100000; }

private:
  std::wstring mPrint;
};

std::shared_ptr<std::vector<double>> values() {
  auto v = std::make_shared<std::vector<double>>(kElements);
  for (std::size_t i = 0; i < kElements; ++i)
    (*v)[i] = static_cast<double>(i) * 0.5;
  return v;
}

// Positions in a scattered order, all inside the array.
std::shared_ptr<std::vector<double>> positions() {
  // 7919 shares no factor with 100000, so the products modulo kElements visit every position
  // exactly once. For example, i = 13 gives 102947 % 100000 = 2947. A scatter through these
  // positions therefore writes each element once.
  auto v = std::make_shared<std::vector<double>>(kElements);
  for (std::size_t i = 0; i < kElements; ++i)
    (*v)[i] = static_cast<double>((i * 7919) % kElements);
  return v;
}

void BM_ItemIndexArray(benchmark::State& state) {
  const auto a = GC::makeArray(values(), 1);
  const auto indices = GC::makeArray(positions(), 1);
  for (auto _ : state) {
    auto r = GC::item(a, indices);
    benchmark::DoNotOptimize(r.get());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kElements));
}
BENCHMARK(BM_ItemIndexArray);

void BM_SetElemsIndexArray(benchmark::State& state) {
  BenchEnv env;
  const auto a = GC::makeArray(values(), 1);
  const auto indices = GC::makeArray(positions(), 1);
  for (auto _ : state) {
    auto r = GC::setElems(env, a, indices, 1.0);
    benchmark::DoNotOptimize(r.get());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kElements));
}
BENCHMARK(BM_SetElemsIndexArray);

// The floor for both: one allocation and a plain gather loop.
void BM_PlainVectorGather(benchmark::State& state) {
  const auto a = values();
  const auto p = positions();
  for (auto _ : state) {
    // Constructed inside the loop so that the allocation and zero fill are part of the measured
    // floor.
    std::vector<double> r(kElements);
    for (std::size_t i = 0; i < kElements; ++i)
      r[i] = (*a)[static_cast<std::size_t>((*p)[i])];
    benchmark::DoNotOptimize(r.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kElements));
}
BENCHMARK(BM_PlainVectorGather);

// The floor for setElems: copy once, then scatter.
void BM_PlainVectorScatter(benchmark::State& state) {
  const auto a = values();
  const auto p = positions();
  for (auto _ : state) {
    std::vector<double> r(*a);
    for (std::size_t i = 0; i < kElements; ++i)
      r[static_cast<std::size_t>((*p)[i])] = 1.0;
    benchmark::DoNotOptimize(r.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kElements));
}
BENCHMARK(BM_PlainVectorScatter);

} // namespace
