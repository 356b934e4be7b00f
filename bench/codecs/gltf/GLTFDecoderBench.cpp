//===- bench/codecs/gltf/GLTFDecoderBench.cpp - Decoding a million-triangle GLB ===//
//
// One grid of 999,698 triangles with a normal and a uv pair per vertex,
// written once by libassimp's "glb2" exporter, then read from memory:
// - BM_GLTFDecoderGlb: our decoder into one geometry;
// - BM_AssimpReadFileFromMemory: libassimp's importer, no post-processing;
// - BM_TinyGltfLoadBinaryFromMemory: tinygltf's loader, images off.
// The peak resident size is reported against the GLB size.
//
//===----------------------------------------------------------------------===//
#include "codecs/gltf/GLTFDecoder.h"

#include "support/PeakResident.h"

#include "util/StringConversion.h"
#include "vrd/Init.h"
#include "vrdx/Geometry.h"
#include "vrdx/Mesh.h"

#include <assimp/Exporter.hpp>
#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>
#include <tiny_gltf.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Vertices per side, not cells: 708 * 708 = 501,264 vertices span 707 * 707 cells of two triangles
// each.
constexpr unsigned SIDE = 708; // 2 * 707^2 = 999,698 triangles

// Builds the scene by hand. The aiScene destructor frees the node, material, mesh and their
// arrays, so these must come from new and new[] and must not be shared with another owner.
std::unique_ptr<aiScene> gridScene() {
  auto s = std::make_unique<aiScene>();
  // The root node has to refer to mesh 0, since exporters reach meshes through the node tree.
  s->mRootNode = new aiNode();
  s->mRootNode->mNumMeshes = 1;
  s->mRootNode->mMeshes = new unsigned[1]{0};
  s->mNumMaterials = 1;
  s->mMaterials = new aiMaterial* [1] { new aiMaterial() };
  s->mNumMeshes = 1;
  auto* mesh = new aiMesh();
  s->mMeshes = new aiMesh* [1] { mesh };
  const unsigned n = SIDE * SIDE;
  mesh->mNumVertices = n;
  mesh->mVertices = new aiVector3D[n];
  mesh->mNormals = new aiVector3D[n];
  mesh->mTextureCoords[0] = new aiVector3D[n];
  // Texture coordinates are stored as 3D vectors; the count of 2 marks only u and v as meaningful.
  mesh->mNumUVComponents[0] = 2;
  for (unsigned j = 0; j < SIDE; ++j)
    for (unsigned i = 0; i < SIDE; ++i) {
      const unsigned v = j * SIDE + i;
      // Rows advance towards negative z, which makes the triangles below wind counter-clockwise
      // seen from above and so agree with the normal (0, 1, 0).
      mesh->mVertices[v] = aiVector3D(i * 0.37f, 0, -(j * 0.41f));
      mesh->mNormals[v] = aiVector3D(0, 1, 0);
      // Dividing by 707 rather than 708 makes the last row and column land exactly on 1.
      mesh->mTextureCoords[0][v] = aiVector3D(i / float(SIDE - 1), j / float(SIDE - 1), 0);
    }
  mesh->mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
  mesh->mNumFaces = 2 * (SIDE - 1) * (SIDE - 1);
  mesh->mFaces = new aiFace[mesh->mNumFaces];
  unsigned f = 0;
  for (unsigned j = 0; j + 1 < SIDE; ++j)
    for (unsigned i = 0; i + 1 < SIDE; ++i) {
      // Corners of one cell, in order around it. For i = 0, j = 0 they are 0, 1, 709 and 708,
      // giving the triangles 0, 1, 709 and 0, 709, 708 that share the diagonal.
      const unsigned a = j * SIDE + i, b = a + 1, c = a + SIDE + 1, d = a + SIDE;
      mesh->mFaces[f].mNumIndices = 3;
      // The index advances here, after both fields of the face are set, so the two statements that
      // follow fill the next face.
      mesh->mFaces[f++].mIndices = new unsigned[3]{a, b, c};
      mesh->mFaces[f].mNumIndices = 3;
      mesh->mFaces[f++].mIndices = new unsigned[3]{a, c, d};
    }
  return s;
}

