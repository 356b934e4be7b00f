//===- bench/codecs/common/OutputStreamsBench.cpp - Text through the stream -===//
//
// 64 MiB of OBJ-like wide text (16 Mi characters), written line by line with
// operator<< through the stream over the host's callbacks into callbacks that
// drop what they get, against the bare baseline: the same lines into a
// std::wostringstream (its std::wstringbuf), which keeps all of it in memory.
// The stream over the callbacks should cost at most 1.2 times the baseline.
//
//===----------------------------------------------------------------------===//
#include "codecs/common/OutputStreams.h"
#include "support/NullCallbacks.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr size_t TEXT_CHARS = 16u << 20;

const std::vector<std::wstring>& objLines() {
  static const std::vector<std::wstring> lines = [] {
    std::vector<std::wstring> result;
    std::mt19937 random(20261217);
    std::uniform_real_distribution<double> coordinate(-500.0, 500.0);
    wchar_t line[128];
    size_t total = 0;
    for (uint32_t vertex = 1; total < TEXT_CHARS; ++vertex) {
      int n = 0;
      if (vertex % 4 == 0)
        n = std::swprintf(line, 128, L"f %u/%u/%u %u/%u/%u %u/%u/%u\n", vertex, vertex, vertex, vertex + 1, vertex + 1,
                          vertex, vertex + 2, vertex + 2, vertex);
      else
        n = std::swprintf(line, 128, L"v %.6f %.6f %.6f\n", coordinate(random), coordinate(random), coordinate(random));
      result.emplace_back(line, static_cast<size_t>(n));
      total += static_cast<size_t>(n);
    }
    return result;
  }();
  return lines;
}

size_t textBytes() {
  size_t total = 0;
  for (const auto& line : objLines())
    total += line.size() * sizeof(wchar_t);
  return total;
}

// Callbacks that take every write and keep nothing.
class DroppingCallbacks : public vrdtest::NullSimpleOutputCallbacks {
public:
  size_t writes = 0;
  bool canSeek() override { return true; }
  uint64_t open(const wchar_t*, vrd::ContentType, const wchar_t*, StringEncoding, OpenMode, vrd::Status*) override {
    return 1;
  }
  using NullSimpleOutputCallbacks::write;
  vrd::Status write(uint64_t, const wchar_t* text) override {
    benchmark::DoNotOptimize(text);
    ++writes;
    return vrd::STATUS_OK;
  }
};

void BM_CallbackStream(benchmark::State& state) {
  const auto& lines = objLines();
  for (auto _ : state) {
    DroppingCallbacks callbacks;
    {
      common::SimpleOutputCallbackOStream<wchar_t, 1> os(&callbacks, 1);
      for (const auto& line : lines)
        os << line;
    }
    benchmark::DoNotOptimize(callbacks.writes);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * textBytes()));
}
BENCHMARK(BM_CallbackStream)->Unit(benchmark::kMillisecond);

void BM_WStringBufBaseline(benchmark::State& state) {
  const auto& lines = objLines();
  for (auto _ : state) {
    std::wostringstream os;
    os.imbue(std::locale::classic());
    for (const auto& line : lines)
      os << line;
    benchmark::DoNotOptimize(os.tellp());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * textBytes()));
}
BENCHMARK(BM_WStringBufBaseline)->Unit(benchmark::kMillisecond);

} // namespace
