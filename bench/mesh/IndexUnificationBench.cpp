//===- bench/mesh/IndexUnificationBench.cpp - One index per corner --------===//
//
// unifyIndicesAllSets on a grid of 250,000 quads (1,000,000 corners) with
// flat-shaded normals (one per face), uv sets 0 and 1 per vertex and uv set 2
// per corner: about a million distinct (vertex, normal, uv0, uv1, uv2)
// tuples. Floor: a bare pass over the same corners that numbers the tuples
// with one std::unordered_map and writes each corner's new index (no library
// does this job on index tuples). Target: at most 1.5 times the floor.
//
//===----------------------------------------------------------------------===//
#include "util/HashCombine.h"
#include "util/Mesh.h"

#include <benchmark/benchmark.h>

#include <array>
#include <unordered_map>

namespace {

constexpr uint32_t kCells = 500;

util::Mesh gridMesh() {
  const uint32_t side = kCells + 1;
  util::Mesh mesh("grid");
  for (uint32_t i = 0; i < side; ++i)
    for (uint32_t j = 0; j < side; ++j) {
      mesh.mVertexCoords.emplace_back(i, 0, j);
      mesh.mUVSets[0].emplace_back(i, j);
      mesh.mUVSets[1].emplace_back(j, i);
    }
  for (uint32_t i = 0; i < kCells; ++i)
    for (uint32_t j = 0; j < kCells; ++j) {
      const uint32_t f = uint32_t(mesh.mFaces.size());
      util::MeshFace face({i * side + j, i * side + j + 1, (i + 1) * side + j + 1, (i + 1) * side + j});
      face.mNormalIndices.assign(4, f);
      mesh.mVertexNormals.emplace_back(0, 1, 0);
      uint32_t perCorner[4];
      for (uint32_t c = 0; c < 4; ++c) {
        perCorner[c] = uint32_t(mesh.mUVSets[2].size());
        mesh.mUVSets[2].emplace_back(c, f);
      }
      face.mIndexLayers.setLayer(0, face.mVertexIndices.data(), 4);
      face.mIndexLayers.setLayer(1, face.mVertexIndices.data(), 4);
      face.mIndexLayers.setLayer(2, perCorner, 4);
      mesh.mFaces.push_back(face);
    }
  return mesh;
}

const util::Mesh& sourceMesh() {
  static const util::Mesh mesh = gridMesh();
  return mesh;
}

void BM_UnifyIndicesAllSets(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    util::Mesh mesh = sourceMesh();
    state.ResumeTiming();
    mesh.unifyIndicesAllSets();
    benchmark::DoNotOptimize(mesh.mVertexCoords.data());
    state.PauseTiming();
    { util::Mesh gone = std::move(mesh); }
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kCells * kCells * 4);
}
BENCHMARK(BM_UnifyIndicesAllSets)->Unit(benchmark::kMillisecond);

using Key = std::array<uint32_t, 5>;
struct KeyHash {
  size_t operator()(const Key& key) const {
    uint64_t hash = 0;
    for (uint32_t v : key)
      hash = util::hashCombine(hash, v);
    return hash;
  }
};

void BM_UnorderedMapFloor(benchmark::State& state) {
  const util::Mesh& mesh = sourceMesh();
  for (auto _ : state) {
    std::unordered_map<Key, uint32_t, KeyHash> numbers;
    std::vector<uint32_t> corners;
    corners.reserve(size_t(kCells) * kCells * 4);
    for (const util::MeshFace& face : mesh.mFaces)
      for (uint32_t c = 0; c < 4; ++c) {
        const Key key{face.mVertexIndices[c], face.mNormalIndices[c], face.mIndexLayers.at(0, c),
                      face.mIndexLayers.at(1, c), face.mIndexLayers.at(2, c)};
        corners.push_back(numbers.emplace(key, uint32_t(numbers.size())).first->second);
      }
    benchmark::DoNotOptimize(corners.data());
  }
  state.SetItemsProcessed(state.iterations() * kCells * kCells * 4);
}
BENCHMARK(BM_UnorderedMapFloor)->Unit(benchmark::kMillisecond);

} // namespace
