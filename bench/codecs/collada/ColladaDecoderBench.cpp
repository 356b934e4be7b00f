//===- bench/codecs/collada/ColladaDecoderBench.cpp - Decoding COLLADA ------===//
//
// One grid of 999,698 triangles with a normal per vertex, written once by
// libassimp's "collada" exporter, then read from memory:
// - BM_ColladaDecoder: our decoder (repair pass, loader, import) into one
//   geometry;
// - BM_AssimpReadFileFromMemory: libassimp's importer, no post-processing;
// - BM_ColladaRepairPass: the two repairs alone over the same text (their
//   share of a decode);
// - BM_NegativeIndexRepair100MB: the triangles repair over a 100 MB document
//   of 10^4 `triangles` elements, each holding one "-1".
//
//===----------------------------------------------------------------------===//
#include "AssimpGrid.h"
#include "codecs/collada/ColladaDecoder.h"
#include "codecs/collada/ColladaRepair.h"

#include "support/PeakResident.h"

#include "vrd/Init.h"
#include "vrdx/Geometry.h"
#include "vrdx/Mesh.h"

#include <assimp/Exporter.hpp>
#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>
#include <libxml/parser.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Shares one in-memory document among three of the benchmarks, while the fourth builds its own
// text. Those three call dae() before their loops, so the export, done on first use, stays outside
// the timing. The benchmarks that run the collada code also call runtime() first, which makes each
// of them work when it is run alone.
constexpr unsigned SIDE = 708; // 2 * 707^2 = 999,698 triangles

/// The document, once per process.
const std::string& dae() {
  static const std::string bytes = [] {
    const std::unique_ptr<aiScene> scene = collada_bench::gridScene(SIDE, false);
    Assimp::Exporter exporter;
    const aiExportDataBlob* blob = exporter.ExportToBlob(scene.get(), "collada");
    // The blob belongs to the exporter, so its bytes are copied before the exporter is destroyed.
    // A failed export gives an empty string.
    return blob != nullptr ? std::string(static_cast<const char*>(blob->data), blob->size) : std::string();
  }();
  return bytes;
}

// Sets up libxml2 and then vrd on the first call; the local static makes later calls return the
// same handle without repeating either step.
const vrd::Object* runtime() {
  static const vrd::Object* const handle = [] {
    xmlInitParser();
    return vrd::init(nullptr, 0, vrd::LOG_ERROR);
  }();
  return handle;
}

void BM_ColladaDecoder(benchmark::State& state) {
  runtime();
  const std::string& bytes = dae();
  size_t triangles = 0;
  for (auto _ : state) {
    // Each iteration needs an unread stream, so copying the document into it is part of the
    // measured time.
    std::istringstream stream(bytes);
    std::vector<std::shared_ptr<vrdx::Content>> results;
    std::wstring warnings;
    collada::ColladaDecoder().decode(results, stream, nullptr, L"builtin:grid.dae", nullptr, warnings);
    // at(0) throws if there is no result, but the cast is unchecked and relies on the first result
    // being a Geometry.
    const auto& geometry = static_cast<const vrdx::Geometry&>(*results.at(0));
    triangles = geometry.getMeshes().at(0)->getFaceCount();
    benchmark::DoNotOptimize(results);
  }
  state.counters["triangles"] = static_cast<double>(triangles);
  state.counters["dae_MB"] = bytes.size() / 1e6;
  state.counters["peak_resident_MB"] = vrdtest::peakResidentKiB() / 1024.0;
}
BENCHMARK(BM_ColladaDecoder)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_AssimpReadFileFromMemory(benchmark::State& state) {
  const std::string& bytes = dae();
  size_t triangles = 0;
  for (auto _ : state) {
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFileFromMemory(bytes.data(), bytes.size(), 0, "dae");
    // The importer owns the scene and frees it when the iteration ends, so the count is taken
    // here. A failed import reports 0.
    triangles = scene != nullptr && scene->mNumMeshes > 0 ? scene->mMeshes[0]->mNumFaces : 0;
    benchmark::DoNotOptimize(scene);
  }
  state.counters["triangles"] = static_cast<double>(triangles);
}
BENCHMARK(BM_AssimpReadFileFromMemory)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ColladaRepairPass(benchmark::State& state) {
  runtime();
  const std::string& bytes = dae();
  for (auto _ : state) {
    // A new copy gives every iteration the unrepaired text; the copying is timed along with the
    // repairs.
    std::string text = bytes;
    collada::repairTextureReferences(text);
    collada::repairNegativeTriangleIndices(text);
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_ColladaRepairPass)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_NegativeIndexRepair100MB(benchmark::State& state) {
  runtime();
  std::string indices;
  // Stops after 1,667 copies of six characters, 10,002 in all, so 10,000 elements come to roughly
  // 100 MB.
  while (indices.size() < 10000)
    indices += "0 1 2 ";
  const std::string element = "<triangles count=\"1\"><input semantic=\"VERTEX\" source=\"#v\" offset=\"0\"/><p>-1 " +
                              indices + "</p></triangles>\n";
  std::string document = "<COLLADA>";
  for (int e = 0; e < 10000; ++e)
    document += element;
  document += "</COLLADA>";
  for (auto _ : state) {
    std::string text = document;
    collada::repairNegativeTriangleIndices(text);
    benchmark::DoNotOptimize(text);
  }
  state.counters["document_MB"] = document.size() / 1e6;
}
BENCHMARK(BM_NegativeIndexRepair100MB)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
