//===- bench/processor/OperandStackBench.cpp - Checked stack vs bare vector ===//
//
// The interpreter's hot path is pushes and pops of the typed operand stack.
// Every pop checks depth, floor and kind, and a call checks its arguments;
// the baseline is the same sequence on a bare std::vector<double>, which
// checks nothing.
//
//===----------------------------------------------------------------------===//
#include "core/derivation/DerivationContext.h"
#include "core/processor/Processor.h"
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

namespace {

// A two-argument call and return: push two doubles, call a method that takes
// them and has one int local, push the result, return, pop it. The baseline
// does the same pushes and pops on a bare vector and keeps each call's base
// in a second vector, with no checks and no local index table.
void BM_CheckedCallReturn(benchmark::State& state) {
  Processor processor(std::make_shared<DerivationContext>(), false, false, nullptr);
  SRB::Method method;
  method.mName = L"Default$f";
  method.mArgumentCount = 2;
  method.mLocalKinds = {1, 1, 0};
  method.mLocalSlotCount = 5;
  method.deriveCallLayout(); // as linking does
  double sink = 0.0;
  for (auto _ : state) {
    for (int i = 0; i < kOperations; ++i) {
      processor.mOperandStack.pushDouble(i);
      processor.mOperandStack.pushDouble(0.5);
      processor.callMethod(method);
      processor.mOperandStack.pushDouble(1.0);
      processor.returnFromMethod();
      sink += processor.mOperandStack.popDouble();
    }
    benchmark::DoNotOptimize(sink);
  }
  state.SetItemsProcessed(state.iterations() * kOperations);
}
BENCHMARK(BM_CheckedCallReturn);

void BM_BareVectorCallReturn(benchmark::State& state) {
  std::vector<double> stack;
  std::vector<std::size_t> bases;
  double sink = 0.0;
  for (auto _ : state) {
    for (int i = 0; i < kOperations; ++i) {
      stack.push_back(i);
      stack.push_back(0.5);
      bases.push_back(stack.size() - 2);
      stack.push_back(0.0); // the int local
      stack.push_back(1.0);
      const double result = stack.back();
      stack.resize(bases.back());
      bases.pop_back();
      stack.push_back(result);
      sink += stack.back();
      stack.pop_back();
    }
    benchmark::DoNotOptimize(sink);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kOperations);
}
BENCHMARK(BM_BareVectorCallReturn);

} // namespace
