//===- bench/tracking/TrackedMeshAssemblerBench.cpp - Rejoining 100 strips ===//
//
// A 100 x 100 quad grid split into 100 strips by the tracked axis split;
// the assembler rejoins the strips into the split root (construction,
// every piece, build) against the floor of appending the strips
// (util::Mesh::append) and welding them once (mergeVertices at 0.0008).
// The split and the trackers stay outside the timing.
//
//===----------------------------------------------------------------------===//
#include "core/tracking/MeshTracker.h"
#include "core/tracking/TrackedMeshAssembler.h"
#include "support/MeshFixtures.h"
#include "util/Matrix.h"
#include "util/Mesh.h"
#include "util/cutting/MeshSplits.h"
#include "util/cutting/SplitTrackingRecord.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kGrid = 100;
constexpr int kStrips = 100;

struct SplitGrid {
  std::vector<GeometryAssetProxyRef> mSlabs;
  SplitTrackingRecord mRecord;
  std::unique_ptr<util::Mesh> mRoot;
  std::vector<MeshTrackerPtr> mTrackers;
};

const SplitGrid& splitGrid() {
  static const SplitGrid grid = [] {
    SplitGrid out;
    const GeometryAssetProxyRef proxy(new GeometryAssetProxy("grid", new util::Mesh(vrdtest::quadGridMesh(kGrid))));
    std::vector<double> cuts;
    // Off the grid lines, so that every strip cuts a row of quads.
    for (int i = 1; i < kStrips; ++i)
      cuts.push_back((i + 0.5) / kStrips);
    util::splitMeshesAlongAxis(*proxy, util::Vector3<double>(1, 1, 0), 0, cuts, out.mSlabs, &out.mRecord);
    const MeshPartRecord& source = out.mRecord.mSources[0];
    out.mRoot = std::make_unique<util::Mesh>("split root", source.mCoords, source.mRecords, source.mHoles);
    for (size_t s = 0; s < out.mSlabs.size(); ++s) {
      MeshTrackerPtr tracker(new MeshTracker(out.mRecord.mSlabs[s]));
      for (size_t k = 0; k < out.mSlabs[s]->mMeshes.size(); ++k)
        MeshTracker::transformMeshVertices(tracker, k, *out.mSlabs[s]->mMeshes[k], util::Matrix<double>());
      out.mTrackers.push_back(tracker);
    }
    return out;
  }();
  return grid;
}

void BM_AssembleStrips(benchmark::State& state) {
  const SplitGrid& grid = splitGrid();
  for (auto _ : state) {
    TrackedMeshAssembler assembler(*grid.mRoot, 1, true);
    for (size_t s = 0; s < grid.mSlabs.size(); ++s)
      for (size_t k = 0; k < grid.mSlabs[s]->mMeshes.size(); ++k)
        assembler.addPiece(*grid.mSlabs[s]->mMeshes[k], *grid.mTrackers[s]->mMeshInfos[k].mComponentTracker);
    MeshTrackerPtr none;
    const std::unique_ptr<util::Mesh> result = assembler.build(0, none);
    benchmark::DoNotOptimize(result->mFaces.size());
  }
}

void BM_AppendAndWeldStrips(benchmark::State& state) {
  const SplitGrid& grid = splitGrid();
  for (auto _ : state) {
    util::Mesh merged("merged");
    for (const GeometryAssetProxyRef& slab : grid.mSlabs)
      for (const util::Mesh* mesh : slab->mMeshes)
        merged.append(*mesh, true, false);
    benchmark::DoNotOptimize(merged.mergeVertices(0.0008, 0, 0, false, nullptr, false, nullptr));
  }
}

BENCHMARK(BM_AssembleStrips)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppendAndWeldStrips)->Unit(benchmark::kMillisecond);

} // namespace
