//===- bench/codecs/usd/UsdaReadBench.cpp - USDA text of a 10^6-triangle mesh read ===//
//
// One layer written once as text: the mesh of TriangleGrid.h.
//
//   BM_UsdaRead    UsdaReader::read of the text into the model;
//   BM_UsdaFloor   std::from_chars over every number of the same text;
//   BM_ThreeParse  three.js USDLoader parsing the same file in a Node
//                  process that times its own parse (manual time).
//
//===----------------------------------------------------------------------===//
#include "ThreeParseTime.h"
#include "TriangleGrid.h"

#include "codecs/usd/usdio/UsdaReader.h"
#include "codecs/usd/usdio/UsdaWriter.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

const std::string& text() {
  static const std::string t = usdio::UsdaWriter::write(usdbench::triangleGridLayer());
  return t;
}

void BM_UsdaRead(benchmark::State& state) {
  const std::string& t = text();
  for (auto _ : state) {
    usdio::Layer layer = usdio::UsdaReader::read(t, "grid.usda");
    benchmark::DoNotOptimize(layer.rootPrims.size());
  }
  state.counters["MB"] = static_cast<double>(t.size()) / 1e6;
}
BENCHMARK(BM_UsdaRead)->Unit(benchmark::kMillisecond);

bool isNumberStart(char c) {
  return (c >= '0' && c <= '9') || c == '-';
}

void BM_UsdaFloor(benchmark::State& state) {
  const std::string& t = text();
  size_t numbers = 0;
  for (auto _ : state) {
    double sum = 0;
    numbers = 0;
    const char* p = t.data();
    const char* end = p + t.size();
    while (p < end) {
      // A number starts after a separator, never inside a name ("float3").
      if (isNumberStart(*p) && (p == t.data() || p[-1] == ' ' || p[-1] == '(' || p[-1] == '[')) {
        double v;
        const auto r = std::from_chars(p, end, v);
        if (r.ec == std::errc()) {
          sum += v;
          ++numbers;
          p = r.ptr;
          continue;
        }
      }
      ++p;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["numbers"] = static_cast<double>(numbers);
}
BENCHMARK(BM_UsdaFloor)->Unit(benchmark::kMillisecond);

void BM_ThreeParse(benchmark::State& state) {
  usdbench::timeThreeParse(state, "vrd-bench-usda-grid.usda", text());
}
BENCHMARK(BM_ThreeParse)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

} // namespace
