//===- bench/codecs/alembic/PolyMeshSampleBench.cpp - One large mesh sample ===//
//
// One OPolyMesh sample of 10^6 quads (a 1000 x 1000 grid: positions, face
// indices and counts, face-varying normals and uvs) written into an
// in-memory std::ostream, against the floor: the same five arrays written
// with one ostream::write each into the same kind of stream. The writer
// also hashes every array for its sample key; the aim is at most 1.5 times
// the floor.
//
//===----------------------------------------------------------------------===//
#include "MemoryBuffer.h"
#include "codecs/alembic/abcio/Schemas.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <ostream>
#include <streambuf>
#include <vector>

namespace {

using abcbench::MemoryBuffer;

struct Grid {
  std::vector<float> positions, normals, uvs;
  std::vector<std::int32_t> indices, counts;

  Grid() {
    constexpr int n = 1000;
    for (int z = 0; z <= n; ++z)
      for (int x = 0; x <= n; ++x)
        positions.insert(positions.end(), {float(x), 0.0f, float(z)});
    for (int z = 0; z < n; ++z)
      for (int x = 0; x < n; ++x) {
        const std::int32_t a = z * (n + 1) + x;
        for (const std::int32_t corner : {a + n + 1, a + n + 2, a + 1, a}) {
          indices.push_back(corner);
          normals.insert(normals.end(), {0.0f, 1.0f, 0.0f});
          const std::int32_t cx = corner % (n + 1);
          const std::int32_t cz = corner / (n + 1);
          uvs.insert(uvs.end(), {float(cx) / n, float(cz) / n});
        }
        counts.push_back(4);
      }
  }
};

const Grid& grid() {
  static const Grid instance;
  return instance;
}

void BM_AbcioPolyMeshSample(benchmark::State& state) {
  const Grid& g = grid();
  MemoryBuffer buffer;
  for (auto _ : state) {
    buffer.rewind();
    std::ostream stream(&buffer);
    abcio::OArchive archive(stream);
    abcio::OPolyMesh mesh(archive.getTop(), "mesh");
    abcio::OPolyMeshSchema::Sample sample;
    sample.positions = g.positions.data();
    sample.positionCount = g.positions.size() / 3;
    sample.faceIndices = g.indices.data();
    sample.faceIndexCount = g.indices.size();
    sample.faceCounts = g.counts.data();
    sample.faceCount = g.counts.size();
    sample.normals = g.normals.data();
    sample.normalCount = g.normals.size() / 3;
    sample.uvs = g.uvs.data();
    sample.uvCount = g.uvs.size() / 2;
    sample.selfBounds = {0, 0, 0, 1000, 0, 1000};
    mesh.getSchema().set(sample);
    archive.close();
  }
}
BENCHMARK(BM_AbcioPolyMeshSample)->Unit(benchmark::kMillisecond);

void BM_FloorArrayWrites(benchmark::State& state) {
  const Grid& g = grid();
  MemoryBuffer buffer;
  for (auto _ : state) {
    buffer.rewind();
    std::ostream stream(&buffer);
    auto put = [&](const auto& values) {
      stream.write(reinterpret_cast<const char*>(values.data()),
                   static_cast<std::streamsize>(values.size() * sizeof(values[0])));
    };
    put(g.positions);
    put(g.indices);
    put(g.counts);
    put(g.normals);
    put(g.uvs);
    benchmark::DoNotOptimize(stream.good());
  }
}
BENCHMARK(BM_FloorArrayWrites)->Unit(benchmark::kMillisecond);

} // namespace
