//===- bench/cutting/SplitAndCutterBench.cpp - Slabs and closed cutters ---===//
//
// splitMeshesAlongAxis of an 81920-triangle icosphere into 16 slabs with
// caps against CGAL's clip of each slab by its two planes; cutByMesh of a
// 100 x 100 quad grid by a box against CGAL's clip of the triangulated
// grid by the box turned inside out. Conversions and copies stay outside
// the timing.
//
//===----------------------------------------------------------------------===//
#include "CgalClipPeer.h"
#include "support/MeshFixtures.h"
#include "util/Mesh.h"
#include "util/cutting/MeshSplits.h"

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <vector>

namespace {

constexpr int kLevels = 6; // 20 · 4^6 = 81920 triangles
constexpr int kSlabs = 16;
constexpr int kGrid = 100;

const util::Mesh& sphere() {
  static const util::Mesh mesh = vrdtest::icosphereMesh(kLevels);
  return mesh;
}

/// The cut positions in scope coordinates (the sphere's box moved to the
/// origin), a little off the even spacing so that no cut meets a vertex.
std::vector<double> slabCuts() {
  std::vector<double> cuts;
  for (int i = 1; i < kSlabs; ++i)
    cuts.push_back(2.0 * i / kSlabs + 1.234e-4);
  return cuts;
}

void toTriangles(const util::Mesh& mesh, std::vector<std::array<double, 3>>& points,
                 std::vector<std::array<uint32_t, 3>>& triangles, bool flip) {
  for (const auto& p : mesh.mVertexCoords)
    points.push_back({p.x, p.y, p.z});
  for (const auto& f : mesh.mFaces)
    for (uint32_t i = 1; i + 1 < f.getCornerCount(); ++i) {
      if (flip)
        triangles.push_back({f.mVertexIndices[0], f.mVertexIndices[i + 1], f.mVertexIndices[i]});
      else
        triangles.push_back({f.mVertexIndices[0], f.mVertexIndices[i], f.mVertexIndices[i + 1]});
    }
}

void BM_SplitMeshesAlongAxis(benchmark::State& state) {
  std::vector<util::Mesh*> meshes{new util::Mesh(sphere())};
  GeometryAssetProxy proxy("sphere", meshes);
  const std::vector<double> cuts = slabCuts();
  std::vector<GeometryAssetProxyRef> out;
  for (auto _ : state) {
    util::splitMeshesAlongAxis(proxy, util::Vector3<double>(2, 2, 2), 0, cuts, out, nullptr);
    benchmark::DoNotOptimize(out.back()->mMeshes.size());
    state.PauseTiming();
    out.clear();
    state.ResumeTiming();
  }
}

vrdbench::CgalClipPeer& spherePeer() {
  static vrdbench::CgalClipPeer instance = [] {
    std::vector<std::array<double, 3>> points;
    std::vector<std::array<uint32_t, 3>> triangles;
    toTriangles(sphere(), points, triangles, false);
    return vrdbench::CgalClipPeer(points, triangles);
  }();
  return instance;
}

void BM_CgalClipPerSlab(benchmark::State& state) {
  // The sphere spans -1 to 1: the scope's cut c lies at x = c - 1. CGAL
  // clips away the positive side of its planes.
  std::vector<double> bounds{-2.0};
  for (const double c : slabCuts())
    bounds.push_back(c - 1.0);
  bounds.push_back(2.0);
  for (auto _ : state) {
    size_t faces = 0;
    for (int s = 0; s < kSlabs; ++s) {
      state.PauseTiming();
      spherePeer().prepare();
      state.ResumeTiming();
      faces += spherePeer().clipSlab({-1, 0, 0, bounds[s]}, {1, 0, 0, -bounds[s + 1]});
    }
    benchmark::DoNotOptimize(faces);
  }
}

/// A box through the middle of the quad grid.
util::Mesh gridCutter() {
  return vrdtest::boxMesh(util::Vector3<double>(0.3037, 0.2511, -1), util::Vector3<double>(0.7013, 0.6577, 1));
}

void BM_CutByMesh(benchmark::State& state) {
  const util::Mesh grid = vrdtest::quadGridMesh(kGrid);
  const util::Mesh cutter = gridCutter();
  for (auto _ : state) {
    state.PauseTiming();
    util::Mesh mesh = grid;
    state.ResumeTiming();
    benchmark::DoNotOptimize(mesh.cutByMesh(cutter, util::Vector3<double>(0, 0, 1), -30.0, 30.0, 0.0008));
  }
}

void BM_CgalClipByInvertedBox(benchmark::State& state) {
  std::vector<std::array<double, 3>> gridPoints, boxPoints;
  std::vector<std::array<uint32_t, 3>> gridTriangles, boxTriangles;
  toTriangles(vrdtest::quadGridMesh(kGrid), gridPoints, gridTriangles, false);
  toTriangles(gridCutter(), boxPoints, boxTriangles, true);
  vrdbench::CgalClipPeer peer(gridPoints, gridTriangles);
  for (auto _ : state) {
    state.PauseTiming();
    peer.prepare();
    state.ResumeTiming();
    benchmark::DoNotOptimize(peer.clipByMesh(boxPoints, boxTriangles));
  }
}

BENCHMARK(BM_SplitMeshesAlongAxis)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CgalClipPerSlab)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CutByMesh)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CgalClipByInvertedBox)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
