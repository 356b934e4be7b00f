//===- bench/codecs/lerc/LercBench.cpp - LERC2 throughput against liblerc -===//
//
// Each benchmark encodes one 4096 × 4096 raster with our writer and reports,
// beside its own bytes per second, liblerc's throughput on the same raster
// (codec version 3, timed inside the oracle program) as the counter
// "liblerc_MiBps". Without the oracle program the counter is 0.
//
//===----------------------------------------------------------------------===//
#include "bench/codecs/lerc/LercOracleTiming.h"
#include "codecs/lerc/Lerc2.h"
#include "codecs/lerc/LercInterface.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Measures encoding and decoding of three generated rasters, which are built once and shared by
// the six benchmarks. encodeBenchmark and decodeBenchmark pick a raster by index, time encodeOurs
// or decodeLercBlob on buffers allocated beforehand, and after the timed loop let
// referenceThroughput hand the same pixels to the oracle as files. A benchmark's template type has
// to match the raster at its index, because the pixels are kept as plain bytes and cast back. Both
// rates count uncompressed pixel bytes, so they compare directly whatever the blob sizes.
constexpr int kSize = 4096;

// Pixels lie here as raw bytes, so one untemplated type serves float, uint8_t and int16_t, and the
// oracle's data file is written straight from them.
struct Raster {
  int type;
  double maxError;
  std::vector<unsigned char> values;
  std::vector<unsigned char> valid; // empty: all valid
};

// The fixed seed repeats the same raster in each run. The cast to T drops the fraction; photo
// stays within 20 to 226 and elevation near 1840 to 4560, so both fit their integer types.
template <typename T>
Raster makeRaster(int type, double maxError, double invalidShare, double (*f)(int, int, std::mt19937&)) {
  std::mt19937 rng(42);
  std::vector<T> v(static_cast<size_t>(kSize) * kSize);
  for (int i = 0; i < kSize; ++i)
    for (int j = 0; j < kSize; ++j)
      v[static_cast<size_t>(i) * kSize + j] = static_cast<T>(f(i, j, rng));
  Raster r{type, maxError, std::vector<unsigned char>(v.size() * sizeof(T)), {}};
  std::memcpy(r.values.data(), v.data(), r.values.size());
  if (invalidShare > 0) {
    // Validity is drawn after all the pixels, so invalidShare has no influence on the values. A
    // share of 0.1 marks about 1.68 million of the 16,777,216 pixels with 0.
    std::uniform_real_distribution<double> unit(0, 1);
    r.valid.resize(v.size());
    for (auto& b : r.valid)
      b = unit(rng) < invalidShare ? 0 : 1;
  }
  return r;
}

double terrain(int i, int j, std::mt19937& rng) {
  std::normal_distribution<double> noise(0, 0.05);
  return 800 + 300 * std::sin(i / 400.0) * std::cos(j / 550.0) + 40 * std::sin(i / 37.0 + j / 53.0) + noise(rng);
}

double photo(int i, int j, std::mt19937& rng) {
  return 120 + 80 * std::sin(i / 60.0) * std::cos(j / 45.0) + 20 * std::sin((i + j) / 9.0) +
         static_cast<double>(rng() % 7);
}

double elevation(int i, int j, std::mt19937& rng) {
  return terrain(i, j, rng) * 4;
}

const Raster& raster(int which) {
  // The first call builds all three, whichever index it asks for; the benchmarks make that call
  // before their timed loops.
  static const Raster rasters[] = {makeRaster<float>(6, 0.01, 0, terrain), makeRaster<uint8_t>(1, 0.5, 0, photo),
                                   makeRaster<int16_t>(2, 0.5, 0.1, elevation)};
  return rasters[which];
}

// T must be the pixel type of r. The mask is rebuilt in each call, so its cost is part of the
// encode time of a raster with invalid pixels. out keeps its size, which serves as the capacity;
// only the returned count says where the blob ends.
template <typename T> size_t encodeOurs(const Raster& r, std::vector<unsigned char>& out) {
  LercNS::BitMask mask;
  if (!r.valid.empty()) {
    mask.setSize(kSize, kSize);
    mask.setAllValid();
    for (size_t k = 0; k < r.valid.size(); ++k)
      if (r.valid[k] == 0)
        mask.setInvalid(static_cast<int64_t>(k));
  }
  size_t written = 0;
  LercNS::encodeBands(reinterpret_cast<const T*>(r.values.data()), kSize, kSize, 1, r.valid.empty() ? nullptr : &mask,
                      r.maxError, out.data(), out.size(), written);
  return written;
}

