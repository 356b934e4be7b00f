//===- bench/codecs/fbx/FbxFileBench.cpp - FBX files of 10^6 triangles -----===//
//
// Subject: a grid of 10^6 triangles with per-corner normals and one UV set,
// written to memory as binary FBX (arrays compressed and raw) and read back
// into a scene. Peers in the same run: libassimp's ReadFileFromMemory
// without post-processing on the same bytes, and ExportToBlob("fbx") of the
// scene libassimp read from them. The counter peakMiB is the process's peak
// resident size after the benchmark: run the read alone
// (--benchmark_filter) to see what it takes.
//
//===----------------------------------------------------------------------===//
#include "codecs/fbx/fbxio/BinaryWriter.h"
#include "codecs/fbx/fbxio/DocumentReader.h"
#include "codecs/fbx/fbxio/Scene.h"
#include "codecs/fbx/fbxio/SceneReader.h"
#include "codecs/fbx/fbxio/SceneWriter.h"

#include "FbxGridScene.h"
#include "support/PeakResident.h"

#include <assimp/Exporter.hpp>
#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

using fbxbench::gridScene;

int64_t fixedClock() {
  return 0;
}

const fbxio::Document& gridDocument() {
  static const fbxio::Document document = [] {
    auto scene = gridScene();
    return fbxio::writeScene(*scene, fbxio::IOSettings(), fixedClock);
  }();
  return document;
}

/// Arrays forced to one encoding.
fbxio::Document withEncoding(fbxio::Document document, fbxio::ArrayEncoding encoding) {
  std::vector<fbxio::Record*> work;
  for (fbxio::Record& r : document.records)
    work.push_back(&r);
  while (!work.empty()) {
    fbxio::Record* r = work.back();
    work.pop_back();
    for (fbxio::Property& p : r->properties)
      if (p.isArray())
        p.setEncoding(encoding);
    for (fbxio::Record& c : r->children)
      work.push_back(&c);
  }
  return document;
}

const std::string& gridBytes(bool compressed) {
  static const std::string zlib = fbxio::writeBinaryDocument(withEncoding(gridDocument(), fbxio::ArrayEncoding::Zlib));
  static const std::string raw = fbxio::writeBinaryDocument(withEncoding(gridDocument(), fbxio::ArrayEncoding::Raw));
  return compressed ? zlib : raw;
}

void reportPeak(benchmark::State& state) {
  state.counters["peakMiB"] = static_cast<double>(vrdtest::peakResidentKiB()) / 1024.0;
}

void BM_FbxioWrite(benchmark::State& state) {
  const fbxio::ArrayEncoding encoding = state.range(0) ? fbxio::ArrayEncoding::Zlib : fbxio::ArrayEncoding::Raw;
  auto scene = gridScene();
  size_t bytes = 0;
  for (auto _ : state) {
    // The whole export: scene to records, records to bytes.
    const std::string out =
        fbxio::writeBinaryDocument(withEncoding(fbxio::writeScene(*scene, fbxio::IOSettings(), fixedClock), encoding));
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["MiB"] = static_cast<double>(bytes) / (1 << 20);
}
BENCHMARK(BM_FbxioWrite)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FbxioRead(benchmark::State& state) {
  const std::string& bytes = gridBytes(state.range(0) != 0);
  for (auto _ : state) {
    fbxio::Scene scene;
    fbxio::readScene(fbxio::readDocument(bytes), scene);
    benchmark::DoNotOptimize(scene.meshes().front()->polygonVertices.data());
  }
  reportPeak(state);
}
BENCHMARK(BM_FbxioRead)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_AssimpRead(benchmark::State& state) {
  const std::string& bytes = gridBytes(state.range(0) != 0);
  for (auto _ : state) {
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFileFromMemory(bytes.data(), bytes.size(), 0, "fbx");
    if (scene == nullptr || scene->mNumMeshes == 0)
      state.SkipWithError(importer.GetErrorString());
    benchmark::DoNotOptimize(scene);
  }
  reportPeak(state);
}
BENCHMARK(BM_AssimpRead)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_AssimpWrite(benchmark::State& state) {
  Assimp::Importer importer;
  const std::string& bytes = gridBytes(true);
  const aiScene* scene = importer.ReadFileFromMemory(bytes.data(), bytes.size(), 0, "fbx");
  if (scene == nullptr) {
    state.SkipWithError(importer.GetErrorString());
    return;
  }
  for (auto _ : state) {
    Assimp::Exporter exporter;
    const aiExportDataBlob* blob = exporter.ExportToBlob(scene, "fbx");
    if (blob == nullptr)
      state.SkipWithError(exporter.GetErrorString());
    benchmark::DoNotOptimize(blob);
  }
}
BENCHMARK(BM_AssimpWrite)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
