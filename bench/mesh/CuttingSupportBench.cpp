//===- bench/mesh/CuttingSupportBench.cpp - T-junction repair and nesting -===//
//
// splitFaces on a grid of 200000 quads (per-corner normals and uvs) with
// 100000 recorded splits, one on each of 100000 interior edges, as the mesh
// cutter's per-cut path runs it. Floor: building util::MeshEdgeMap of the
// same faces (no library does this job); target at most 2 times the floor.
// The face copy each iteration starts from is not timed.
//
// assignNestedHoles on 10^2 to 10^4 cycles, separate (a grid of squares of
// alternating orientation, so the nesting is not skipped) and nested (stacks
// of four alternating squares), with the all-pairs containment as the
// baseline the candidate grid replaces. Target: at most 15 times per decade for
// separate cycles.
//
//===----------------------------------------------------------------------===//
#include "util/Mesh.h"
#include "util/MeshEdges.h"
#include "util/mesh/EdgeSplitTracker.h"
#include "util/meshrepair/FaceNesting.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

namespace {

const bool kHeapKeepsBlocks = [] {
  mallopt(M_MMAP_THRESHOLD, 1 << 30);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  return true;
}();

constexpr uint32_t kColumns = 500;
constexpr uint32_t kRows = 400; // 200000 quads
constexpr uint32_t kSplits = 100000;

struct SplitGrid {
  util::Mesh mesh{"grid"};
  EdgeSplitTracker tracker;
  EdgeFamilyGraph graph;
  EdgeFamilyLists lists;

  SplitGrid() {
    for (uint32_t r = 0; r <= kRows; ++r)
      for (uint32_t c = 0; c <= kColumns; ++c)
        mesh.mVertexCoords.emplace_back(double(c), double(r), 0.0);
    mesh.mVertexNormals.emplace_back(0, 0, 1);
    mesh.mUVSets[0] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (uint32_t r = 0; r < kRows; ++r)
      for (uint32_t c = 0; c < kColumns; ++c) {
        const uint32_t a = r * (kColumns + 1) + c;
        util::MeshFace face(util::IndexList{a, a + 1, a + kColumns + 2, a + kColumns + 1});
        face.mNormalIndices = {0, 0, 0, 0};
        const uint32_t uvs[] = {0, 1, 2, 3};
        face.mIndexLayers.setLayer(0, uvs, 4);
        mesh.mFaces.push_back(face);
      }
    // The horizontal edges of the interior rows, each split in its middle.
    for (uint32_t r = 1, n = 0; r < kRows && n < kSplits; ++r)
      for (uint32_t c = 0; c < kColumns && n < kSplits; ++c, ++n) {
        const uint32_t a = r * (kColumns + 1) + c;
        const uint32_t v = static_cast<uint32_t>(mesh.mVertexCoords.size());
        mesh.mVertexCoords.emplace_back(c + 0.5, double(r), 0.0);
        tracker.addSplit(a, a + 1, v, 0.5);
      }
    graph = tracker.buildEdgeFamilies();
    for (const uint32_t root : graph.mRoots)
      tracker.collectFamilySplits(root, lists[root]);
  }
};

const SplitGrid& splitGrid() {
  static const SplitGrid grid;
  return grid;
}

void BM_SplitFaces(benchmark::State& state) {
  const SplitGrid& grid = splitGrid();
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<util::MeshFace> faces = grid.mesh.mFaces;
    std::vector<util::Vector3<double>> normals = grid.mesh.mVertexNormals;
    UVSetList uvSets = grid.mesh.mUVSets;
    state.ResumeTiming();
    grid.tracker.splitFaces(grid.graph, grid.lists, faces, normals, uvSets);
    benchmark::DoNotOptimize(faces.data());
  }
}
BENCHMARK(BM_SplitFaces)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MeshEdgeMapFloor(benchmark::State& state) {
  const SplitGrid& grid = splitGrid();
  for (auto _ : state) {
    util::MeshEdgeMap edges(grid.mesh, nullptr, 0, nullptr);
    benchmark::DoNotOptimize(edges.mEdges.data());
  }
}
BENCHMARK(BM_MeshEdgeMapFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

/// n cycles as faces of a mesh: separate squares of alternating orientation,
/// or stacks of four nested squares, alternating.
util::Mesh cycleFaces(uint32_t n, bool nested) {
  util::Mesh mesh("cycles");
  const uint32_t perRow = 100;
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t stack = nested ? i / 4 : i, level = nested ? i % 4 : 0;
    const double cx = 10.0 * (stack % perRow), cy = 10.0 * (stack / perRow), h = 4.0 - level;
    const bool clockwise = (nested ? level : i) % 2 == 1;
    const uint32_t base = static_cast<uint32_t>(mesh.mVertexCoords.size());
    mesh.mVertexCoords.emplace_back(cx - h, cy - h, 0.0);
    mesh.mVertexCoords.emplace_back(cx + h, cy - h, 0.0);
    mesh.mVertexCoords.emplace_back(cx + h, cy + h, 0.0);
    mesh.mVertexCoords.emplace_back(cx - h, cy + h, 0.0);
    util::MeshFace face(clockwise ? util::IndexList{base + 3, base + 2, base + 1, base}
                                  : util::IndexList{base, base + 1, base + 2, base + 3});
    mesh.mFaces.push_back(face);
  }
  mesh.updateFaceNormals();
  return mesh;
}

void runNesting(benchmark::State& state, bool nested) {
  const util::Mesh mesh = cycleFaces(static_cast<uint32_t>(state.range(0)), nested);
  for (auto _ : state) {
    util::IndexList holes;
    mesh.assignNestedHoles(0, mesh.mVertexCoords, holes);
    benchmark::DoNotOptimize(holes.data());
  }
  state.counters["cycles"] = static_cast<double>(state.range(0));
}

void BM_AssignNestedHolesSeparate(benchmark::State& state) {
  runNesting(state, false);
}
void BM_AssignNestedHolesNested(benchmark::State& state) {
  runNesting(state, true);
}
BENCHMARK(BM_AssignNestedHolesSeparate)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AssignNestedHolesNested)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_AllPairsContainmentSeparate(benchmark::State& state) {
  const util::Mesh mesh = cycleFaces(static_cast<uint32_t>(state.range(0)), false);
  for (auto _ : state) {
    util::FaceContainment containment;
    util::buildFaceContainmentAllPairs(mesh.mVertexCoords, mesh.mFaces, 0, containment);
    benchmark::DoNotOptimize(containment.size());
  }
}
BENCHMARK(BM_AllPairsContainmentSeparate)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace
