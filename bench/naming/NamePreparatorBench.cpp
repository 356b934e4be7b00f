//===- bench/naming/NamePreparatorBench.cpp - Legal, unique file names ----===//
//
// Baseline: a bare std::unordered_map<std::wstring, uint32_t>::try_emplace of
// the same names, the least any namespace must do per name. Repeats of one
// name show whether a request costs the same however often the name came
// before.
//
//===----------------------------------------------------------------------===//
#include "vrdx/DefaultNamePreparator.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// A million file names of 20 characters on average (a base of 8 to 24
// letters, digits and blanks, some with illegal characters, and an extension
// of four), one in ten a repeat of an earlier one.
const std::vector<std::wstring>& fileNames() {
  static const std::vector<std::wstring> names = [] {
    const std::wstring alphabet = L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 _-:?";
    const wchar_t* const extensions[] = {L".png", L".jpg", L".obj", L".tif"};
    std::mt19937 random(1000000);
    std::vector<std::wstring> n;
    n.reserve(1000000);
    while (n.size() < 1000000) {
      if (!n.empty() && random() % 10 == 0) {
        n.push_back(n[random() % n.size()]);
        continue;
      }
      std::wstring name;
      for (unsigned length = 8 + random() % 17; length > 0; --length)
        name += alphabet[random() % alphabet.size()];
      name += extensions[random() % 4];
      n.push_back(std::move(name));
    }
    return n;
  }();
  return names;
}

void BM_LegalizedAndUniquifiedFileNames(benchmark::State& state) {
  const auto& names = fileNames();
  const vrdx::DefaultNamePreparator preparator;
  for (auto _ : state) {
    const auto space = preparator.newNamespace();
    for (const std::wstring& name : names) {
      std::wstring result = preparator.legalizedAndUniquified(name, 5, space);
      benchmark::DoNotOptimize(result);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(names.size()));
}
BENCHMARK(BM_LegalizedAndUniquifiedFileNames)->Unit(benchmark::kMillisecond);

void BM_UnorderedMapTryEmplace(benchmark::State& state) {
  const auto& names = fileNames();
  for (auto _ : state) {
    std::unordered_map<std::wstring, uint32_t> map;
    for (const std::wstring& name : names) {
      auto found = map.try_emplace(name, 1u);
      benchmark::DoNotOptimize(found);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(names.size()));
}
BENCHMARK(BM_UnorderedMapTryEmplace)->Unit(benchmark::kMillisecond);

// One mesh name requested n times in a fresh namespace: wall, wall_1, ...
void BM_RepeatedName(benchmark::State& state) {
  const vrdx::DefaultNamePreparator preparator;
  const std::wstring wall = L"wall";
  for (auto _ : state) {
    auto space = preparator.newNamespace();
    for (int64_t i = 0; i < state.range(0); ++i) {
      std::wstring result = preparator.legalizedAndUniquified(wall, 1, space);
      benchmark::DoNotOptimize(result);
    }
    // Freeing the names is not a request.
    state.PauseTiming();
    space.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RepeatedName)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
