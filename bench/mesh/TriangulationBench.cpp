//===- bench/mesh/TriangulationBench.cpp - Triangulating polygon sets -----===//
//
// util::Triangulator in mesh mode (triangulateMesh) and index mode
// (triangulateToTriangleMesh) against the floor: a bare loop of GLU
// tessellation calls on the same contours, collecting only the vertex
// records it reports. Inputs: a quad grid (10^3 to 10^6 faces, the scaling
// series), 100000 random convex octagons, and one polygon of 10^3 to 10^4
// corners with 10 to 10^4 square holes. Target: within 1.25 times the bare
// loop, near-linear growth (at most 15 times per decade). The peak RSS of
// each benchmark is reported as counters. CGAL's constrained triangulation of
// the same polygons is a program of its own (TriangulationCgalBench.cpp).
//
//===----------------------------------------------------------------------===//
#include "bench/mesh/TriangulationInputs.h"
#include "bench/support/BareGluTessellation.h"
#include "bench/support/PeakResidentSet.h"
#include "util/Triangulator.h"

#include <benchmark/benchmark.h>

#include <map>
#include <tuple>

namespace {

using namespace vrdbench;

enum Input { Grid, Octagons, Holes };

const std::vector<Polygon>& polygonsOf(Input input, int64_t a, int64_t b) {
  static std::map<std::tuple<int, int64_t, int64_t>, std::vector<Polygon>> cache;
  std::vector<Polygon>& polygons = cache[{input, a, b}];
  if (polygons.empty()) {
    if (input == Grid)
      polygons = quadGrid(uint32_t(a));
    else if (input == Octagons)
      polygons = convexOctagons(uint32_t(a));
    else
      polygons = {polygonWithHoles(uint32_t(a), uint32_t(b))};
  }
  return polygons;
}

const util::Mesh& meshFor(Input input, int64_t a, int64_t b) {
  static std::map<std::tuple<int, int64_t, int64_t>, std::unique_ptr<util::Mesh>> cache;
  auto& mesh = cache[{input, a, b}];
  if (!mesh)
    mesh = meshOf(polygonsOf(input, a, b));
  return *mesh;
}

void finish(benchmark::State& state, size_t faces, const PeakResidentSet& rss) {
  state.counters["faces/s"] = benchmark::Counter(double(faces), benchmark::Counter::kIsIterationInvariantRate);
  rss.report(state);
}

template <Input input> void BM_BareGlu(benchmark::State& state) {
  PeakResidentSet rss;
  const std::vector<Polygon>& polygons = polygonsOf(input, state.range(0), state.range(1));
  BareGluTessellator tessellator;
  for (auto _ : state)
    benchmark::DoNotOptimize(tessellator.run(polygons));
  finish(state, polygons.size(), rss);
}

template <Input input> void BM_TriangulateMesh(benchmark::State& state) {
  PeakResidentSet rss;
  const util::Mesh& mesh = meshFor(input, state.range(0), state.range(1));
  util::Triangulator triangulator;
  util::IndexList origins;
  for (auto _ : state)
    benchmark::DoNotOptimize(triangulator.triangulateMesh(mesh, &origins, true));
  finish(state, mesh.mFaces.size(), rss);
}

template <Input input> void BM_TriangulateToTriangleMesh(benchmark::State& state) {
  PeakResidentSet rss;
  const util::Mesh& mesh = meshFor(input, state.range(0), state.range(1));
  util::Triangulator triangulator;
  for (auto _ : state) {
    state.PauseTiming();
    auto positions = std::make_unique<util::TriangleMesh::Points>(mesh.mVertexCoords);
    state.ResumeTiming();
    benchmark::DoNotOptimize(triangulator.triangulateToTriangleMesh(mesh, std::move(positions), 0));
  }
  finish(state, mesh.mFaces.size(), rss);
}

BENCHMARK_TEMPLATE(BM_BareGlu, Grid)->Apply(gridArgs);
BENCHMARK_TEMPLATE(BM_TriangulateMesh, Grid)->Apply(gridArgs);
BENCHMARK_TEMPLATE(BM_TriangulateToTriangleMesh, Grid)->Apply(gridArgs);
BENCHMARK_TEMPLATE(BM_BareGlu, Octagons)->Apply(octagonArgs);
BENCHMARK_TEMPLATE(BM_TriangulateMesh, Octagons)->Apply(octagonArgs);
BENCHMARK_TEMPLATE(BM_TriangulateToTriangleMesh, Octagons)->Apply(octagonArgs);
BENCHMARK_TEMPLATE(BM_BareGlu, Holes)->Apply(holeArgs);
BENCHMARK_TEMPLATE(BM_TriangulateMesh, Holes)->Apply(holeArgs);
BENCHMARK_TEMPLATE(BM_TriangulateToTriangleMesh, Holes)->Apply(holeArgs);

} // namespace
