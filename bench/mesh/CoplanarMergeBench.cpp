//===- bench/mesh/CoplanarMergeBench.cpp - Joining coplanar faces ---------===//
//
// util::Mesh::mergeCoplanarFaces at 0.1 degrees (materials, uvs and tags
// compared, compaction on, as the geometry clean-up runs it) on n x n unit
// quad grids (one face results) and on 1 x n strips. Each join rebuilds the
// growing face, so the strip is quadratic in n by design. Peer: GEOS's
// GEOSUnaryUnion of the same quads as planar polygons (one polygon per
// region), geometry creation included. The mesh copy each run starts from is
// not timed, nor is reading the quads for GEOS. Target: at most 3 times
// GEOS on the grids.
//
//===----------------------------------------------------------------------===//
#include "util/Mesh.h"

#include "bench/support/GeosQuadUnion.h"
#include "bench/support/PeakResidentSet.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using util::IndexList;
using util::Mesh;
using util::MeshFace;
using V = util::Vector3<double>;

// kind 0: an n x n grid; kind 1: a 1 x n strip.
Mesh quadMesh(int kind, int n) {
  const int columns = n, rows = kind == 0 ? n : 1;
  std::vector<V> coords;
  for (int j = 0; j <= rows; ++j)
    for (int i = 0; i <= columns; ++i)
      coords.emplace_back(i, j, 0);
  std::vector<MeshFace> faces;
  for (int j = 0; j < rows; ++j)
    for (int i = 0; i < columns; ++i) {
      const uint32_t a = uint32_t(j * (columns + 1) + i);
      faces.emplace_back(IndexList{a, a + 1, a + uint32_t(columns) + 2, a + uint32_t(columns) + 1}, V(0, 0, 1));
    }
  return Mesh("quads", coords, faces);
}

void BM_MergeCoplanarFaces(benchmark::State& state) {
  const Mesh input = quadMesh(int(state.range(0)), int(state.range(1)));
  vrdbench::PeakResidentSet rss;
  size_t faces = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Mesh mesh = input;
    state.ResumeTiming();
    mesh.mergeCoplanarFaces(0.1, true, false, nullptr, false, true, nullptr);
    faces = mesh.mFaces.size();
  }
  state.counters["faces"] = double(faces);
  rss.report(state);
}

void BM_GeosUnaryUnion(benchmark::State& state) {
  const Mesh input = quadMesh(int(state.range(0)), int(state.range(1)));
  GEOSContextHandle_t context = GEOS_init_r();
  vrdbench::PeakResidentSet rss;
  int parts = 0;
  const std::vector<vrdbench::PlanarQuad> quads = vrdbench::planarQuadsOf(input, false);
  for (auto _ : state)
    parts = vrdbench::geosUnaryUnionParts(context, quads);
  GEOS_finish_r(context);
  state.counters["faces"] = double(parts);
  rss.report(state);
}

void sizes(benchmark::internal::Benchmark* b) {
  b->ArgNames({"strip", "n"});
  for (int n : {30, 100, 300})
    b->Args({0, n});
  for (int n : {1000, 10000, 100000})
    b->Args({1, n});
  b->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_MergeCoplanarFaces)->Apply(sizes);
BENCHMARK(BM_GeosUnaryUnion)->Apply(sizes);

} // namespace
