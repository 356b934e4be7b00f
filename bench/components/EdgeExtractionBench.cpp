//===- bench/components/EdgeExtractionBench.cpp ---------------------------===//
//
// comp(e) with roof classification over a 1000 x 1000 grid of quads (a
// gently rippled sheet, so every class test runs) against the floor: the
// util::MeshEdgeMap that the extraction walks, built alone.
//
//===----------------------------------------------------------------------===//
#include "core/components/ComponentExtraction.h"
#include "util/Mesh.h"
#include "util/MeshEdges.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Compares full edge extraction with building the edge map alone, both on one static mesh that is
// made on first use. The extraction gets its own copy of the mesh in each iteration, made and
// destroyed while the clock is stopped. The floor works directly on the shared mesh, and there
// both building and destroying the map are timed.
constexpr uint32_t kSide = 1000;

const util::Mesh& gridMesh() {
  static const util::Mesh mesh = [] {
    std::vector<util::Vector3<double>> coords;
    coords.reserve((kSide + 1) * (kSide + 1));
    for (uint32_t i = 0; i <= kSide; ++i)
      for (uint32_t j = 0; j <= kSide; ++j)
        coords.emplace_back(double(j), 0.3 * std::sin(0.05 * i) * std::cos(0.07 * j), double(i));
    std::vector<util::MeshFace> faces;
    faces.reserve(size_t(kSide) * kSide);
    for (uint32_t i = 0; i < kSide; ++i)
      for (uint32_t j = 0; j < kSide; ++j) {
        // Rows hold kSide + 1 vertices. The first face is 0, 1001, 1002, 1, an order whose normal
        // points towards +y.
        const uint32_t a = i * (kSide + 1) + j;
        faces.emplace_back(util::IndexList{a, a + kSide + 1, a + kSide + 2, a + 1});
      }
    util::Mesh grid("grid", coords, faces);
    grid.updateFaceNormals();
    return grid;
  }();
  return mesh;
}

void BM_EdgeComponentsClassified(benchmark::State& state) {
  const util::Mesh& mesh = gridMesh();
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<std::unique_ptr<ComponentSource>> sources;
    // The source owns its mesh, so the shared one is copied; pausing keeps that copy out of the
    // result.
    sources.push_back(std::make_unique<ComponentSource>(std::make_unique<util::Mesh>(mesh), 0));
    std::vector<std::unique_ptr<Component>> components;
    state.ResumeTiming();
    extractComponents(COMP_SELECTOR_EDGES, sources, components, true, true);
    benchmark::DoNotOptimize(components.data());
    state.PauseTiming();
    // Components are released before the sources they were extracted from, still with the clock
    // stopped.
    components.clear();
    sources.clear();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_EdgeComponentsClassified)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MeshEdgeMapAlone(benchmark::State& state) {
  const util::Mesh& mesh = gridMesh();
  for (auto _ : state) {
    util::MeshEdgeMap edges(mesh, nullptr, 0, nullptr);
    benchmark::DoNotOptimize(edges.mEdges.data());
  }
}
BENCHMARK(BM_MeshEdgeMapAlone)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