/// The GLB, once per process.
const std::string& glb() {
  static const std::string bytes = [] {
    const std::unique_ptr<aiScene> scene = gridScene();
    Assimp::Exporter exporter;
    const aiExportDataBlob* blob = exporter.ExportToBlob(scene.get(), "glb2");
    // The blob belongs to the exporter and goes away with it, so the bytes are copied into a
    // string before the lambda returns. A failed export gives an empty string.
    return blob != nullptr ? std::string(static_cast<const char*>(blob->data), blob->size) : std::string();
  }();
  return bytes;
}

// Initialises the runtime on the first call and keeps the handle for the rest of the process. Only
// the benchmark of our decoder needs it.
const vrd::Object* runtime() {
  static const vrd::Object* const handle = vrd::init(nullptr, 0, vrd::LOG_ERROR);
  return handle;
}

// The peak is a high-water mark for the process, so it also covers building and exporting the
// grid, not just the decoding.
void reportMemory(benchmark::State& state) {
  state.counters["glb_MB"] = glb().size() / 1e6;
  state.counters["peak_resident_MB"] = vrdtest::peakResidentKiB() / 1024.0;
}

void BM_GLTFDecoderGlb(benchmark::State& state) {
  runtime();
  const std::string& bytes = glb();
  size_t triangles = 0;
  for (auto _ : state) {
    // The stream copies the GLB and starts at its first byte in each iteration; that copy is part
    // of the measured time.
    std::istringstream stream(bytes);
    std::vector<std::shared_ptr<vrdx::Content>> results;
    std::wstring warnings;
    gltf::GLTFDecoder().decode(results, stream, nullptr, L"builtin:grid.glb", nullptr, warnings);
    // The cast is unchecked and relies on the first result being a geometry. at(0) throws if the
    // decoder returned nothing.
    const auto& geometry = static_cast<const vrdx::Geometry&>(*results.at(0));
    triangles = geometry.getMeshes().at(0)->getFaceCount();
    benchmark::DoNotOptimize(results);
  }
  state.counters["triangles"] = static_cast<double>(triangles);
  reportMemory(state);
}
// The iteration count is fixed at three. Benchmarks run in the order of registration, so the peak
// is read here before the two peer loaders have run.
BENCHMARK(BM_GLTFDecoderGlb)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_AssimpReadFileFromMemory(benchmark::State& state) {
  const std::string& bytes = glb();
  size_t triangles = 0;
  for (auto _ : state) {
    Assimp::Importer importer;
    // The flags value 0 asks for no post-processing, and the "glb" hint stands in for a file
    // extension. The scene belongs to the importer and must not outlive it.
    const aiScene* scene = importer.ReadFileFromMemory(bytes.data(), bytes.size(), 0, "glb");
    triangles = scene != nullptr ? scene->mMeshes[0]->mNumFaces : 0;
    benchmark::DoNotOptimize(scene);
  }
  state.counters["triangles"] = static_cast<double>(triangles);
}
BENCHMARK(BM_AssimpReadFileFromMemory)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TinyGltfLoadBinaryFromMemory(benchmark::State& state) {
  const std::string& bytes = glb();
  for (auto _ : state) {
    tinygltf::TinyGLTF loader;
    // This callback replaces image decoding and reports success without doing anything, so a GLB
    // with images would still load.
    loader.SetImageLoader([](tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*,
                             int, void*) { return true; },
                          nullptr);
    tinygltf::Model model;
    std::string error, warning;
    const bool loaded =
        loader.LoadBinaryFromMemory(&model, &error, &warning, reinterpret_cast<const unsigned char*>(bytes.data()),
                                    static_cast<unsigned int>(bytes.size()));
    benchmark::DoNotOptimize(loaded);
  }
}
BENCHMARK(BM_TinyGltfLoadBinaryFromMemory)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
