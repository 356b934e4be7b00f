//===- bench/builtins/OperatorsBench.cpp - Elementwise operator speed -----===//
#include "core/builtins/Operators.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Times GC::dotAdd on two arrays of kElements doubles against a hand-written loop that adds two
// vectors. Both sides take their operands from ramp() with the same start values, built before
// timing starts, so they add the same numbers and differ only in how the sum is made.
constexpr std::size_t kElements = 100000;

std::shared_ptr<std::vector<double>> ramp(double start) {
  auto v = std::make_shared<std::vector<double>>(kElements);
  for (std::size_t i = 0; i < kElements; ++i)
    (*v)[i] = start + static_cast<double>(i) * 0.5;
  return v;
}

void BM_DotAdd(benchmark::State& state) {
  const auto a = GC::makeArray(ramp(1.0), 1);
  const auto b = GC::makeArray(ramp(2.0), 1);
  for (auto _ : state) {
    auto r = GC::dotAdd(a, b);
    benchmark::DoNotOptimize(r.get());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kElements));
}
BENCHMARK(BM_DotAdd);

// The floor: one allocation and a plain loop over two vectors.
void BM_PlainVectorAdd(benchmark::State& state) {
  const auto a = ramp(1.0);
  const auto b = ramp(2.0);
  for (auto _ : state) {
    std::vector<double> r(kElements);
    // Raw pointers keep the shared_ptr and vector look-ups out of the inner loop, so that it
    // measures little besides the additions.
    const double* pa = a->data();
    const double* pb = b->data();
    for (std::size_t i = 0; i < kElements; ++i)
      r[i] = pa[i] + pb[i];
    benchmark::DoNotOptimize(r.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kElements));
}
BENCHMARK(BM_PlainVectorAdd);

} // namespace
