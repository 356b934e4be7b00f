//===- bench/boolean/MeshBooleanBench.cpp - Union of two icospheres -------===//
//
// MeshBoolean::compute and createResult(0) on two icospheres offset by half
// a radius, vertices on the 10^-6 grid, against CGAL's
// corefine_and_compute_union on Surface_mesh with the inexact- and the
// exact-constructions kernel (operands converted and copied outside the
// timing). Arguments: the icosphere level (3: 1,280 triangles per operand,
// 6: 81,920). Items are triangles of both operands.
//
//===----------------------------------------------------------------------===//
#include "bench/boolean/CgalBooleanPeer.h"
#include "tests/support/MeshFixtures.h"
#include "util/Mesh.h"
#include "util/boolean/MeshBoolean.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <utility>
#include <vector>

namespace {

// The unit icosphere of \p levels subdivisions scaled to radius \p r
// around \p centre, then onto the grid.
util::Mesh icosphere(int levels, double r, const util::Vector3<double>& centre) {
  util::Mesh mesh = vrdtest::icosphereMesh(levels);
  for (auto& p : mesh.mVertexCoords)
    for (int k = 0; k < 3; ++k)
      p[k] = std::round((p[k] * r + centre[k]) * 1e6) / 1e6;
  mesh.updateFaceNormals();
  mesh.invalidateCaches();
  return mesh;
}

vrdbench::PeerMesh toPeer(const util::Mesh& mesh) {
  vrdbench::PeerMesh out;
  for (const auto& p : mesh.mVertexCoords)
    out.mPoints.push_back({p.x, p.y, p.z});
  for (const auto& f : mesh.mFaces)
    out.mTriangles.push_back({f.mVertexIndices[0], f.mVertexIndices[1], f.mVertexIndices[2]});
  return out;
}

// Offset by half a radius along a direction off every axis.
std::pair<util::Mesh, util::Mesh> operands(int level) {
  return {icosphere(level, 1.0, {0, 0, 0}), icosphere(level, 1.0, {0.3, 0.3, 0.2})};
}

void BM_UnionOurs(benchmark::State& state) {
  const auto [a, b] = operands(int(state.range(0)));
  for (auto _ : state) {
    util::MeshBoolean engine(a, b);
    if (!engine.compute(false)) {
      state.SkipWithError("compute failed");
      return;
    }
    benchmark::DoNotOptimize(engine.createResult(0, nullptr));
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(a.mFaces.size() + b.mFaces.size()));
}

void runCgal(benchmark::State& state, bool exact) {
  const auto [a, b] = operands(int(state.range(0)));
  vrdbench::CgalUnionPeer peer(toPeer(a), toPeer(b), exact);
  for (auto _ : state) {
    state.PauseTiming();
    peer.reload();
    state.ResumeTiming();
    if (peer.unite() == 0) {
      state.SkipWithError("CGAL refused");
      return;
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(a.mFaces.size() + b.mFaces.size()));
}

void BM_UnionCgalInexact(benchmark::State& state) {
  runCgal(state, false);
}

void BM_UnionCgalExact(benchmark::State& state) {
  runCgal(state, true);
}

BENCHMARK(BM_UnionOurs)->DenseRange(3, 6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnionCgalInexact)->DenseRange(3, 6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnionCgalExact)->Arg(3)->Arg(6)->Unit(benchmark::kMillisecond);

} // namespace
