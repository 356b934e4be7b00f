//===- bench/geometry/GeometryRoundTripBench.cpp - Meshes into the core and back ===//
//
// An extension mesh of a 500 x 500 quad grid (250000 quads sharing their
// vertices, uv set 0 per vertex) in which every tenth quad has a square hole
// face (25000 holes), converted into the core (with the clean-up pass) and
// back, against the floor: copying the mesh's flat arrays. Target: within 4
// times the copy. The hole look-up of the way back stays linear: the core
// to extension conversion of a mesh with 20000 holes takes at most about
// 2.5 times that of 10000 holes (ten faces per hole in both).
//
//===----------------------------------------------------------------------===//
#include "bench/support/PeakResidentSet.h"
#include "bench/support/WarmHeap.h"
#include "core/geometry/GeometryConversion.h"
#include "core/materials/PlenwickShader.h"
#include "vrdx/Mesh.h"
#include "vrdx/MeshBuilder.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using vrdbench::PeakResidentSet;

// A grid of side x side quads in the plane y = 0; every tenth quad gets a
// hole face of its own vertices, turning the other way.
std::shared_ptr<vrdx::Mesh> gridWithHoles(uint32_t side) {
  vrd::definePlenwickShader();
  vrdx::MeshBuilder builder;
  builder.setName(L"grid");
  const uint32_t row = side + 1;
  std::vector<double> coords, uvs;
  coords.reserve(3 * size_t(row) * row);
  uvs.reserve(2 * size_t(row) * row);
  for (uint32_t i = 0; i < row; ++i)
    for (uint32_t j = 0; j < row; ++j) {
      coords.insert(coords.end(), {double(j), 0.0, double(i)});
      uvs.insert(uvs.end(), {double(j) / side, double(i) / side});
    }
  std::vector<uint32_t> quad(4), hole(4);
  uint32_t quads = 0;
  for (uint32_t i = 0; i < side; ++i)
    for (uint32_t j = 0; j < side; ++j, ++quads) {
      const uint32_t v = i * row + j;
      quad = {v, v + row, v + row + 1, v + 1};
      const uint32_t face = builder.addFace(quad, {}, 0, {}, {quad});
      if (quads % 10 != 0)
        continue;
      const uint32_t first = static_cast<uint32_t>(coords.size() / 3);
      const double x = j + 0.25, z = i + 0.25;
      coords.insert(coords.end(), {x, 0, z, x + 0.5, 0, z, x + 0.5, 0, z + 0.5, x, 0, z + 0.5});
      uvs.insert(uvs.end(), {x / side, z / side, (x + 0.5) / side, z / side, (x + 0.5) / side, (z + 0.5) / side,
                             x / side, (z + 0.5) / side});
      const uint32_t firstUV = first;
      hole = {first, first + 1, first + 2, first + 3};
      const uint32_t holeFace = builder.addFace(hole, {}, 0, {}, {{firstUV, firstUV + 1, firstUV + 2, firstUV + 3}});
      builder.addFaceHoleIndex(face, holeFace);
    }
  builder.addVertexCoords(coords);
  builder.addUVCoords(0, uvs);
  return builder.createSharedAndReset();
}

const std::shared_ptr<vrdx::Mesh>& grid(uint32_t side) {
  static std::shared_ptr<vrdx::Mesh> mesh;
  static uint32_t madeFor = 0;
  if (madeFor != side) {
    mesh = gridWithHoles(side);
    madeFor = side;
  }
  return mesh;
}

