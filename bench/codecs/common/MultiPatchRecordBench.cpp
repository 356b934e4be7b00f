//===- bench/codecs/common/MultiPatchRecordBench.cpp - Reading records ----===//
//
// Reading one MultiPatch part of 1,000,000 triangles (a strip) against GDAL's
// shape-binary reader on the same bytes. We only fill arrays, GDAL builds
// its geometry objects: reading should not take longer than GDAL.
//
//===----------------------------------------------------------------------===//
#include "codecs/common/MultiPatchRecord.h"

#include <ogr_api.h>

#include <benchmark/benchmark.h>

#include <sstream>
#include <string>
#include <vector>

class OGRGeometry;
// Exported by libgdal, declared in a header GDAL does not install.
int OGRCreateFromShapeBin(unsigned char* shape, OGRGeometry** geometry, int bytes);

namespace {

constexpr int TRIANGLES = 1000000;

const std::vector<unsigned char>& stripRecord() {
  static const std::vector<unsigned char> bytes = [] {
    const int points = TRIANGLES + 2;
    common::mpr::MultiPatchRecord record(1, points, 0, 0, 0, 0, 3);
    record.parts = {0};
    record.partDesc = {0};
    for (int i = 0; i < points; ++i) {
      record.points[2 * i] = i / 2;
      record.points[2 * i + 1] = i % 2;
      record.pointsZ[i] = 0.5 * (i % 3);
    }
    record.box[0] = 0;
    record.box[1] = 0;
    record.box[2] = points / 2;
    record.box[3] = 1;
    record.minZ = 0;
    record.maxZ = 1;
    std::vector<unsigned char> out(record.getSize());
    record.write(out.data(), 0);
    return out;
  }();
  return bytes;
}

void BM_ReadRecord(benchmark::State& state) {
  const auto& bytes = stripRecord();
  std::istringstream stream(std::string(bytes.begin(), bytes.end()));
  for (auto _ : state) {
    stream.clear();
    stream.seekg(0);
    const common::mpr::MultiPatchRecord record(stream);
    benchmark::DoNotOptimize(record.pointsZ.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_ReadRecord)->Unit(benchmark::kMillisecond);

// Baseline: GDAL on the same bytes.
void BM_GdalCreateFromShapeBin(benchmark::State& state) {
  std::vector<unsigned char> bytes = stripRecord();
  for (auto _ : state) {
    OGRGeometry* geometry = nullptr;
    if (OGRCreateFromShapeBin(bytes.data(), &geometry, static_cast<int>(bytes.size())) != OGRERR_NONE) {
      state.SkipWithError("GDAL refused the record");
      break;
    }
    OGR_G_DestroyGeometry(reinterpret_cast<OGRGeometryH>(geometry));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_GdalCreateFromShapeBin)->Unit(benchmark::kMillisecond);

} // namespace
