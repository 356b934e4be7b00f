//===- bench/derivation/EdgeAttributeBench.cpp - Edge values at a facade --===//
//
// edgeAttr$getString at one facade of a polygonal circle of 10 to 10,000
// edges, against the one linear pass no look-up can skip: mapping every
// vertex of the initial geometry into the facade's plane frame.
//
//===----------------------------------------------------------------------===//
#include "core/derivation/EdgeAttributes.h"
#include "core/shapes/Shape.h"

#include "util/Mesh.h"
#include "util/OrientedFrame.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using V = util::Vector3<double>;

/// A circle of \p n corners with unit edges, facing up, as a root shape.
struct Circle {
  explicit Circle(size_t n) {
    const double r = 0.5 / std::sin(M_PI / double(n));
    util::IndexList corners;
    for (size_t k = 0; k < n; ++k) {
      const double t = 2.0 * M_PI * double(k) / double(n);
      points.push_back(V(r * std::cos(t), 0, -r * std::sin(t)));
      corners.push_back(static_cast<uint32_t>(k));
    }
    util::Mesh mesh("circle", points, std::vector<util::MeshFace>{util::MeshFace(corners)});
    mesh.updateFaceNormals();
    root.setGeometryProxy(GeometryAssetProxyRef(new GeometryAssetProxy("circle", new util::Mesh(mesh))));
    const util::BoundingBox box = root.mGeometry->getBoundingBox();
    root.mScopePosition = V(box[0], box[1], box[2]);
    root.mScopeSize = V(box[3] - box[0], 1, box[5] - box[2]);
    auto strings = std::make_unique<EdgeAttributes::StringMap>();
    std::vector<std::wstring>& values = (*strings)[L"street"];
    for (size_t k = 0; k < n; ++k)
      values.push_back(L"street " + std::to_wstring(k));
    edges = std::make_unique<EdgeAttributes>(&root, nullptr, nullptr, std::move(strings));
    // The facade on edge 0, facing outward.
    V x = points[1] - points[0];
    x.normalize();
    const V up(0, 1, 0), z = x.cross(up);
    double rx, ry, rz;
    util::computeOrientedFrame(x, up, z, rx, ry, rz);
    facade.setGeometryProxy(GeometryAssetProxyRef(
        new GeometryAssetProxy("facade", new util::Mesh("quad", {V(0, 0, 0), V(1, 0, 0), V(1, 1, 0), V(0, 1, 0)},
                                                        std::vector<util::MeshFace>{util::MeshFace({0, 1, 2, 3})}))));
    facade.mGeometry->mMeshes[0]->updateFaceNormals();
    facade.mPivotPosition = points[0];
    facade.mPivotOrientation = V(rx, ry, rz);
    facade.mScopeSize = V(1, 10, 1);
    edges->getEdgeMesh();
  }
  std::vector<V> points;
  Shape root, facade;
  std::unique_ptr<EdgeAttributes> edges;
};

void BM_EdgeAttrGetString(benchmark::State& state) {
  const Circle circle(static_cast<size_t>(state.range(0)));
  for (auto _ : state)
    benchmark::DoNotOptimize(circle.edges->getString(circle.facade, L"street"));
  if (circle.edges->getString(circle.facade, L"street") != L"street 0")
    state.SkipWithError("wrong edge");
}

// Step 8 alone: every vertex of the edge mesh into the facade's plane frame.
void BM_MapVerticesIntoPlaneFrame(benchmark::State& state) {
  const Circle circle(static_cast<size_t>(state.range(0)));
  const util::Mesh& mesh = circle.edges->getEdgeMesh();
  const V c = circle.points[0], a(1, 0, 0), b(0, 0, 1);
  for (auto _ : state) {
    double sx = 0, sy = 0;
    for (const util::MeshFace& face : mesh.mFaces)
      for (const uint32_t v : face.mVertexIndices) {
        const V d = mesh.mVertexCoords[v] - c;
        sx += d.dot(b);
        sy += d.dot(a);
      }
    benchmark::DoNotOptimize(sx);
    benchmark::DoNotOptimize(sy);
  }
}

// A copy of the footprint lifted above it: as wide as the footprint, so the
// cutting step meets every edge of one side.
void BM_EdgeAttrGetStringOfTop(benchmark::State& state) {
  const Circle circle(static_cast<size_t>(state.range(0)));
  std::vector<V> lifted;
  util::IndexList corners;
  for (const V& p : circle.points) {
    corners.push_back(static_cast<uint32_t>(lifted.size()));
    lifted.push_back(p + V(0, 5, 0));
  }
  Shape top;
  util::Mesh mesh("top", lifted, std::vector<util::MeshFace>{util::MeshFace(corners)});
  mesh.updateFaceNormals();
  top.setGeometryProxy(GeometryAssetProxyRef(new GeometryAssetProxy("top", new util::Mesh(mesh))));
  const util::BoundingBox box = top.mGeometry->getBoundingBox();
  top.mScopePosition = V(box[0], box[1], box[2]);
  top.mScopeSize = V(box[3] - box[0], 1, box[5] - box[2]);
  for (auto _ : state)
    benchmark::DoNotOptimize(circle.edges->getString(top, L"street"));
}

BENCHMARK(BM_EdgeAttrGetString)->RangeMultiplier(10)->Range(10, 10000);
BENCHMARK(BM_EdgeAttrGetStringOfTop)->RangeMultiplier(10)->Range(10, 10000);
BENCHMARK(BM_MapVerticesIntoPlaneFrame)->RangeMultiplier(10)->Range(10, 10000);

} // namespace
