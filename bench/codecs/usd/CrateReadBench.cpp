//===- bench/codecs/usd/CrateReadBench.cpp - A crate of a 10^6-triangle mesh read ===//
//
// The mesh of TriangleGrid.h written once by the crate writer (which
// stores arrays uncompressed; the structural sections are LZ4 blocks).
//
//   BM_CrateRead   CrateReader::read of the bytes into the model;
//   BM_CrateFloor  LZ4 decompression of every block of the structural
//                  sections, plus one copy of the value bytes;
//   BM_ThreeCrate  three.js USDLoader parsing the same file in a Node
//                  process that times its own parse (manual time).
//
//===----------------------------------------------------------------------===//
#include "ThreeParseTime.h"
#include "TriangleGrid.h"

#include "codecs/usd/usdio/CrateCoding.h"
#include "codecs/usd/usdio/CrateReader.h"
#include "codecs/usd/usdio/CrateWriter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

const std::string& crate() {
  static const std::string bytes = [] {
    const std::vector<uint8_t> written = usdio::CrateWriter::write(usdbench::triangleGridLayer());
    return std::string(written.begin(), written.end());
  }();
  return bytes;
}

uint64_t u64(const std::string& bytes, uint64_t at) {
  uint64_t v;
  std::memcpy(&v, bytes.data() + at, 8);
  return v;
}

// The sections of the table of contents: name → (start, size).
std::map<std::string, std::pair<uint64_t, uint64_t>> sections(const std::string& bytes) {
  std::map<std::string, std::pair<uint64_t, uint64_t>> out;
  const uint64_t toc = u64(bytes, 16);
  for (uint64_t i = 0, n = u64(bytes, toc); i < n; ++i) {
    const uint64_t at = toc + 8 + 32 * i;
    out[std::string(bytes.data() + at)] = {u64(bytes, at + 16), u64(bytes, at + 24)};
  }
  return out;
}

void BM_CrateRead(benchmark::State& state) {
  const std::string& bytes = crate();
  for (auto _ : state) {
    usdio::Layer layer = usdio::CrateReader::read(bytes, "grid.usdc");
    benchmark::DoNotOptimize(layer.rootPrims.size());
  }
  state.counters["MB"] = static_cast<double>(bytes.size()) / 1e6;
}
BENCHMARK(BM_CrateRead)->Unit(benchmark::kMillisecond);

void BM_CrateFloor(benchmark::State& state) {
  const std::string& bytes = crate();
  const auto table = sections(bytes);
  // Each section: its header words, then (size, block) pairs.
  const std::pair<const char*, std::pair<uint64_t, int>> layouts[] = {
      {"FIELDS", {8, 2}}, {"FIELDSETS", {8, 1}}, {"PATHS", {16, 3}}, {"SPECS", {8, 3}}};
  uint64_t valuesEnd = bytes.size();
  for (const auto& [name, range] : table)
    valuesEnd = std::min(valuesEnd, range.first);
  std::vector<uint8_t> room(size_t(64) << 20);
  std::vector<char> values(valuesEnd - 88);
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  for (auto _ : state) {
    size_t produced = 0;
    const auto& tokens = table.at("TOKENS");
    produced +=
        usdio::decompressChunks(data + tokens.first + 24, u64(bytes, tokens.first + 16), room.data(), room.size());
    for (const auto& [name, layout] : layouts) {
      uint64_t at = table.at(name).first + layout.first;
      for (int b = 0; b < layout.second; ++b) {
        const uint64_t size = u64(bytes, at);
        produced += usdio::decompressChunks(data + at + 8, size, room.data(), room.size());
        at += 8 + size;
      }
    }
    std::memcpy(values.data(), bytes.data() + 88, values.size());
    benchmark::DoNotOptimize(produced);
    benchmark::DoNotOptimize(values.data());
  }
}
BENCHMARK(BM_CrateFloor)->Unit(benchmark::kMillisecond);

void BM_ThreeCrate(benchmark::State& state) {
  usdbench::timeThreeParse(state, "vrd-bench-crate-grid.usdc", crate());
}
BENCHMARK(BM_ThreeCrate)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

} // namespace
