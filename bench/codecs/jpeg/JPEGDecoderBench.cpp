//===- bench/codecs/jpeg/JPEGDecoderBench.cpp - JPEG decoding -------------===//
//
// A 2048 × 2048 RGB image at quality 90 with 4:2:0 subsampling, decoded by
// the texture decoder (stream in, RGB8 texture out, rows reversed) and, as
// the baseline, by tjDecompress2 into an RGB buffer bottom-up. Goal: the
// decoder within 1.1× of the baseline plus one MD5 pass (the core digests
// every texture's pixels when it makes the texture); the libjpeg part alone
// within 1.1× of the bare baseline.
//
//===----------------------------------------------------------------------===//
#include "codecs/jpeg/JPEGDecompression.h"
#include "codecs/jpeg/JPGDecoder.h"

#include "util/MD5.h"
#include "vrdx/Texture.h"

#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kSide = 2048;

// A photo-like image: smooth gradients with some texture, compressed once.
const std::string& image() {
  static const std::string jpeg = [] {
    std::vector<unsigned char> rgb(static_cast<size_t>(kSide) * kSide * 3);
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        unsigned char* p = &rgb[(static_cast<size_t>(y) * kSide + x) * 3];
        p[0] = static_cast<unsigned char>(128 + 100 * std::sin(x * 0.01) * std::cos(y * 0.013));
        p[1] = static_cast<unsigned char>((x ^ y) & 0x3F) + static_cast<unsigned char>(y / 16);
        p[2] = static_cast<unsigned char>(255 * x / kSide);
      }
    tjhandle handle = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    if (tjCompress2(handle, rgb.data(), kSide, 0, kSide, TJPF_RGB, &out, &size, TJSAMP_420, 90, 0) != 0)
      throw std::runtime_error(tjGetErrorStr2(handle));
    std::string bytes(reinterpret_cast<const char*>(out), size);
    tjFree(out);
    tjDestroy(handle);
    return bytes;
  }();
  return jpeg;
}

void BM_TurboJPEGDecompress(benchmark::State& state) {
  const std::string& jpeg = image();
  tjhandle handle = tjInitDecompress();
  for (auto _ : state) {
    std::unique_ptr<unsigned char[]> pixels(new unsigned char[static_cast<size_t>(kSide) * kSide * 3]);
    if (tjDecompress2(handle, reinterpret_cast<const unsigned char*>(jpeg.data()),
                      static_cast<unsigned long>(jpeg.size()), pixels.get(), kSide, 0, kSide, TJPF_RGB,
                      TJFLAG_BOTTOMUP) != 0)
      state.SkipWithError(tjGetErrorStr2(handle));
    benchmark::DoNotOptimize(pixels.get());
  }
  tjDestroy(handle);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSide * kSide * 3);
}
BENCHMARK(BM_TurboJPEGDecompress)->Unit(benchmark::kMillisecond);

// The baseline plus one MD5 pass over the pixels: every texture the core
// makes carries the digest of its pixels.
void BM_TurboJPEGDecompressAndMD5(benchmark::State& state) {
  const std::string& jpeg = image();
  tjhandle handle = tjInitDecompress();
  const uint32_t size = static_cast<uint32_t>(kSide) * kSide * 3;
  for (auto _ : state) {
    std::unique_ptr<unsigned char[]> pixels(new unsigned char[size]);
    if (tjDecompress2(handle, reinterpret_cast<const unsigned char*>(jpeg.data()),
                      static_cast<unsigned long>(jpeg.size()), pixels.get(), kSide, 0, kSide, TJPF_RGB,
                      TJFLAG_BOTTOMUP) != 0)
      state.SkipWithError(tjGetErrorStr2(handle));
    uint8_t digest[16];
    util::computeMD5(pixels.get(), size, digest);
    benchmark::DoNotOptimize(digest);
  }
  tjDestroy(handle);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
}
BENCHMARK(BM_TurboJPEGDecompressAndMD5)->Unit(benchmark::kMillisecond);

void BM_JPGDecoder(benchmark::State& state) {
  const std::string& jpeg = image();
  for (auto _ : state) {
    std::istringstream stream(jpeg);
    std::vector<std::shared_ptr<vrdx::Content>> results;
    std::wstring warnings;
    // No dot in the key: no world-file probes.
    jpeg::JPGDecoder().decode(results, stream, nullptr, L"file:/bench/image", nullptr, warnings);
    benchmark::DoNotOptimize(results.front().get());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSide * kSide * 3);
}
BENCHMARK(BM_JPGDecoder)->Unit(benchmark::kMillisecond);

// The libjpeg part alone: bytes to the texture's pixel rows.
void BM_JPEGPixels(benchmark::State& state) {
  const std::string& jpeg = image();
  for (auto _ : state) {
    jpeg::DecodedJPEG decoded =
        jpeg::decodeJPEGPixels(reinterpret_cast<const uint8_t*>(jpeg.data()), jpeg.size(), true, false);
    benchmark::DoNotOptimize(decoded.pixels.get());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSide * kSide * 3);
}
BENCHMARK(BM_JPEGPixels)->Unit(benchmark::kMillisecond);

} // namespace
