//===- bench/cutting/PlaneCutBench.cpp - A closed mesh cut by a plane -----===//
//
// A 1.3·10^6-triangle icosphere cut by one plane with caps and the other
// side kept, against CGAL's clip (closed, clip_volume) and split on a
// Surface_mesh of the same triangles. Conversions and copies stay outside
// the timing.
//
//===----------------------------------------------------------------------===//
#include "CgalClipPeer.h"
#include "support/MeshFixtures.h"
#include "util/Mesh.h"
#include "util/cutting/DistanceCut.h"

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <vector>

namespace {

constexpr int kLevels = 8; // 20 · 4^8 = 1310720 triangles
const std::array<double, 4> kPlane{0.3, 0.8, 0.52, -0.1};

const util::Mesh& sphere() {
  static const util::Mesh mesh = vrdtest::icosphereMesh(kLevels);
  return mesh;
}

vrdbench::CgalClipPeer& peer() {
  static vrdbench::CgalClipPeer instance = [] {
    std::vector<std::array<double, 3>> points;
    std::vector<std::array<uint32_t, 3>> triangles;
    for (const auto& p : sphere().mVertexCoords)
      points.push_back({p.x, p.y, p.z});
    for (const auto& f : sphere().mFaces)
      triangles.push_back({f.mVertexIndices[0], f.mVertexIndices[1], f.mVertexIndices[2]});
    return vrdbench::CgalClipPeer(points, triangles);
  }();
  return instance;
}

void BM_CutByPlaneWithCaps(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    util::Mesh mesh = sphere();
    std::unique_ptr<util::Mesh> other;
    state.ResumeTiming();
    std::vector<double> distances;
    util::computePlaneDistances(mesh, distances, kPlane, 0.0008);
    mesh.cutByDistances(distances, true, other, true, nullptr, util::kCutByVertices, 0.0008, true, nullptr);
    benchmark::DoNotOptimize(other->mFaces.size());
    state.PauseTiming();
    other.reset();
    mesh = util::Mesh("");
    state.ResumeTiming();
  }
}

void BM_CgalClip(benchmark::State& state) {
  // CGAL clips away the positive side: the same kept side as the cut.
  const std::array<double, 4> flipped{-kPlane[0], -kPlane[1], -kPlane[2], -kPlane[3]};
  for (auto _ : state) {
    state.PauseTiming();
    peer().prepare();
    state.ResumeTiming();
    benchmark::DoNotOptimize(peer().clip(flipped));
  }
}

void BM_CgalSplit(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    peer().prepare();
    state.ResumeTiming();
    benchmark::DoNotOptimize(peer().split(kPlane));
  }
}

BENCHMARK(BM_CutByPlaneWithCaps)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CgalClip)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CgalSplit)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
