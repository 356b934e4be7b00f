//===- bench/codecs/lerc/Lerc1WriterBench.cpp - LERC1 writing against GDAL ===//
//
// Our LERC1 writer on a 2048 × 2048 Float32 terrain-like raster at maximum
// error 0.01, beside GDAL's MRF LERC1 writer on the same raster in memory
// ("/vsimem/", one block covering the raster), timed in the same run and
// shown as the counter "gdal_ms"; the sizes as "bytes" and "gdal_bytes".
//
//===----------------------------------------------------------------------===//
#include "codecs/lerc/Lerc1Writer.h"

#include <benchmark/benchmark.h>
#include <cpl_conv.h>
#include <cpl_string.h>
#include <cpl_vsi.h>
#include <gdal.h>
#include <gdal_frmts.h>

#include <chrono>
#include <cmath>
#include <random>
#include <vector>

// Not in GDAL's format header: the MRF driver's own registration function.
extern "C" void GDALRegister_mrf();

namespace {

constexpr int kSize = 2048;
constexpr double kMaxError = 0.01;

const std::vector<float>& terrain() {
  static const std::vector<float> values = [] {
    std::mt19937 rng(42);
    std::normal_distribution<double> noise(0, 0.05);
    std::vector<float> v(static_cast<size_t>(kSize) * kSize);
    for (int i = 0; i < kSize; ++i)
      for (int j = 0; j < kSize; ++j)
        v[static_cast<size_t>(i) * kSize + j] = static_cast<float>(
            800 + 300 * std::sin(i / 200.0) * std::cos(j / 275.0) + 40 * std::sin(i / 19.0 + j / 27.0) + noise(rng));
    return v;
  }();
  return values;
}

/// Seconds per GDAL write of the raster as one MRF LERC1 block, and the
/// block's size (the blob and its 3 spare bytes).
std::pair<double, double> gdalLerc1(int iterations) {
  GDALRegister_MEM();
  GDALRegister_mrf();
  GDALDatasetH mem = GDALCreate(GDALGetDriverByName("MEM"), "", kSize, kSize, 1, GDT_Float32, nullptr);
  if (mem == nullptr || GDALRasterIO(GDALGetRasterBand(mem, 1), GF_Write, 0, 0, kSize, kSize,
                                     const_cast<float*>(terrain().data()), kSize, kSize, GDT_Float32, 0, 0) != CE_None)
    return {0, 0};
  char** options = nullptr;
  options = CSLSetNameValue(options, "COMPRESS", "LERC");
  options = CSLSetNameValue(options, "OPTIONS", "V1=ON LERC_PREC=0.01");
  options = CSLSetNameValue(options, "BLOCKSIZE", "2048");
  double bytes = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < iterations; ++i) {
    GDALDatasetH copy =
        GDALCreateCopy(GDALGetDriverByName("MRF"), "/vsimem/bench.mrf", mem, FALSE, options, nullptr, nullptr);
    if (copy != nullptr)
      GDALClose(copy);
    VSIStatBufL stat;
    if (VSIStatL("/vsimem/bench.lrc", &stat) == 0)
      bytes = static_cast<double>(stat.st_size);
    VSIUnlink("/vsimem/bench.mrf");
    VSIUnlink("/vsimem/bench.lrc");
    VSIUnlink("/vsimem/bench.idx");
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  CSLDestroy(options);
  GDALClose(mem);
  return {seconds / iterations, bytes};
}

void BM_Lerc1WriteFloat32Terrain(benchmark::State& state) {
  LercNS::writer::CntZImage image;
  image.resize(kSize, kSize);
  const std::vector<float>& values = terrain();
  for (size_t k = 0; k < values.size(); ++k)
    image.data()[k] = LercNS::CntZ{1.0f, values[k]};
  std::vector<unsigned char> blob;
  uint32_t n = 0;
  for (auto _ : state) {
    n = image.computeNumBytesNeededToWrite(kMaxError);
    blob.assign(n + 3, 0);
    unsigned char* cursor = blob.data();
    if (n == 0 || !image.write(&cursor, kMaxError, true))
      state.SkipWithError("write failed");
    benchmark::DoNotOptimize(blob.data());
  }
  const auto gdal = gdalLerc1(5);
  state.counters["bytes"] = n;
  state.counters["gdal_bytes"] = gdal.second - 3;
  state.counters["gdal_ms"] = gdal.first * 1000;
}

} // namespace

BENCHMARK(BM_Lerc1WriteFloat32Terrain)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
