//===- bench/geometry/TriangulatedMeshBench.cpp - Triangulated mesh copies ===//
//
// vrdx::MeshUtils::createTriangulatedMesh of one extension mesh of 100000
// octagons, each with a square hole (200000 faces), against the floor: a bare
// loop of GLU tessellation calls on the same contours in the same run. The
// copy also converts the mesh into the core (with its repairs) and back.
// Target: within 3 times the bare loop. Every timed iteration runs warm: a
// first untimed call touches the pages, and freed blocks stay in the heap,
// as in a long-running process (this machine's first-touch page faults cost
// far more than the work on the 190 MB of output records).
//
//===----------------------------------------------------------------------===//
#include "bench/mesh/TriangulationInputs.h"
#include "bench/support/BareGluTessellation.h"
#include "bench/support/PeakResidentSet.h"
#include "core/geometry/GeometryConversion.h"
#include "core/geometry/GeometryImpl.h"
#include "core/materials/PlenwickShader.h"
#include "util/Triangulator.h"
#include "vrdx/Mesh.h"
#include "vrdx/MeshBuilder.h"
#include "vrdx/MeshUtils.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <malloc.h>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

using namespace vrdbench;

const bool kHeapKeepsBlocks = [] {
  mallopt(M_MMAP_THRESHOLD, 1 << 30);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  return true;
}();

/// Octagons of radius 0.4 on a unit grid, 1000 a row, each around a square
/// hole of side 0.3 that turns the other way.
const std::vector<Polygon>& octagonsWithHoles(uint32_t count) {
  static std::map<uint32_t, std::vector<Polygon>> cache;
  std::vector<Polygon>& polygons = cache[count];
  if (polygons.empty()) {
    polygons.reserve(count);
    for (uint32_t k = 0; k < count; ++k) {
      const double cx = k % 1000, cy = k / 1000;
      Contour octagon, hole;
      for (int c = 0; c < 8; ++c) {
        const double a = 2 * M_PI * (c + 0.5) / 8;
        octagon.push_back(V(cx + 0.4 * std::cos(a), cy + 0.4 * std::sin(a), 0));
      }
      hole = {V(cx - 0.15, cy - 0.15, 0), V(cx - 0.15, cy + 0.15, 0), V(cx + 0.15, cy + 0.15, 0),
              V(cx + 0.15, cy - 0.15, 0)};
      polygons.push_back({octagon, hole});
    }
  }
  return polygons;
}

std::shared_ptr<vrdx::Mesh> extensionMeshOf(const std::vector<Polygon>& polygons) {
  vrd::definePlenwickShader();
  vrdx::MeshBuilder builder;
  builder.setName(L"octagons");
  std::vector<uint32_t> outline, hole;
  for (const Polygon& polygon : polygons) {
    const uint32_t outer = builder.addFace();
    for (size_t c = 0; c < polygon.size(); ++c) {
      std::vector<uint32_t>& corners = c == 0 ? outline : hole;
      corners.clear();
      for (const V& p : polygon[c]) {
        const double xyz[3] = {p.x, p.y, p.z};
        corners.push_back(builder.addVertexCoords(xyz));
      }
    }
    builder.setFaceVertexIndices(outer, outline);
    const uint32_t holeFace = builder.addFace();
    builder.setFaceVertexIndices(holeFace, hole);
    builder.addFaceHoleIndex(outer, holeFace);
  }
  return builder.createSharedAndReset();
}

void BM_BareGlu(benchmark::State& state) {
  PeakResidentSet rss;
  const std::vector<Polygon>& polygons = octagonsWithHoles(uint32_t(state.range(0)));
  BareGluTessellator tessellator;
  benchmark::DoNotOptimize(tessellator.run(polygons));
  for (auto _ : state)
    benchmark::DoNotOptimize(tessellator.run(polygons));
  state.counters["polygons/s"] =
      benchmark::Counter(double(polygons.size()), benchmark::Counter::kIsIterationInvariantRate);
  rss.report(state);
}

void BM_CreateTriangulatedMesh(benchmark::State& state) {
  PeakResidentSet rss;
  const std::vector<Polygon>& polygons = octagonsWithHoles(uint32_t(state.range(0)));
  const std::shared_ptr<vrdx::Mesh> mesh = extensionMeshOf(polygons);
  std::vector<uint32_t> faceMap;
  // Octagon with a square hole: 8 + 4 + 2 - 2 triangles.
  if (vrdx::MeshUtils::createTriangulatedMesh(mesh, &faceMap)->getFaceCount() != 12 * polygons.size()) {
    state.SkipWithError("the triangulated copy has the wrong face count");
    return;
  }
  for (auto _ : state)
    benchmark::DoNotOptimize(vrdx::MeshUtils::createTriangulatedMesh(mesh, &faceMap));
  state.counters["polygons/s"] =
      benchmark::Counter(double(polygons.size()), benchmark::Counter::kIsIterationInvariantRate);
  rss.report(state);
}

// The three stages of the copy, each alone: into the core, the
// tessellation of the core mesh, back to an extension mesh.
void BM_StageToCore(benchmark::State& state) {
  const std::shared_ptr<vrdx::Mesh> mesh = extensionMeshOf(octagonsWithHoles(uint32_t(state.range(0))));
  double centroid[3];
  benchmark::DoNotOptimize(convertMeshesToCoreGeometry(L"", {mesh}, centroid, nullptr, nullptr, true));
  for (auto _ : state)
    benchmark::DoNotOptimize(convertMeshesToCoreGeometry(L"", {mesh}, centroid, nullptr, nullptr, true));
}

void BM_StageTriangulate(benchmark::State& state) {
  const std::shared_ptr<vrdx::Mesh> mesh = extensionMeshOf(octagonsWithHoles(uint32_t(state.range(0))));
  double centroid[3];
  const GeometryAssetProxyRef core = convertMeshesToCoreGeometry(L"", {mesh}, centroid, nullptr, nullptr, true);
  util::Triangulator triangulator;
  util::IndexList origins;
  benchmark::DoNotOptimize(triangulator.triangulateMesh(*core->mMeshes.front(), &origins, false));
  for (auto _ : state)
    benchmark::DoNotOptimize(triangulator.triangulateMesh(*core->mMeshes.front(), &origins, false));
}

void BM_StageToExtension(benchmark::State& state) {
  const std::shared_ptr<vrdx::Mesh> mesh = extensionMeshOf(octagonsWithHoles(uint32_t(state.range(0))));
  double centroid[3];
  const GeometryAssetProxyRef core = convertMeshesToCoreGeometry(L"", {mesh}, centroid, nullptr, nullptr, true);
  util::Triangulator triangulator;
  const GeometryAssetProxyRef triangles(
      new GeometryAssetProxy("", triangulator.triangulateMesh(*core->mMeshes.front(), nullptr, false).release()));
  auto toExtension = [&triangles] {
    return vrdx::GeometryImpl::createFromCoreGeometry(triangles, TextureRegionsPerMesh(),
                                                      util::Vector3<double>(0, 0, 0), nullptr);
  };
  benchmark::DoNotOptimize(toExtension());
  for (auto _ : state)
    benchmark::DoNotOptimize(toExtension());
}

BENCHMARK(BM_BareGlu)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CreateTriangulatedMesh)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StageToCore)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StageTriangulate)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StageToExtension)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
