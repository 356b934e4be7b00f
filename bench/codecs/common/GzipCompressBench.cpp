//===- bench/codecs/common/GzipCompressBench.cpp - gzip of encoder output -===//
//
// gzipCompress of 64 MiB of OBJ-like text against the bare baseline: one zlib
// deflate call with the same parameters (level 6, gzip wrapper, 32 KiB
// window, memory level 8) into a buffer of deflateBound bytes. The chunked
// output of gzipCompress should cost at most 5% over the baseline.
//
//===----------------------------------------------------------------------===//
#include "codecs/common/GzipCompress.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Generates one block of text on first use and compresses it in two ways, through gzipCompress()
// and through zlib directly. Both benchmarks fetch the text before their loops, which keeps its
// generation out of the timing, and report throughput in input bytes together with the ratio of
// compressed to original size.
constexpr size_t TEXT_SIZE = 64u << 20;

// Vertex, texture-coordinate, normal and face lines as an OBJ writer emits them.
const std::vector<uint8_t>& objText() {
  static const std::vector<uint8_t> text = [] {
    std::vector<uint8_t> bytes;
    // The last line may run past TEXT_SIZE by less than the 128 bytes of the line buffer, so the
    // extra room avoids a reallocation.
    bytes.reserve(TEXT_SIZE + 128);
    // A fixed seed keeps the input the same from run to run, so timings and ratios stay
    // comparable.
    std::mt19937 random(20261217);
    std::uniform_real_distribution<double> coordinate(-500.0, 500.0);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    char line[128];
    uint32_t vertex = 1;
    while (bytes.size() < TEXT_SIZE) {
      int n = 0;
      switch (vertex % 4) {
      case 0:
        n = std::snprintf(line, sizeof(line), "f %u/%u/%u %u/%u/%u %u/%u/%u\n", vertex, vertex, vertex, vertex + 1,
                          vertex + 1, vertex, vertex + 2, vertex + 2, vertex);
        break;
      case 1: n = std::snprintf(line, sizeof(line), "vt %.6f %.6f\n", unit(random), unit(random)); break;
      case 2: n = std::snprintf(line, sizeof(line), "vn 0 1 0\n"); break;
      default:
        n = std::snprintf(line, sizeof(line), "v %.6f %.6f %.6f\n", coordinate(random), coordinate(random),
                          coordinate(random));
        break;
      }
      bytes.insert(bytes.end(), line, line + n);
      ++vertex;
    }
    // Cuts the last line short to leave exactly 67,108,864 bytes, which also fits the int32_t
    // length passed to gzipCompress().
    bytes.resize(TEXT_SIZE);
    return bytes;
  }();
  return text;
}

void BM_GzipCompress(benchmark::State& state) {
  const std::vector<uint8_t>& input = objText();
  std::vector<uint8_t> out;
  for (auto _ : state) {
    common::gzipCompress(input.data(), static_cast<int32_t>(input.size()), out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.size()));
  state.counters["ratio"] = static_cast<double>(out.size()) / static_cast<double>(input.size());
}

void BM_BareDeflate(benchmark::State& state) {
  const std::vector<uint8_t>& input = objText();
  size_t produced = 0;
  for (auto _ : state) {
    // Zeroed allocator fields make zlib use its default allocation functions.
    z_stream stream{};
    // 31 is 15 for the 32 KiB window plus 16 for the gzip wrapper.
    if (deflateInit2(&stream, 6, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY) != Z_OK)
      throw std::runtime_error("deflateInit2 failed");
    // deflateBound() depends on the stream's parameters, so it has to follow deflateInit2().
    std::vector<uint8_t> out(deflateBound(&stream, static_cast<uLong>(input.size())));
    stream.next_in = const_cast<Bytef*>(input.data());
    stream.avail_in = static_cast<uInt>(input.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    // With that much output space a single Z_FINISH call can complete the stream; another result
    // means the output is incomplete.
    if (deflate(&stream, Z_FINISH) != Z_STREAM_END)
      throw std::runtime_error("deflate did not finish");
    // avail_out now holds the unused space, so the difference is the compressed size.
    produced = out.size() - stream.avail_out;
    deflateEnd(&stream);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.size()));
  state.counters["ratio"] = static_cast<double>(produced) / static_cast<double>(input.size());
}

} // namespace

BENCHMARK(BM_BareDeflate)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_GzipCompress)->Unit(benchmark::kMillisecond)->MinTime(3.0);
