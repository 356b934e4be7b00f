//===- bench/boolean/MeshUnifyBench.cpp - Unify of many meshes ------------===//
//
// unifyMeshes on 200 overlapping boxes (a chain on the 0.25 grid, shuffled,
// as the unify tests build it) against CGAL's corefine_and_compute_union on
// the inexact-constructions kernel applied in the same order (its surface
// meshes built inside the timing, one per step, as the unify copies its
// inputs too); and the growth over one mesh of 250 to 2,000 separate boxes,
// which the accumulation appends one by one.
//
//===----------------------------------------------------------------------===//
#include "bench/boolean/CgalBooleanPeer.h"
#include "tests/support/MeshFixtures.h"
#include "util/Mesh.h"
#include "util/boolean/MeshUnify.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

using vrdtest::boxMesh;

std::vector<util::Mesh> chainOfBoxes(int count) {
  std::mt19937 rng(20261228);
  std::uniform_int_distribution<int> step(0, 2);
  std::vector<util::Mesh> meshes;
  for (int i = 0; i < count; ++i) {
    const bool wide = i % 2 == 0;
    const double a = 0.25 * step(rng), b = 0.25 * step(rng);
    meshes.push_back(boxMesh({0.5 * i, wide ? a : 0.75 + a, wide ? 0.75 + b : b},
                             {0.5 * i + 1, wide ? 3 - a : 2.25 - a, wide ? 2.25 - b : 3 - b}));
  }
  std::shuffle(meshes.begin(), meshes.end(), rng);
  return meshes;
}

vrdbench::PeerMesh toPeer(const util::Mesh& mesh) {
  vrdbench::PeerMesh out;
  for (const auto& p : mesh.mVertexCoords)
    out.mPoints.push_back({p.x, p.y, p.z});
  for (const auto& f : mesh.mFaces) {
    out.mTriangles.push_back({f.mVertexIndices[0], f.mVertexIndices[1], f.mVertexIndices[2]});
    out.mTriangles.push_back({f.mVertexIndices[0], f.mVertexIndices[2], f.mVertexIndices[3]});
  }
  return out;
}

void BM_UnifyBoxesOurs(benchmark::State& state) {
  const std::vector<util::Mesh> meshes = chainOfBoxes(200);
  std::vector<const util::Mesh*> list;
  for (const auto& m : meshes)
    list.push_back(&m);
  for (auto _ : state) {
    bool failed = false;
    benchmark::DoNotOptimize(util::unifyMeshes(list, failed));
  }
}

void BM_UnifyBoxesCgal(benchmark::State& state) {
  std::vector<vrdbench::PeerMesh> peers;
  for (const auto& m : chainOfBoxes(200))
    peers.push_back(toPeer(m));
  for (auto _ : state)
    if (vrdbench::cgalIteratedUnion(peers) == 0) {
      state.SkipWithError("CGAL refused");
      return;
    }
}

void BM_UnifySeparateComponents(benchmark::State& state) {
  const int count = int(state.range(0));
  util::Mesh all("components");
  for (int i = 0; i < count; ++i)
    all.append(boxMesh({2.0 * (i % 50), 2.0 * (i / 50), 0}, {2.0 * (i % 50) + 1, 2.0 * (i / 50) + 1, 1}), true, false);
  for (auto _ : state) {
    bool failed = false;
    benchmark::DoNotOptimize(util::unifyMeshes({&all}, failed));
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * count);
}

BENCHMARK(BM_UnifyBoxesOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnifyBoxesCgal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnifySeparateComponents)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace
