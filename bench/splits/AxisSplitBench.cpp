//===- bench/splits/AxisSplitBench.cpp - Splits and the uv unwarper --------===//
//
// split(y) of a 10^5-face shape into 100 parts (layout, kernel, children,
// an empty successor) against the bare slab kernel on the same mesh and
// cuts; and the uv unwarper over 10^5 triangles against triangulating the
// same mesh.
//
//===----------------------------------------------------------------------===//
#include "core/derivation/DerivationContext.h"
#include "core/processor/Processor.h"
#include "core/shapes/Shape.h"
#include "core/splits/AxisSplit.h"
#include "core/splits/SplitNode.h"

#include "util/Triangulator.h"
#include "util/cutting/MeshSplits.h"
#include "util/triangulation/UVUnwarper.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

/// An n x n quad grid over [0, 1]^2 in the xy plane, uv set 0 = (x, y).
util::Mesh grid(uint32_t n) {
  std::vector<util::Vector3<double>> coords;
  std::vector<util::Vector2<double>> uvs;
  for (uint32_t j = 0; j <= n; ++j)
    for (uint32_t i = 0; i <= n; ++i) {
      const double x = double(i) / n, y = double(j) / n;
      coords.emplace_back(x, y, 0.0);
      uvs.emplace_back(x * x, y);
    }
  std::vector<util::MeshFace> faces;
  faces.reserve(size_t(n) * n);
  for (uint32_t j = 0; j < n; ++j)
    for (uint32_t i = 0; i < n; ++i) {
      const uint32_t a = j * (n + 1) + i;
      const uint32_t corners[] = {a, a + 1, a + n + 2, a + n + 1};
      util::MeshFace face{util::IndexList(corners, corners + 4)};
      face.mIndexLayers.setLayer(0, corners, 4);
      faces.push_back(face);
    }
  util::Mesh mesh("grid", coords, faces);
  mesh.mUVSets[0] = uvs;
  mesh.updateFaceNormals();
  return mesh;
}

const util::Vector3<double> kScope(10.0, 10.0, 0.0);

GeometryAssetProxyRef gridProxy(uint32_t n) {
  return GeometryAssetProxyRef(new GeometryAssetProxy("grid", new util::Mesh(grid(n))));
}

/// A repeat root of one ABS 0.1 leaf: 100 parts over 10.
std::shared_ptr<GC::SSplitNode> hundredParts() {
  auto root = std::make_shared<GC::SSplitNode>();
  root->mRepeat = true;
  auto leaf = std::make_shared<GC::SNLeaf>();
  leaf->mConstraint = GC::SCALE_ABS;
  leaf->mValueConstant = 0.1;
  root->addChild(leaf);
  return root;
}

void BM_SplitY(benchmark::State& state) {
  auto context = std::make_shared<DerivationContext>();
  Processor processor(context, false, false, nullptr);
  auto shape = std::make_unique<Shape>();
  shape->setGeometryProxy(gridProxy(316));
  shape->mScopeSize = kScope;
  processor.mShapeStack.push(std::move(shape));
  const auto pattern = hundredParts();
  int64_t children = 0;
  const splits::ChildDeriver empty = [&children](Shape&, int32_t) { ++children; };
  for (auto _ : state)
    splits::splitXYZ(processor, 1, true, *pattern, empty);
  state.counters["children"] = benchmark::Counter(double(children) / double(state.iterations()));
}
BENCHMARK(BM_SplitY)->Unit(benchmark::kMillisecond);

void BM_BareAxisKernel(benchmark::State& state) {
  const GeometryAssetProxyRef proxy = gridProxy(316);
  std::vector<double> cuts;
  for (int i = 1; i < 100; ++i)
    cuts.push_back(0.1 * i);
  cuts.push_back(11.0);
  std::vector<GeometryAssetProxyRef> pieces;
  for (auto _ : state) {
    util::splitMeshesAlongAxis(*proxy, kScope, 1, cuts, pieces, nullptr);
    benchmark::DoNotOptimize(pieces.data());
  }
}
BENCHMARK(BM_BareAxisKernel)->Unit(benchmark::kMillisecond);

void BM_UVUnwarper(benchmark::State& state) {
  const GeometryAssetProxyRef proxy = gridProxy(224);
  for (auto _ : state) {
    const util::UVUnwarper unwarper(*proxy, kScope, 0, 0);
    benchmark::DoNotOptimize(unwarper.unwarpedEnd());
  }
}
BENCHMARK(BM_UVUnwarper)->Unit(benchmark::kMillisecond);

void BM_BareTriangulation(benchmark::State& state) {
  const GeometryAssetProxyRef proxy = gridProxy(224);
  util::Triangulator triangulator;
  for (auto _ : state) {
    const std::unique_ptr<util::Mesh> triangles = triangulator.triangulateMesh(*proxy->mMeshes[0], nullptr, false);
    benchmark::DoNotOptimize(triangles.get());
  }
}
BENCHMARK(BM_BareTriangulation)->Unit(benchmark::kMillisecond);

} // namespace
