//===- bench/codecs/fbx/FbxDecoderBench.cpp - Decoding 10^6 triangles ------===//
//
// FBXDecoder::decode of the 999,698-triangle grid written by our writer
// (binary, arrays compressed) against libassimp's ReadFileFromMemory with
// aiProcess_PreTransformVertices on the same bytes, in the same run. The
// counter peakMiB is the process's peak resident size afterwards.
//
//===----------------------------------------------------------------------===//
#include "FbxGridScene.h"

#include "codecs/fbx/FBXDecoder.h"
#include "codecs/fbx/fbxio/BinaryWriter.h"
#include "codecs/fbx/fbxio/SceneWriter.h"

#include "support/PeakResident.h"

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>

#include <sstream>

namespace {

// Decodes the same in-memory FBX bytes with FBXDecoder and with libassimp, three iterations each,
// and reports the peak memory. gridBytes writes the grid scene once, with fixedClock as a constant
// time source, and both benchmarks fetch the bytes before their loops, so writing them is not
// timed. The peak is a high-water mark of the whole process: a benchmark that runs second also
// shows what the first one reached.
int64_t fixedClock() {
  return 0;
}

const std::string& gridBytes() {
  static const std::string bytes = [] {
    auto scene = fbxbench::gridScene();
    return fbxio::writeBinaryDocument(fbxio::writeScene(*scene, fbxio::IOSettings(), fixedClock));
  }();
  return bytes;
}

void BM_FBXDecoder(benchmark::State& state) {
  const std::string& bytes = gridBytes();
  for (auto _ : state) {
    // Decoding reads the stream forward, so a new one is made per iteration; its copy of the bytes
    // is part of the time.
    std::istringstream stream(bytes);
    std::vector<std::shared_ptr<vrdx::Content>> results;
    std::wstring warnings;
    fbx::FBXDecoder().decode(results, stream, nullptr, L"file:/grid.fbx", nullptr, warnings);
    benchmark::DoNotOptimize(results.data());
  }
  state.counters["peakMiB"] = static_cast<double>(vrdtest::peakResidentKiB()) / 1024.0;
}
BENCHMARK(BM_FBXDecoder)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_AssimpPreTransformed(benchmark::State& state) {
  const std::string& bytes = gridBytes();
  for (auto _ : state) {
    // The importer owns the scene it returns, so freeing the scene also falls within the
    // iteration.
    Assimp::Importer importer;
    const aiScene* scene =
        importer.ReadFileFromMemory(bytes.data(), bytes.size(), aiProcess_PreTransformVertices, "fbx");
    if (scene == nullptr)
      state.SkipWithError(importer.GetErrorString());
    benchmark::DoNotOptimize(scene);
  }
  state.counters["peakMiB"] = static_cast<double>(vrdtest::peakResidentKiB()) / 1024.0;
}
BENCHMARK(BM_AssimpPreTransformed)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
