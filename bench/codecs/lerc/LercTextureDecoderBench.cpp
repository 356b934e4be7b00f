//===- bench/codecs/lerc/LercTextureDecoderBench.cpp - LERC2 textures against liblerc ===//
//
// The LERC texture decoder on a 4096 × 4096 LERC2 blob (from the stream to
// the finished FLOAT32 texture: invalid pixels NaN, rows reversed) against
// liblerc's decode plus the same conversion, timed inside the oracle program
// on the same blob ("liblerc_ms", 0 without the oracle).
//
//===----------------------------------------------------------------------===//
#include "bench/codecs/lerc/LercOracleTiming.h"
#include "codecs/lerc/Lerc2.h"
#include "codecs/lerc/LercDecoder.h"
#include "codecs/lerc/LercInterface.h"

#include "vrdx/Content.h"
#include "vrdx/Texture.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kSize = 4096;

struct Blob {
  int type;
  std::vector<unsigned char> bytes;
};

// A terrain-like Float32 raster with a tenth of its pixels invalid, and an
// 8-bit photo-like one, both as LERC2 version 3 blobs of our encoder.
template <typename T> Blob makeBlob(int type, double maxError, double invalidShare, bool terrain) {
  std::mt19937 rng(7);
  std::normal_distribution<double> noise(0, 0.05);
  std::uniform_real_distribution<double> unit(0, 1);
  std::vector<T> values(static_cast<size_t>(kSize) * kSize);
  LercNS::BitMask mask;
  mask.setSize(kSize, kSize);
  mask.setAllValid();
  for (int i = 0; i < kSize; ++i)
    for (int j = 0; j < kSize; ++j) {
      const size_t k = static_cast<size_t>(i) * kSize + j;
      const double v = terrain ? 800 + 300 * std::sin(i / 400.0) * std::cos(j / 550.0) +
                                     40 * std::sin(i / 37.0 + j / 53.0) + noise(rng)
                               : 120 + 80 * std::sin(i / 60.0) * std::cos(j / 45.0) + static_cast<double>(rng() % 7);
      values[k] = static_cast<T>(v);
      if (unit(rng) < invalidShare)
        mask.setInvalid(static_cast<int64_t>(k));
    }
  Blob blob{type, std::vector<unsigned char>(values.size() * sizeof(T) * 2 + 4096)};
  size_t written = 0;
  LercNS::encodeBands(values.data(), kSize, kSize, 1, invalidShare > 0 ? &mask : nullptr, maxError, blob.bytes.data(),
                      blob.bytes.size(), written);
  blob.bytes.resize(written);
  return blob;
}

const Blob& blob(int which) {
  static const Blob blobs[] = {makeBlob<float>(6, 0.01, 0.1, true), makeBlob<uint8_t>(1, 0.5, 0, false)};
  return blobs[which];
}

double liblercMilliseconds(const Blob& b) {
  const lercbench::OracleRun run;
  if (!run.usable())
    return 0;
  const std::string path = run.write("blob", b.bytes);
  const std::string size = std::to_string(kSize) + " " + std::to_string(kSize);
  return run.lastSeconds("bench-texture-decode " + std::to_string(b.type) + " " + size + " " + path + " 5\n") * 1000;
}

void decodeTexture(benchmark::State& state, int which) {
  const Blob& b = blob(which);
  const std::string bytes(b.bytes.begin(), b.bytes.end());
  lerc::LercDecoder decoder;
  for (auto _ : state) {
    std::istringstream stream(bytes);
    std::vector<std::shared_ptr<vrdx::Content>> results;
    std::wstring warnings;
    decoder.decode(results, stream, nullptr, L"memory://bench.lerc2", nullptr, warnings);
    benchmark::DoNotOptimize(results.data());
  }
  state.counters["blob_bytes"] = static_cast<double>(b.bytes.size());
  state.counters["liblerc_ms"] = liblercMilliseconds(b);
}

void BM_TextureDecodeFloat32TenPercentInvalid(benchmark::State& state) {
  decodeTexture(state, 0);
}
void BM_TextureDecodeUInt8Photo(benchmark::State& state) {
  decodeTexture(state, 1);
}

// The bare decode of the same blob: what the texture decoder adds is the
// difference.
void BM_BareDecodeFloat32TenPercentInvalid(benchmark::State& state) {
  const Blob& b = blob(0);
  std::vector<uint8_t> valid(static_cast<size_t>(kSize) * kSize);
  std::vector<float> values(valid.size());
  for (auto _ : state) {
    LercNS::decodeLercBlob(b.bytes.data(), static_cast<uint32_t>(b.bytes.size()), valid.data(), kSize, kSize, 1, 6,
                           values.data());
    benchmark::DoNotOptimize(values.data());
  }
}

BENCHMARK(BM_BareDecodeFloat32TenPercentInvalid)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK(BM_TextureDecodeFloat32TenPercentInvalid)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK(BM_TextureDecodeUInt8Photo)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();

} // namespace
