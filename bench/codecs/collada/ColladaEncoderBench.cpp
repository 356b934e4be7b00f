//===- bench/codecs/collada/ColladaEncoderBench.cpp - Writing COLLADA -------===//
//
// One finalized grid of 999,698 triangles with a normal and a uv per vertex:
// - BM_ColladaWriteDocument: our document writer into a file of a private
//   temporary folder, then the copy to output callbacks that drop the bytes
//   (what an encoder's write step costs);
// - BM_ColladaCopyToHost: the copy step alone (its share);
// - BM_AssimpExportToBlob: libassimp's "collada" exporter on the same mesh.
//
//===----------------------------------------------------------------------===//
#include "AssimpGrid.h"
#include "codecs/collada/ColladaDocumentWriter.h"
#include "codecs/collada/ColladaEncoder.h"
#include "codecs/collada/ColladaOutput.h"

#include "codecs/common/RecordingOutputCallbacks.h"

#include "vrd/Init.h"
#include "vrdx/GeometryBuilder.h"
#include "vrdx/MeshBuilder.h"

#include <assimp/Exporter.hpp>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Builds the same grid in two forms, a vrdx geometry inside a shared encoder context and an Assimp
// scene, and times how each becomes COLLADA. The first goes through writeDocument() into a file
// and from there through copyToHost() into callbacks that discard it; the second is exported to a
// blob in memory. Both forms are built before the timed loops start.
constexpr unsigned SIDE = 708; // 2 * 707^2 = 999,698 triangles

const vrd::Object* runtime() {
  static const vrd::Object* const handle = vrd::init(nullptr, 0, vrd::LOG_ERROR);
  return handle;
}

std::shared_ptr<vrdx::Geometry> gridGeometry() {
  vrdx::MeshBuilder builder;
  builder.setName(L"grid");
  for (unsigned j = 0; j < SIDE; ++j)
    for (unsigned i = 0; i < SIDE; ++i) {
      const double p[3] = {i * 0.37, 0.0, -(j * 0.41)};
      const double n[3] = {0.0, 1.0, 0.0};
      const double uv[2] = {i / double(SIDE), j / double(SIDE)};
      builder.addVertexCoords(p);
      builder.addNormalCoords(n);
      builder.addUVCoords(0, uv);
    }
  for (unsigned j = 0; j + 1 < SIDE; ++j)
    for (unsigned i = 0; i + 1 < SIDE; ++i) {
      // The first cell has a = 0, b = 1, c = 709 and d = 708, giving the triangles 0 1 709 and 0
      // 709 708.
      const uint32_t a = j * SIDE + i, b = a + 1, c = a + SIDE + 1, d = a + SIDE;
      // One index triple can serve the positions, normals and uvs because the loop above adds one
      // of each per grid point, in the same order.
      for (const std::vector<uint32_t>& t : {std::vector<uint32_t>{a, b, c}, std::vector<uint32_t>{a, c, d}})
        builder.addFace(t, {}, 0, t, {t});
    }
  vrdx::GeometryBuilder geometry;
  geometry.addMesh(builder.createSharedAndReset());
  return geometry.createSharedAndReset();
}

/// Output callbacks that only count the bytes.
class DroppingCallbacks : public vrdtest::RecordingOutputCallbacks {
public:
  vrd::Status write(uint64_t, const uint8_t*, size_t size) override {
    bytes += size;
    return vrd::STATUS_OK;
  }
  uint64_t bytes = 0;
};

ColladaEncoder::Context& context() {
  static ColladaEncoder::Context c = [] {
    // Runs first so that vrd is initialized before gridGeometry() builds its objects.
    runtime();
    ColladaEncoder::Context made;
    made.groups.push_back({"", {{gridGeometry(), {}, {nullptr}, 0, L"grid", nullptr}}});
    return made;
  }();
  return c;
}

void BM_ColladaWriteDocument(benchmark::State& state) {
  ColladaEncoder::Context& c = context();
  DroppingCallbacks host;
  for (auto _ : state) {
    // A new folder per iteration puts its setup and teardown into the timing. Being declared
    // before the output, it is destroyed after it.
    const collada::TemporaryFolder folder;
    collada::writeDocument(c, folder.path() / "grid.dae");
    collada::HostOutput output(host, 1);
    collada::copyToHost(folder.path() / "grid.dae", output, L"bench", L"grid.dae");
  }
  // The callbacks outlive the loop and add up the bytes of all iterations, so the total is divided
  // by their number to give the size of one document.
  state.counters["dae_MB"] = static_cast<double>(host.bytes) / state.iterations() / 1e6;
}
BENCHMARK(BM_ColladaWriteDocument)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ColladaCopyToHost(benchmark::State& state) {
  ColladaEncoder::Context& c = context();
  const collada::TemporaryFolder folder;
  // Written once, outside the loop, so that only reading the file back and passing it on is timed.
  collada::writeDocument(c, folder.path() / "grid.dae");
  DroppingCallbacks host;
  for (auto _ : state) {
    collada::HostOutput output(host, 1);
    collada::copyToHost(folder.path() / "grid.dae", output, L"bench", L"grid.dae");
  }
}
BENCHMARK(BM_ColladaCopyToHost)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_AssimpExportToBlob(benchmark::State& state) {
  const std::unique_ptr<aiScene> scene = collada_bench::gridScene(SIDE, true);
  size_t bytes = 0;
  for (auto _ : state) {
    Assimp::Exporter exporter;
    const aiExportDataBlob* blob = exporter.ExportToBlob(scene.get(), "collada");
    // The exporter owns the blob, so its size is saved before the iteration ends.
    bytes = blob != nullptr ? blob->size : 0;
    benchmark::DoNotOptimize(blob);
  }
  state.counters["dae_MB"] = bytes / 1e6;
}
BENCHMARK(BM_AssimpExportToBlob)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

// Defines main() for the program, so no other source linked into it may do so as well.
BENCHMARK_MAIN();