// liblerc's bytes per second, from the oracle program on the same raster.
double referenceThroughput(const Raster& r, const char* command) {
  const lercbench::OracleRun run;
  if (!run.usable())
    return 0;
  const std::string data = run.write("data", r.values);
  const std::string mask = r.valid.empty() ? "-" : run.write("mask", r.valid);
  const std::string blob = run.path("blob");
  uint64_t bits;
  // The error bound travels as the 16 hex digits of its bit pattern, so no decimal rounding can
  // make the two encoders work to different bounds: 0.5 becomes 3fe0000000000000.
  std::memcpy(&bits, &r.maxError, 8);
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(bits));
  const std::string size = std::to_string(kSize) + " " + std::to_string(kSize);
  std::string input;
  if (std::string(command) == "encode") {
    input = "bench-encode 3 " + std::to_string(r.type) + " " + size + " " + hex + " " + data + " " + mask + " 5\n";
  } else {
    // Decoding needs a blob first, so one input carries two commands: the encode writes the file
    // that bench-decode reads. lastSeconds keeps the last answer, which is the decode's.
    input = "encode 3 " + std::to_string(r.type) + " " + size + " 1 " + (r.valid.empty() ? "0" : "1") + " " + hex +
            " " + data + " " + mask + " " + blob + "\n" + "bench-decode " + std::to_string(r.type) + " " + size + " " +
            blob + " 5\n";
  }
  const double seconds = run.lastSeconds(input);
  // For the float raster, 67,108,864 bytes in 0.1 s give 640 MiB/s.
  return seconds > 0 ? static_cast<double>(r.values.size()) / seconds / 1048576.0 : 0;
}

template <typename T> void encodeBenchmark(benchmark::State& state, int which) {
  const Raster& r = raster(which);
  std::vector<unsigned char> out(r.values.size() * 2 + 4096);
  size_t written = 0;
  for (auto _ : state) {
    written = encodeOurs<T>(r, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(r.values.size()));
  state.counters["blob_bytes"] = static_cast<double>(written);
  state.counters["liblerc_MiBps"] = referenceThroughput(r, "encode");
}

template <typename T> void decodeBenchmark(benchmark::State& state, int which) {
  const Raster& r = raster(which);
  std::vector<unsigned char> blob(r.values.size() * 2 + 4096);
  // encodeOurs needs the full buffer as capacity; the resize then cuts it to the bytes written,
  // since the decoder is given blob.size().
  blob.resize(encodeOurs<T>(r, blob));
  std::vector<unsigned char> out(r.values.size());
  std::vector<unsigned char> valid(static_cast<size_t>(kSize) * kSize);
  for (auto _ : state) {
    LercNS::decodeLercBlob(blob.data(), static_cast<uint32_t>(blob.size()), r.valid.empty() ? nullptr : valid.data(),
                           kSize, kSize, 1, static_cast<uint32_t>(r.type), out.data());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(r.values.size()));
  state.counters["liblerc_MiBps"] = referenceThroughput(r, "decode");
}

void BM_DecodeFloat32Terrain(benchmark::State& state) {
  decodeBenchmark<float>(state, 0);
}
void BM_DecodeUInt8PhotoLossless(benchmark::State& state) {
  decodeBenchmark<uint8_t>(state, 1);
}
void BM_DecodeInt16TenPercentInvalid(benchmark::State& state) {
  decodeBenchmark<int16_t>(state, 2);
}

BENCHMARK(BM_DecodeFloat32Terrain)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK(BM_DecodeUInt8PhotoLossless)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK(BM_DecodeInt16TenPercentInvalid)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();

void BM_EncodeFloat32Terrain(benchmark::State& state) {
  encodeBenchmark<float>(state, 0);
}
void BM_EncodeUInt8PhotoLossless(benchmark::State& state) {
  encodeBenchmark<uint8_t>(state, 1);
}
void BM_EncodeInt16TenPercentInvalid(benchmark::State& state) {
  encodeBenchmark<int16_t>(state, 2);
}

BENCHMARK(BM_EncodeFloat32Terrain)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK(BM_EncodeUInt8PhotoLossless)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK(BM_EncodeInt16TenPercentInvalid)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();

} // namespace
