//===- bench/shapeops/ScatterBench.cpp - scatter and the uv insertion ------===//
//
// scatter(scope) of 10^5 points with an empty successor against its floor:
// a bare loop of the same generator draws, frame mapping and child copies.
// Surface gaussian scatter on a 10^4-triangle mesh, and its closest-point
// search as the literal scan over every triangle against the tree search.
// insertMeshAlongUV of a 1,000-face asset over 1,000 quads of 4 cells each
// against its floor: the bare copy and translation of the asset per cell.
//
//===----------------------------------------------------------------------===//
#include "core/derivation/DerivationContext.h"
#include "core/processor/Processor.h"
#include "core/shapeops/Scatter.h"
#include "core/shapes/Shape.h"

#include "util/cutting/AlongUVInsertion.h"
#include "util/mesh/GeometryAssetProxy.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using V = util::Vector3<double>;

constexpr int kScopePoints = 100000;

struct ScatterWorld {
  ScatterWorld() : processor(std::make_shared<DerivationContext>(), false, false, nullptr) {
    auto shape = std::make_unique<Shape>();
    shape->mScopeSize = V(10, 5, 3);
    shape->mScopePosition = V(1, 2, 3);
    shape->mScopeRotation = V(30, 45, 0);
    processor.mShapeStack.push(std::move(shape));
  }
  Shape& shape() { return *processor.mShapeStack.top(false); }
  Processor processor;
};

void BM_ScatterScope(benchmark::State& state) {
  ScatterWorld world;
  int64_t children = 0;
  const ShapeOps::ScatterChildDeriver empty = [&children](Shape&, int32_t) { ++children; };
  ShapeOps::ScatterPoints points;
  for (auto _ : state) {
    ShapeOps::distributeScatterPoints(world.processor, ShapeOps::DOMAIN_SCOPE, kScopePoints, true,
                                      ShapeOps::MEAN_CENTER, 1, ShapeOps::kScatterDefaultDeviation, points);
    ShapeOps::deriveScatteredShapes(world.processor, points, 0, empty);
  }
  state.counters["children"] = benchmark::Counter(double(children) / double(state.iterations()));
}
BENCHMARK(BM_ScatterScope)->Unit(benchmark::kMillisecond);

// The floor: the same draws and frame, one child copy per point.
void BM_BareDrawsAndCopies(benchmark::State& state) {
  ScatterWorld world;
  Shape& parent = world.shape();
  const GeometryAssetProxyRef point = world.processor.insertGeometryAsset(L"builtin:point", nullptr, true);
  std::vector<V> points;
  for (auto _ : state) {
    const util::Matrix<double> S = parent.getScopeMatrixScaled();
    points.clear();
    points.reserve(kScopePoints);
    for (int i = 0; i < kScopePoints; ++i) {
      const double u1 = parent.mRandom.uniform();
      const double u2 = parent.mRandom.uniform();
      const double u3 = parent.mRandom.uniform();
      V p;
      S.transformPoint(p, V(u1, u2, u3));
      points.push_back(p);
    }
    for (const V& p : points) {
      auto child = std::make_unique<Shape>(parent, true);
      child->setGeometryProxy(point);
      child->mScopeSize = V(0, 0, 0);
      child->mScopePosition = p;
      child->mScopeRotation = V(0, 0, 0);
      benchmark::DoNotOptimize(child.get());
    }
  }
}
BENCHMARK(BM_BareDrawsAndCopies)->Unit(benchmark::kMillisecond);

/// An n x n grid of quads over [0, 1]^2 at height y, each quad as two
/// triangles when \p triangles is set.
util::Mesh grid(int n, double y, bool triangles) {
  util::Mesh mesh("grid");
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i)
      mesh.mVertexCoords.emplace_back(double(i) / n, y + 0.05 * ((i + j) % 3), double(j) / n);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const uint32_t a = static_cast<uint32_t>(j * (n + 1) + i);
      const uint32_t b = a + 1, c = a + static_cast<uint32_t>(n + 2), d = a + static_cast<uint32_t>(n + 1);
      if (triangles) {
        mesh.mFaces.emplace_back(util::IndexList{a, d, c});
        mesh.mFaces.emplace_back(util::IndexList{a, c, b});
      } else {
        mesh.mFaces.emplace_back(util::IndexList{a, d, c, b});
      }
    }
  mesh.updateFaceNormals();
  return mesh;
}

