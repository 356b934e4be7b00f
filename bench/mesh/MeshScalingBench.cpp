//===- bench/mesh/MeshScalingBench.cpp - Append and face compaction -------===//
//
// Scaling from 10^3 to 10^6 faces of two whole-mesh operations: appending a
// mesh of N faces to another of N faces, and removeEmptyFaces on N faces of
// which 10 % are emptied. The meshes are quads with per-corner normals and
// uvs, two material runs and one hole group per 10 faces (face 10k with the
// hole 10k + 1). Target: near-linear, at most 15 times per decade. The copy
// each iteration starts from is not timed. Freed blocks stay in the heap
// (as in a long-running process): otherwise every block above glibc's mmap
// threshold is mapped afresh and first-touch page faults of the virtual
// machine dominate the 10^6 runs.
//
//===----------------------------------------------------------------------===//
#include "util/Mesh.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <random>

namespace {

using V = util::Vector3<double>;

const bool kHeapKeepsBlocks = [] {
  mallopt(M_MMAP_THRESHOLD, 1 << 30);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  return true;
}();

util::Material tinted(double value) {
  util::Shader shader(L"BenchShader");
  const uint64_t key = shader.addKey(L"tint", util::KT_FLOAT, 1);
  util::Material material(shader);
  material.setFloat(key, value);
  return material;
}

util::Mesh quadMesh(uint32_t faceCount, uint32_t seed) {
  std::mt19937 rng(seed);
  util::Mesh mesh("quads");
  const uint32_t columns = 1000;
  const uint32_t rows = faceCount / columns + 2;
  for (uint32_t r = 0; r < rows; ++r)
    for (uint32_t c = 0; c <= columns; ++c)
      mesh.mVertexCoords.emplace_back(double(c), double(r), double(rng() % 100) * 0.01);
  mesh.mVertexNormals.emplace_back(0, 0, 1);
  mesh.mUVSets[0] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  mesh.mFaces.reserve(faceCount);
  for (uint32_t f = 0; f < faceCount; ++f) {
    const uint32_t r = f / columns, c = f % columns, a = r * (columns + 1) + c;
    util::MeshFace face(util::IndexList{a, a + 1, a + columns + 2, a + columns + 1});
    face.mNormalIndices = {0, 0, 0, 0};
    const uint32_t uvs[] = {0, 1, 2, 3};
    face.mIndexLayers.setLayer(0, uvs, 4);
    mesh.mFaces.push_back(face);
  }
  mesh.updateFaceNormals();
  for (uint32_t f = 0; f + 1 < faceCount; f += 10)
    mesh.mHoles.insert(mesh.mHoles.end(), {f, f + 1, util::kNoIndex});
  mesh.setMaterials({tinted(0.25), tinted(0.75)}, {0, faceCount / 2});
  return mesh;
}

void decades(benchmark::internal::Benchmark* b) {
  b->ArgName("faces")->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);
}

void BM_AppendTwoMeshes(benchmark::State& state) {
  const uint32_t n = static_cast<uint32_t>(state.range(0));
  const util::Mesh target = quadMesh(n, 1), source = quadMesh(n, 2);
  for (auto _ : state) {
    state.PauseTiming();
    util::Mesh mesh(target);
    state.ResumeTiming();
    mesh.append(source, true, false);
    benchmark::DoNotOptimize(mesh.mFaces.data());
    state.PauseTiming();
    { util::Mesh gone(std::move(mesh)); }
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AppendTwoMeshes)->Apply(decades);

void BM_RemoveEmptyFaces(benchmark::State& state) {
  const uint32_t n = static_cast<uint32_t>(state.range(0));
  util::Mesh emptied = quadMesh(n, 3);
  std::mt19937 rng(4);
  for (util::MeshFace& face : emptied.mFaces)
    if (rng() % 10 == 0)
      face = util::MeshFace();
  for (auto _ : state) {
    state.PauseTiming();
    util::Mesh mesh(emptied);
    util::IndexList removed;
    state.ResumeTiming();
    mesh.removeEmptyFaces(&removed);
    benchmark::DoNotOptimize(removed.data());
    state.PauseTiming();
    { util::Mesh gone(std::move(mesh)); }
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RemoveEmptyFaces)->Apply(decades);

} // namespace