// The floor: a copy of every flat array the mesh holds.
void BM_CopyFlatArrays(benchmark::State& state) {
  PeakResidentSet rss;
  const std::shared_ptr<vrdx::Mesh> mesh = grid(uint32_t(state.range(0)));
  vrdx::Mesh::Payload copy;
  for (auto _ : state) {
    copy = vrdx::Mesh::Payload();
    copy.mCoordArrays = {mesh->getVertexCoords(), mesh->getVertexNormalsCoords(), mesh->getUVCoords(0),
                         mesh->getTextureRegions(0)};
    copy.mIndexArrays[0].assign(mesh->getFaceVertexIndices(0),
                                mesh->getFaceVertexIndices(0) + 4 * size_t(mesh->getFaceCount()));
    copy.mIndexArrays[1].assign(mesh->getFaceHolesIndices(0), mesh->getFaceHolesIndices(0) + mesh->getHolesCount());
    copy.mIndexArrays[2] = mesh->getFaceMaterialIndices();
    copy.mIndexArrays.push_back(std::vector<uint32_t>(mesh->getFaceUVIndices(0, 0),
                                                      mesh->getFaceUVIndices(0, 0) + 4 * size_t(mesh->getFaceCount())));
    copy.mIndexArrays.push_back(mesh->getFaceTextureRegionIndices(0));
    copy.mCountArrays = {mesh->getFaceVertexCounts(), mesh->getFaceHolesCounts(), mesh->getFaceVertexNormalCounts(),
                         mesh->getFaceUVCounts(0)};
    copy.mMaterials = mesh->getMaterials();
    benchmark::DoNotOptimize(copy.mIndexArrays.data());
  }
  state.counters["faces/s"] =
      benchmark::Counter(double(mesh->getFaceCount()), benchmark::Counter::kIsIterationInvariantRate);
  rss.report(state);
}

// The second argument is the clean-up flag: 0 leaves out the zero-length
// edge and zero-angle repairs, the costliest steps of the clean-up pass.
void BM_RoundTrip(benchmark::State& state) {
  PeakResidentSet rss;
  const std::shared_ptr<vrdx::Mesh> mesh = grid(uint32_t(state.range(0)));
  const std::vector<std::shared_ptr<vrdx::Mesh>> meshes = {mesh};
  std::vector<std::shared_ptr<vrdx::Mesh>> back;
  for (auto _ : state) {
    back.clear();
    const GeometryAssetProxyRef proxy =
        convertMeshesToCoreGeometry(L"grid", meshes, nullptr, nullptr, nullptr, state.range(1) != 0);
    convertCoreGeometryToMeshes(proxy, {}, util::Vector3<double>(0, 0, 0), back, nullptr);
  }
  if (back.size() != 1 || back[0]->getFaceCount() != mesh->getFaceCount() ||
      back[0]->getHolesCount() != mesh->getHolesCount()) {
    state.SkipWithError("the round trip changed the mesh");
    return;
  }
  state.counters["faces/s"] =
      benchmark::Counter(double(mesh->getFaceCount()), benchmark::Counter::kIsIterationInvariantRate);
  rss.report(state);
}

// The way back alone, for meshes of ten faces per hole: linear in the holes.
void BM_CoreToExtensionHoles(benchmark::State& state) {
  const uint32_t holes = uint32_t(state.range(0));
  // side^2 quads hold side^2 / 10 holes.
  uint32_t side = 1;
  while (side * side < 10 * holes)
    ++side;
  const std::shared_ptr<vrdx::Mesh> mesh = grid(side);
  const GeometryAssetProxyRef proxy = convertMeshesToCoreGeometry(L"grid", {mesh}, nullptr, nullptr, nullptr, true);
  std::vector<std::shared_ptr<vrdx::Mesh>> back;
  for (auto _ : state) {
    back.clear();
    convertCoreGeometryToMeshes(proxy, {}, util::Vector3<double>(0, 0, 0), back, nullptr);
  }
  state.counters["holes"] = double(back.at(0)->getHolesCount());
}

// Warm against warm: enough iterations that page faults of the first one
// do not decide.
BENCHMARK(BM_CopyFlatArrays)->Arg(500)->MinTime(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoundTrip)->Args({500, 1})->Args({500, 0})->MinTime(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CoreToExtensionHoles)->Arg(10000)->Arg(20000)->MinTime(2)->Unit(benchmark::kMillisecond);

} // namespace
