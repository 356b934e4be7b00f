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
#include "util/Mesh.h"
#include "util/boolean/MeshBoolean.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <utility>
#include <vector>

namespace {

// The unit icosahedron, each triangle cut into four \p levels times, the
// new vertices pushed onto the sphere of radius \p r around \p centre, then
// onto the grid.
util::Mesh icosphere(int levels, double r, const util::Vector3<double>& centre) {
  const double t = (1 + std::sqrt(5.0)) / 2;
  std::vector<util::Vector3<double>> coords{{-1, t, 0},  {1, t, 0},  {-1, -t, 0}, {1, -t, 0}, {0, -1, t},  {0, 1, t},
                                            {0, -1, -t}, {0, 1, -t}, {t, 0, -1},  {t, 0, 1},  {-t, 0, -1}, {-t, 0, 1}};
  for (auto& p : coords)
    p = p * (1 / p.length());
  std::vector<util::IndexList> faces{{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                                     {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                                     {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                                     {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
  for (int level = 0; level < levels; ++level) {
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> middle;
    auto mid = [&](uint32_t a, uint32_t b) {
      const auto key = std::make_pair(std::min(a, b), std::max(a, b));
      const auto found = middle.find(key);
      if (found != middle.end())
        return found->second;
      util::Vector3<double> p = (coords[a] + coords[b]) * 0.5;
      coords.push_back(p * (1 / p.length()));
      return middle[key] = static_cast<uint32_t>(coords.size() - 1);
    };
    std::vector<util::IndexList> next;
    for (const util::IndexList& f : faces) {
      const uint32_t a = mid(f[0], f[1]), b = mid(f[1], f[2]), c = mid(f[2], f[0]);
      next.push_back({f[0], a, c});
      next.push_back({f[1], b, a});
      next.push_back({f[2], c, b});
      next.push_back({a, b, c});
    }
    faces = std::move(next);
  }
  for (auto& p : coords)
    for (int k = 0; k < 3; ++k)
      p[k] = std::round((p[k] * r + centre[k]) * 1e6) / 1e6;
  std::vector<util::MeshFace> records;
  for (const auto& f : faces)
    records.emplace_back(f);
  util::Mesh mesh("sphere", coords, records);
  mesh.updateFaceNormals();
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
