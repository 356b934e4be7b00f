//===- bench/processor/OperandStackBench.cpp - Checked stack vs bare vector ===//
//
// The interpreter's hot path is pushes and pops of the typed operand stack.
// Every pop checks depth, floor and kind; the baseline is the same sequence
// on a bare std::vector<double>, which checks nothing.
//
//===----------------------------------------------------------------------===//
#include "core/rules/OperandStack.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kOperations = 1024;

// Per step: push two doubles, add them (dadd: two pops, one push), push and
// pop an int (a comparison result), then pop the sum.
void BM_CheckedStackMix(benchmark::State& state) {
  OperandStack stack;
  double sink = 0.0;
  for (auto _ : state) {
    for (int i = 0; i < kOperations; ++i) {
      stack.pushDouble(i);
      stack.pushDouble(0.5);
      const double b = stack.popDouble();
      const double a = stack.popDouble();
      stack.pushDouble(a + b);
      stack.pushInt(i & 1);
      sink += stack.popInt();
      sink += stack.popDouble();
    }
    benchmark::DoNotOptimize(sink);
  }
  state.SetItemsProcessed(state.iterations() * kOperations);
}
BENCHMARK(BM_CheckedStackMix);

void BM_BareVectorMix(benchmark::State& state) {
  std::vector<double> stack;
  double sink = 0.0;
  for (auto _ : state) {
    for (int i = 0; i < kOperations; ++i) {
      stack.push_back(i);
      stack.push_back(0.5);
      const double b = stack.back();
      stack.pop_back();
      const double a = stack.back();
      stack.pop_back();
      stack.push_back(a + b);
      stack.push_back(i & 1);
      sink += stack.back();
      stack.pop_back();
      sink += stack.back();
      stack.pop_back();
    }
    benchmark::DoNotOptimize(sink);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kOperations);
}
BENCHMARK(BM_BareVectorMix);

} // namespace
