//===- bench/codecs/dxt/DxtBench.cpp - DDS encoding against nvtt alone ----===//
//
// Our encoding (mipmap chain with kept alpha coverage, every level handed to
// nvtt, colour indices re-chosen) against nvtt 2.0.8 generating its own box
// mipmaps from the full-size image, both DXT3 at production quality into
// memory, on a photo-like 1024 x 1024 BGRA image with a soft cut-out.
//
//===----------------------------------------------------------------------===//
#include "codecs/dxt/DxtCompression.h"

#include <benchmark/benchmark.h>
#include <nvtt/nvtt.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// Encodes one synthetic image to DDS bytes along two routes and reports the time and the output
// size of both. photoLike computes the pixels, image() keeps them in a static so that both routes
// read the same buffer, and Collect gathers what nvtt emits on the second route. That route
// creates its options, compressor and collector inside the loop, so their setup is part of its
// time.
constexpr uint32_t SIDE = 1024;

std::vector<uint8_t> photoLike() {
  std::vector<uint8_t> bgra(static_cast<size_t>(SIDE) * SIDE * 4);
  uint32_t noise = 1;
  for (uint32_t y = 0; y < SIDE; ++y)
    for (uint32_t x = 0; x < SIDE; ++x) {
      uint8_t* p = &bgra[(static_cast<size_t>(y) * SIDE + x) * 4];
      for (int k = 0; k < 3; ++k) {
        noise = noise * 1664525u + 1013904223u;
        const double wave = 110 * std::sin(x / (37.0 + 11 * k) + y / (53.0 - 7 * k)) * std::cos(y / 91.0 + k);
        // The top four bits of noise give 0 to 15, so the sum lies between 128 - 110 - 8 = 10 and
        // 128 + 110 + 7 = 245 and fits a byte without clamping.
        p[k] = static_cast<uint8_t>(std::lround(128 + wave + static_cast<int>(noise >> 28) - 8));
      }
      const double leaf = std::sin(x / 9.0) * std::sin(y / 13.0);
      // Maps leaf from [-1, 1] to [0, 255]; at x = 0 leaf is 0 and 127.5 rounds to 128.
      p[3] = static_cast<uint8_t>(std::lround(127.5 + 127.5 * leaf));
    }
  return bgra;
}

const std::vector<uint8_t>& image() {
  static const std::vector<uint8_t> bytes = photoLike();
  return bytes;
}

class Collect : public nvtt::OutputHandler {
public:
  std::vector<uint8_t> bytes;
  void beginImage(int, int, int, int, int, int) override {}
  // Pieces are appended in the order nvtt hands them over, so the mip levels lie back to back;
  // returning true lets the compressor go on.
  bool writeData(const void* data, int size) override {
    const auto* b = static_cast<const uint8_t*>(data);
    bytes.insert(bytes.end(), b, b + size);
    return true;
  }
};

void BM_DxtEncoderChain(benchmark::State& state) {
  size_t size = 0;
  for (auto _ : state) {
    const std::vector<uint8_t> dds = dxt::compressBgraToDds(image().data(), SIDE, SIDE);
    size = dds.size();
    benchmark::DoNotOptimize(dds.data());
  }
  state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_DxtEncoderChain)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_NvttOwnMipmaps(benchmark::State& state) {
  size_t size = 0;
  for (auto _ : state) {
    nvtt::InputOptions input;
    input.setTextureLayout(nvtt::TextureType_2D, SIDE, SIDE);
    input.setFormat(nvtt::InputFormat_BGRA_8UB);
    input.setMipmapGeneration(true);
    input.setMipmapFilter(nvtt::MipmapFilter_Box);
    input.setMipmapData(image().data(), SIDE, SIDE);
    nvtt::CompressionOptions compression;
    compression.setFormat(nvtt::Format_DXT3);
    compression.setQuality(nvtt::Quality_Production);
    nvtt::Compressor compressor;
    compressor.enableCudaAcceleration(false);
    Collect collect;
    // Reserving the estimate plus 128 bytes keeps the vector from reallocating during compression,
    // as long as the output stays within that size.
    collect.bytes.reserve(static_cast<size_t>(compressor.estimateSize(input, compression)) + 128);
    nvtt::OutputOptions output;
    output.setOutputHandler(&collect);
    if (!compressor.process(input, compression, output))
      state.SkipWithError("nvtt refused the image");
    size = collect.bytes.size();
    benchmark::DoNotOptimize(collect.bytes.data());
  }
  state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_NvttOwnMipmaps)->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace
