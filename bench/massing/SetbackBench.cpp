//===- bench/massing/SetbackBench.cpp - The setback kernel against CGAL ---===//
//
// A setback of every edge of a random star (one group, one distance) through
// the kernel's face state, strips and remainder mesh, against CGAL's
// interior skeleton and offset polygons at the same distance, same run.
//
//===----------------------------------------------------------------------===//
#include "CgalMassingPeer.h"

#include "core/massing/SetbackFace.h"
#include "util/FaceHoleMap.h"
#include "util/Triangulator.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kDistance = 0.5;

/// A star of \p n corners, radius 100, corner radii 40 to 100.
cgal::Ring makeStar(size_t n) {
  std::mt19937_64 engine(n * 31);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  cgal::Ring ring;
  for (size_t i = 0; i < n; ++i) {
    const double a = (static_cast<double>(i) + 0.2 + 0.6 * unit(engine)) * 2.0 * kPi / static_cast<double>(n);
    const double r = 40.0 + 60.0 * unit(engine);
    ring.emplace_back(r * std::cos(a), r * std::sin(a));
  }
  return ring;
}

util::Mesh meshOf(const cgal::Ring& ring) {
  std::vector<util::Vector3<double>> coords;
  util::IndexList corners;
  for (const auto& p : ring) {
    corners.push_back(static_cast<uint32_t>(coords.size()));
    coords.emplace_back(p.x, p.y, 0.0);
  }
  util::Mesh mesh("star", coords, std::vector<util::MeshFace>{util::MeshFace(corners)});
  mesh.updateFaceNormals();
  return mesh;
}

void BM_SetbackAllEdges(benchmark::State& state) {
  const cgal::Ring ring = makeStar(static_cast<size_t>(state.range(0)));
  const util::Mesh mesh = meshOf(ring);
  const util::FaceHoleMap holes(mesh.mHoles);
  util::Triangulator triangulator;
  massing::SetbackParams params;
  params.mDefaultDistance = kDistance;
  for (auto _ : state) {
    massing::SetbackFace face(mesh, holes, 0, 0, 1, triangulator);
    face.selectEdges(0, massing::kSetbackSelectorAll, 0.0, -1.0, [](uint32_t) { return true; });
    face.computeDistances(params, 0.0);
    face.computeStrips(false);
    std::unique_ptr<util::Mesh> remainder = face.mRemainder ? face.polygonSetToMesh(*face.mRemainder) : nullptr;
    benchmark::DoNotOptimize(remainder.get());
  }
}

void BM_CgalInteriorOffset(benchmark::State& state) {
  const cgal::Ring ring = makeStar(static_cast<size_t>(state.range(0)));
  for (auto _ : state)
    benchmark::DoNotOptimize(massing_peer::interiorOffsetPolygons(ring, kDistance));
}

} // namespace

BENCHMARK(BM_SetbackAllEdges)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CgalInteriorOffset)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
