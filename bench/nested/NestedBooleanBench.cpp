//===- bench/nested/NestedBooleanBench.cpp - union through the operation --===//
//
// combineBooleanOperands (the body of union once its operands exist: own
// copies placed in one frame, tags, the engine, the result installed on the
// current shape) on two icosphere shapes offset by half a radius, against
// the bare MeshBoolean::compute and createResult on the same placed meshes
// (the floor), and CGAL's corefine_and_compute_union (inexact
// constructions) on the same triangles. Argument: the icosphere level (4:
// 5,120 triangles per operand, 5: 20,480). Items are triangles of both
// operands.
//
//===----------------------------------------------------------------------===//
#include "bench/boolean/CgalBooleanPeer.h"
#include "core/derivation/AutoTags.h"
#include "core/nested/BooleanOperation.h"
#include "core/shapes/Shape.h"
#include "tests/support/MeshFixtures.h"
#include "tests/support/ShapeOpsFixture.h"
#include "util/Mesh.h"
#include "util/boolean/MeshBoolean.h"
#include "util/mesh/GeometryAssetProxy.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <utility>

namespace {

util::Mesh icosphere(int levels, const util::Vector3<double>& centre) {
  util::Mesh mesh = vrdtest::icosphereMesh(levels);
  for (auto& p : mesh.mVertexCoords)
    for (int k = 0; k < 3; ++k)
      p[k] = std::round((p[k] + centre[k]) * 1e6) / 1e6;
  mesh.updateFaceNormals();
  mesh.invalidateCaches();
  return mesh;
}

std::pair<util::Mesh, util::Mesh> operands(int level) {
  return {icosphere(level, {0, 0, 0}), icosphere(level, {0.3, 0.3, 0.2})};
}

std::unique_ptr<Shape> shapeOf(const util::Mesh& mesh) {
  auto shape = std::make_unique<Shape>();
  shape->setGeometryProxy(GeometryAssetProxyRef(new GeometryAssetProxy("operand", new util::Mesh(mesh))));
  shape->fitScopeToGeometry(false);
  return shape;
}

void BM_UnionOperation(benchmark::State& state) {
  const auto [a, b] = operands(int(state.range(0)));
  const auto shapeA = shapeOf(a);
  const auto shapeB = shapeOf(b);
  vrdtest::ShapeOpsFixture fixture;
  for (auto _ : state)
    if (!nested::combineBooleanOperands(fixture.processor(), nested::UNION, L"union", fixture.shape(), shapeA.get(),
                                        shapeB.get())) {
      state.SkipWithError("union failed");
      return;
    }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(a.mFaces.size() + b.mFaces.size()));
}

void BM_UnionEngine(benchmark::State& state) {
  const auto [a, b] = operands(int(state.range(0)));
  const util::Tag& cut = AutoTags::getNames().mTags.at(28);
  for (auto _ : state) {
    util::MeshBoolean engine(a, b);
    if (!engine.compute(false)) {
      state.SkipWithError("compute failed");
      return;
    }
    benchmark::DoNotOptimize(engine.createResult(0, &cut));
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(a.mFaces.size() + b.mFaces.size()));
}

vrdbench::PeerMesh toPeer(const util::Mesh& mesh) {
  vrdbench::PeerMesh out;
  for (const auto& p : mesh.mVertexCoords)
    out.mPoints.push_back({p.x, p.y, p.z});
  for (const auto& f : mesh.mFaces)
    out.mTriangles.push_back({f.mVertexIndices[0], f.mVertexIndices[1], f.mVertexIndices[2]});
  return out;
}

void BM_UnionCgal(benchmark::State& state) {
  const auto [a, b] = operands(int(state.range(0)));
  vrdbench::CgalUnionPeer peer(toPeer(a), toPeer(b), false);
  for (auto _ : state) {
    state.PauseTiming();
    peer.reload();
    state.ResumeTiming();
    if (peer.unite() == 0) {
      state.SkipWithError("CGAL refused");
      return;
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(a.mFaces.size() + b.mFaces.size()));
}

BENCHMARK(BM_UnionOperation)->Arg(4)->Arg(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnionEngine)->Arg(4)->Arg(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnionCgal)->Arg(4)->Arg(5)->Unit(benchmark::kMillisecond);

} // namespace
