//===- bench/meshes/MeshBuilderBench.cpp - Building a million quads -------===//
//
// A grid of 1000 x 1000 quads over 1001 x 1001 shared vertices, built
//  - through vrdx::MeshBuilder (addFace per quad, createSharedAndReset),
//  - as a CGAL Surface_mesh (add_vertex, add_face), the peer,
//  - into the same flat arrays with plain std::vectors, the floor.
// Counter "MB": the bytes the result holds (the mesh's getUsedMem, the
// floor's vector capacities); the peer keeps its own halfedge structure.
//
//===----------------------------------------------------------------------===//
#include "CgalSurfaceMeshPeer.h"

#include "core/materials/PlenwickShader.h"
#include "vrdx/MaterialBuilder.h"
#include "vrdx/Mesh.h"
#include "vrdx/MeshBuilder.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

constexpr uint32_t kSide = 1000;

struct Grid {
  std::vector<double> coords;
  std::vector<uint32_t> quads;
};

const Grid& grid() {
  static const Grid g = [] {
    Grid made;
    made.coords.reserve(3 * size_t(kSide + 1) * (kSide + 1));
    for (uint32_t z = 0; z <= kSide; ++z)
      for (uint32_t x = 0; x <= kSide; ++x)
        made.coords.insert(made.coords.end(), {double(x), 0.0, double(z)});
    made.quads.reserve(4 * size_t(kSide) * kSide);
    for (uint32_t z = 0; z < kSide; ++z)
      for (uint32_t x = 0; x < kSide; ++x) {
        const uint32_t v = z * (kSide + 1) + x;
        made.quads.insert(made.quads.end(), {v, v + kSide + 1, v + kSide + 2, v + 1});
      }
    return made;
  }();
  return g;
}

void BM_MeshBuilder(benchmark::State& state) {
  vrd::definePlenwickShader();
  const Grid& g = grid();
  const auto material = vrdx::MaterialBuilder().createSharedAndReset();
  const std::vector<const uint32_t*> noUVs;
  const std::vector<size_t> noUVCounts;
  uint64_t bytes = 0;
  for (auto _ : state) {
    vrdx::MeshBuilder builder;
    builder.addVertexCoords(g.coords);
    builder.addMaterial(material);
    for (size_t i = 0; i < g.quads.size(); i += 4)
      builder.addFace(&g.quads[i], 4, nullptr, 0, 0, nullptr, 0, noUVs, noUVCounts);
    const auto mesh = builder.createSharedAndReset();
    bytes = mesh->getUsedMem();
    benchmark::DoNotOptimize(mesh->getFaceCount());
  }
  state.counters["MB"] = double(bytes) / (1 << 20);
}
BENCHMARK(BM_MeshBuilder)->Unit(benchmark::kMillisecond);

void BM_CgalSurfaceMesh(benchmark::State& state) {
  const Grid& g = grid();
  for (auto _ : state)
    benchmark::DoNotOptimize(vrdbench::cgalSurfaceMeshFromQuads(g.coords, g.quads));
}
BENCHMARK(BM_CgalSurfaceMesh)->Unit(benchmark::kMillisecond);

// The floor: the mesh's vertex, index, count, offset, hole, normal-count,
// material and encircling arrays filled directly.
void BM_FlatVectorsFloor(benchmark::State& state) {
  const Grid& g = grid();
  const size_t faces = g.quads.size() / 4;
  uint64_t bytes = 0;
  for (auto _ : state) {
    std::vector<double> coords(g.coords);
    std::vector<uint32_t> indices, materials, offsets, counts, holeCounts, holeOffsets, normalCounts, normalOffsets;
    std::vector<int32_t> encircling;
    indices.reserve(3 * faces);
    for (auto* a : {&materials, &offsets, &counts, &holeCounts, &holeOffsets, &normalCounts, &normalOffsets})
      a->reserve(faces);
    for (size_t f = 0; f < faces; ++f) {
      offsets.push_back(uint32_t(indices.size()));
      indices.insert(indices.end(), &g.quads[4 * f], &g.quads[4 * f] + 4);
      counts.push_back(4);
      materials.push_back(0);
      holeOffsets.push_back(0);
      holeCounts.push_back(0);
      normalOffsets.push_back(0);
      normalCounts.push_back(0);
    }
    encircling.assign(faces, -1);
    benchmark::DoNotOptimize(indices.data());
    bytes = coords.capacity() * 8 + indices.capacity() * 4 + 7 * faces * 4 + encircling.capacity() * 4;
  }
  state.counters["MB"] = double(bytes) / (1 << 20);
}
BENCHMARK(BM_FlatVectorsFloor)->Unit(benchmark::kMillisecond);

} // namespace
