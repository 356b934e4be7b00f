//===- bench/mesh/TransferJoinBench.cpp - Attribute transfer, T-junction joins ===//
//
// MeshAttributeTransfer::apply with 10^2 to 10^5 captured triangles onto 10^3
// to 10^5 target corners (uvs and normals), its weight search bucketed by a
// grid over the flattened triangles; the baseline is the plain linear weight
// search (every corner against every triangle) on the same inputs. And
// joinFacesAtOverlappingEdges on footprints of 10^2 to 10^4 unit squares whose
// odd rows are shifted by half a unit, its partners taken from a grid of edge
// boxes; the baseline is the plain scan over every later edge. The scan
// restarts from the group's first face after every join, so both stay
// quadratic in the number of joins; the figures record how fast.
//
//===----------------------------------------------------------------------===//
#include "util/Mesh.h"
#include "util/MeshAttributeTransfer.h"
#include "util/Triangulator.h"
#include "util/meshrepair/PairwiseSearch.h"

#include "core/materials/PlenwickShader.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

using util::IndexList;
using util::Mesh;
using util::MeshFace;
using V = util::Vector3<double>;

// An n x n grid of quads over the unit square in the xz plane, facing up, with
// uv set 0 = (x, z) and one normal: 2n² captured triangles.
Mesh capturedGrid(int n) {
  Mesh mesh("source");
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) {
      mesh.mVertexCoords.emplace_back(double(i) / n, 0.0, double(j) / n);
      mesh.mUVSets[0].emplace_back(double(i) / n, double(j) / n);
    }
  mesh.mVertexNormals = {V(0, 1, 0)};
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const uint32_t a = uint32_t(j * (n + 1) + i), b = a + 1, c = a + uint32_t(n + 1), d = c + 1;
      MeshFace face(IndexList{a, c, d, b});
      face.mNormalIndices.assign(4, 0);
      face.mIndexLayers.setLayer(0, face.mVertexIndices.data(), 4);
      mesh.mFaces.push_back(face);
    }
  mesh.updateFaceNormals();
  return mesh;
}

// Quads of a grid inside the unit square: 4 corners each, about \p corners in all.
Mesh targetGrid(int corners) {
  const int n = std::max(1, int(std::sqrt(corners / 4.0)));
  Mesh mesh("target");
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i)
      mesh.mVertexCoords.emplace_back(0.05 + 0.9 * i / n, 0.0, 0.05 + 0.9 * j / n);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const uint32_t a = uint32_t(j * (n + 1) + i), b = a + 1, c = a + uint32_t(n + 1), d = c + 1;
      mesh.mFaces.emplace_back(IndexList{a, c, d, b});
    }
  mesh.updateFaceNormals();
  return mesh;
}

// A capture of about state.range(0) triangles and a target of about
// state.range(1) corners.
struct TransferInputs {
  explicit TransferInputs(const benchmark::State& state)
      : source(capturedGrid(std::max(1, int(std::sqrt(state.range(0) / 2.0))))),
        transfer((vrd::definePlenwickShader(), triangulator), source, 0, false),
        target(targetGrid(int(state.range(1)))) {}

  void count(benchmark::State& state) const {
    state.counters["triangles"] = double(transfer.mTriangles->mIndices->size() / 3);
    state.counters["corners"] = double(target.mFaces.size() * 4);
  }

  // The triangulator reads the materials' texture slots of the built-in shader.
  struct BuiltInShader {
    BuiltInShader() { vrd::definePlenwickShader(); }
  } shader;
  const Mesh source;
  util::Triangulator triangulator;
  const util::MeshAttributeTransfer transfer;
  const Mesh target;
};

void BM_AttributeTransferApply(benchmark::State& state) {
  const TransferInputs in(state);
  for (auto _ : state) {
    state.PauseTiming();
    auto mesh = std::make_unique<Mesh>(in.target);
    state.ResumeTiming();
    in.transfer.apply(mesh);
    benchmark::DoNotOptimize(mesh.get());
  }
  in.count(state);
}

// The baseline: the linear weight search once per target corner, as apply
// made it before the grid (it searched every corner, not every vertex).
void BM_LinearInterpolationWeights(benchmark::State& state) {
  const TransferInputs in(state);
  const V up(0, 1, 0);
  for (auto _ : state)
    for (const MeshFace& face : in.target.mFaces)
      for (uint32_t v : face.mVertexIndices) {
        V local;
        in.transfer.mToLocal.transformPoint(local, in.target.mVertexCoords[v]);
        uint32_t i0, i1, i2;
        double w0, w1, w2;
        util::findInterpolationWeights(local, up, *in.transfer.mTriangles, up, i0, i1, i2, w0, w1, w2, false);
        benchmark::DoNotOptimize(w0 + w1 + w2 + i0 + i1 + i2);
      }
  in.count(state);
}

// Rows of unit squares with vertices of their own; odd rows shifted by half.
Mesh shiftedRows(int squares) {
  const int side = std::max(1, int(std::sqrt(double(squares))));
  Mesh mesh("footprint");
  for (int r = 0; r < side; ++r)
    for (int c = 0; c < side; ++c) {
      const double x = c + (r % 2) * 0.5, y = r;
      const uint32_t first = uint32_t(mesh.mVertexCoords.size());
      mesh.mVertexCoords.insert(mesh.mVertexCoords.end(),
                                {V(x, y, 0), V(x + 1, y, 0), V(x + 1, y + 1, 0), V(x, y + 1, 0)});
      mesh.mFaces.emplace_back(IndexList{first, first + 1, first + 2, first + 3});
    }
  mesh.updateFaceNormals();
  return mesh;
}

void BM_JoinFacesAtOverlappingEdges(benchmark::State& state) {
  util::setPairwiseSearch(state.range(1) != 0);
  const Mesh footprint = shiftedRows(int(state.range(0)));
  IndexList all;
  for (uint32_t f = 0; f < footprint.mFaces.size(); ++f)
    all.push_back(f);
  uint64_t joins = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Mesh mesh(footprint);
    state.ResumeTiming();
    joins = mesh.joinFacesAtOverlappingEdges({all}, 8e-4, 3.1372293304598076);
  }
  state.counters["squares"] = double(footprint.mFaces.size());
  state.counters["joins"] = double(joins);
  util::setPairwiseSearch(false);
}

} // namespace

BENCHMARK(BM_AttributeTransferApply)
    ->Unit(benchmark::kMillisecond)
    ->ArgsProduct({{100, 1000, 10000, 100000}, {1000, 10000, 100000}});
BENCHMARK(BM_LinearInterpolationWeights)
    ->Unit(benchmark::kMillisecond)
    ->ArgsProduct({{100, 1000, 10000}, {1000, 10000}});
// Second argument 1: the plain scan.
BENCHMARK(BM_JoinFacesAtOverlappingEdges)
    ->Unit(benchmark::kMillisecond)
    ->ArgNames({"squares", "plain"})
    ->Args({100, 0})
    ->Args({400, 0})
    ->Args({1000, 0})
    ->Args({2500, 0})
    ->Args({10000, 0})
    ->Args({100, 1})
    ->Args({400, 1})
    ->Args({1000, 1})
    ->Iterations(1);