void BM_ScatterSurfaceGaussian(benchmark::State& state) {
  ScatterWorld world;
  world.shape().setGeometryProxy(GeometryAssetProxyRef(new GeometryAssetProxy("grid", new util::Mesh(grid(71, 0.0, true)))));
  world.shape().mScopeRotation = V(0, 0, 0);
  world.shape().fitScopeToGeometry(false);
  ShapeOps::ScatterPoints points;
  const auto n = static_cast<double>(state.range(0));
  for (auto _ : state)
    ShapeOps::distributeScatterPoints(world.processor, ShapeOps::DOMAIN_SURFACE, n, false, ShapeOps::MEAN_CENTER, 1,
                                      0.2, points);
  state.counters["triangles"] = 2.0 * 71 * 71;
}
BENCHMARK(BM_ScatterSurfaceGaussian)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

/// 1,000 queries over the 10^4 triangles of the grid: the literal scan
/// and the tree search that gives the same answers.
std::vector<V> queries() {
  std::vector<V> out;
  for (int i = 0; i < 1000; ++i)
    out.emplace_back((i % 37) / 37.0, 0.3 * ((i % 7) - 3), (i % 41) / 41.0);
  return out;
}

void BM_ClosestPointScan(benchmark::State& state) {
  const util::Mesh triangles = grid(71, 0.0, true);
  const std::vector<V> points = queries();
  for (auto _ : state)
    for (const V& p : points) {
      V point, normal;
      ShapeOps::closestPointOnMesh(triangles, p, point, normal);
      benchmark::DoNotOptimize(point.x);
    }
}
BENCHMARK(BM_ClosestPointScan)->Unit(benchmark::kMillisecond);

void BM_ClosestPointTree(benchmark::State& state) {
  const util::Mesh triangles = grid(71, 0.0, true);
  const std::vector<V> points = queries();
  for (auto _ : state) {
    const ShapeOps::ClosestPointSearch search(triangles);
    for (const V& p : points) {
      V point, normal;
      search.find(p, point, normal);
      benchmark::DoNotOptimize(point.x);
    }
  }
}
BENCHMARK(BM_ClosestPointTree)->Unit(benchmark::kMillisecond);

/// 1,000 quads side by side, each over uv (2i, 0)-(2i + 2, 2): 4 cells.
util::Mesh quadRow() {
  util::Mesh mesh("target");
  for (int i = 0; i < 1000; ++i) {
    const uint32_t v = static_cast<uint32_t>(mesh.mVertexCoords.size());
    const double x = 2.0 * i;
    for (const V& p : {V(x, 0, 0), V(x, 0, 2), V(x + 2, 0, 2), V(x + 2, 0, 0)}) {
      mesh.mVertexCoords.push_back(p);
      mesh.mUVSets[0].emplace_back(p.x, -p.z);
    }
    util::MeshFace face(util::IndexList{v, v + 1, v + 2, v + 3});
    const uint32_t uvs[] = {v, v + 1, v + 2, v + 3};
    face.mIndexLayers.setLayer(0, uvs, 4);
    mesh.mFaces.push_back(face);
  }
  mesh.updateFaceNormals();
  return mesh;
}

void BM_InsertMeshAlongUV(benchmark::State& state) {
  const util::Mesh asset = grid(22, 0.1, false); // 484 quads ...
  util::Mesh tile = asset;
  tile.append(grid(22, 0.5, false), false, false); // ... twice: 968 faces
  const util::Mesh target = quadRow();
  const util::Matrix<double> identity;
  for (auto _ : state) {
    uint8_t flags = 0;
    std::unique_ptr<util::Mesh> result =
        util::insertMeshAlongUV(tile, identity, 0, target, identity, 1.0, false, flags, nullptr);
    benchmark::DoNotOptimize(result.get());
  }
  state.counters["faces"] = double(tile.mFaces.size());
}
BENCHMARK(BM_InsertMeshAlongUV)->Unit(benchmark::kMillisecond);

// The floor: a copy of the asset per cell, translated into it, appended.
void BM_BareCopyPerCell(benchmark::State& state) {
  util::Mesh tile = grid(22, 0.1, false);
  tile.append(grid(22, 0.5, false), false, false);
  for (auto _ : state) {
    util::Mesh result("result");
    for (int i = 0; i < 1000; ++i)
      for (int k = 0; k < 2; ++k)
        for (int j = -2; j < 0; ++j) {
          util::Mesh copy(tile);
          const V offset(2.0 * i + k, 0.0, j);
          for (V& p : copy.mVertexCoords)
            p += offset;
          result.appendArrays(copy.mVertexCoords, copy.mVertexNormals, copy.mUVSets, copy.mFaces, copy.mPoints,
                              copy.mLines, copy.mHoles, copy.mVertexLayers, copy.mMaterial, copy.mMaterials,
                              copy.mMaterialStarts, copy.mTagSets, true, false);
        }
    benchmark::DoNotOptimize(result.mVertexCoords.data());
  }
}
BENCHMARK(BM_BareCopyPerCell)->Unit(benchmark::kMillisecond);

} // namespace
