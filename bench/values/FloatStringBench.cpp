//===- bench/values/FloatStringBench.cpp - Rule float text speed ----------===//
#include "util/format/FloatString.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// One million values as rules meet them: small integers, decimals, large and
// tiny magnitudes, and random bit patterns.
const std::vector<double>& mixedValues() {
  static const std::vector<double> values = [] {
    // The fixed seed makes the generator yield the same sequence on each run, and both benchmarks
    // read this one vector, so their times compare work on identical input.
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> exponent(-6.0, 17.0);
    std::uniform_int_distribution<int> small(-1000, 1000);
    std::vector<double> v;
    v.reserve(1000000);
    while (v.size() < 1000000) {
      // Each pass pushes exactly one value, so the size doubles as the counter that rotates the
      // four kinds.
      switch (v.size() % 4) {
      case 0: v.push_back(small(rng)); break;
      // A draw of 3 gives 3 / 8.0 + 0.1 = 0.475.
      case 1: v.push_back(small(rng) / 8.0 + 0.1); break;
      case 2: v.push_back(std::pow(10.0, exponent(rng))); break;
      default: {
        std::uint64_t bits = rng();
        double x;
        std::memcpy(&x, &bits, sizeof x);
        // Infinities and NaNs, about one bit pattern in 2048, become 1.0, which keeps the one push
        // per pass.
        v.push_back(std::isfinite(x) ? x : 1.0);
      }
      }
    }
    return v;
  }();
  return values;
}

void BM_AppendFloatString(benchmark::State& state) {
  const auto& values = mixedValues();
  std::wstring text;
  for (auto _ : state) {
    for (double x : values) {
      text.clear();
      util::appendFloatString(text, x);
      benchmark::DoNotOptimize(text.data());
    }
  }
  // Counts values, not passes, so the reported rate is values per second.
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}
BENCHMARK(BM_AppendFloatString)->Unit(benchmark::kMillisecond);

// The reference: printf's "%.15g" widened into a wide string.
void BM_SnprintfWidened(benchmark::State& state) {
  const auto& values = mixedValues();
  std::wstring text;
  char buf[64];
  for (auto _ : state) {
    for (double x : values) {
      text.clear();
      const int n = std::snprintf(buf, sizeof buf, "%.15g", x);
      // The range append widens char by char, which is enough for printf's plain ASCII digits. The
      // longest text, such as "-1.23456789012345e-308", has 22 characters, so buf never truncates
      // it.
      text.append(buf, buf + n);
      benchmark::DoNotOptimize(text.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}
BENCHMARK(BM_SnprintfWidened)->Unit(benchmark::kMillisecond);

} // namespace
