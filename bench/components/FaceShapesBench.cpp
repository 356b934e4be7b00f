//===- bench/components/FaceShapesBench.cpp -------------------------------===//
//
// comp(f) child shapes of a 100 x 100 grid of quads (10^4 faces, a gently
// rippled sheet), aligned, without successors: every face component made
// into a shape and deleted, without and with trim planes, against the floor
// of a bare loop that cuts each face out (extractFaceAsMesh), wraps it in a
// proxy and copies the parent shape; and comp(f) { all: X } as a whole
// against that child loop.
//
//===----------------------------------------------------------------------===//
#include "core/components/CompSplit.h"
#include "core/components/Component.h"
#include "core/components/ComponentExtraction.h"
#include "core/components/ComponentGeometry.h"
#include "core/components/ComponentSource.h"
#include "core/derivation/DerivationContext.h"
#include "core/processor/Processor.h"
#include "core/shapes/Shape.h"
#include "core/splits/SplitNode.h"
#include "util/FaceHoleMap.h"
#include "util/Mesh.h"
#include "util/mesh/GeometryAssetProxy.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr uint32_t kSide = 100;

util::Mesh* gridMesh() {
  std::vector<util::Vector3<double>> coords;
  for (uint32_t i = 0; i <= kSide; ++i)
    for (uint32_t j = 0; j <= kSide; ++j)
      coords.emplace_back(double(j), 0.3 * std::sin(0.05 * i) * std::cos(0.07 * j), double(i));
  std::vector<util::MeshFace> faces;
  for (uint32_t i = 0; i < kSide; ++i)
    for (uint32_t j = 0; j < kSide; ++j) {
      const uint32_t a = i * (kSide + 1) + j;
      faces.emplace_back(util::IndexList{a, a + kSide + 1, a + kSide + 2, a + 1});
    }
  auto* grid = new util::Mesh("grid", coords, faces);
  grid->updateFaceNormals();
  return grid;
}

struct Scene {
  Scene() {
    mParent.setGeometryProxy(GeometryAssetProxyRef(new GeometryAssetProxy("grid", gridMesh())));
    mParent.fitScopeToGeometry(false);
    mParent.mPivotPosition = util::Vector3<double>(5, 1, -3);
    mParent.mScopeRotation = util::Vector3<double>(0, 30, 0);
    applyComponentGeometry(mParent, mSources);
    extractComponents(COMP_SELECTOR_FACES, mSources, mComponents, false, false);
    // The maps the shapes use are built once per comp call; keep them out
    // of every iteration alike.
    mSources[0]->getHoleMap();
    mSources[0]->getEdgeMap();
  }
  Shape mParent;
  std::vector<std::unique_ptr<ComponentSource>> mSources;
  std::vector<std::unique_ptr<Component>> mComponents;
};

Scene& scene() {
  static Scene s;
  return s;
}

void faceChildren(benchmark::State& state, double trimPlaneSize, bool align = true) {
  Scene& s = scene();
  size_t planes = 0;
  for (auto _ : state) {
    for (const std::unique_ptr<Component>& component : s.mComponents) {
      std::unique_ptr<Shape> child = component->createShape(s.mParent, align, trimPlaneSize, nullptr);
      planes += child->mTrimPlanes.size();
      benchmark::DoNotOptimize(child.get());
    }
  }
  state.counters["trim planes per face"] =
      double(planes) / double(state.iterations()) / double(s.mComponents.size());
}

void BM_FaceChildren(benchmark::State& state) { faceChildren(state, 0.0); }
BENCHMARK(BM_FaceChildren)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_FaceChildrenWithTrimPlanes(benchmark::State& state) { faceChildren(state, 100.0); }
BENCHMARK(BM_FaceChildrenWithTrimPlanes)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_FaceChildrenUnaligned(benchmark::State& state) { faceChildren(state, 0.0, false); }
BENCHMARK(BM_FaceChildrenUnaligned)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

// comp(f) { all: X } with an empty successor: extraction, selection and
// the aligned children, against the child loop above.
void BM_CompAllFaces(benchmark::State& state) {
  Scene& s = scene();
  auto context = std::make_shared<DerivationContext>();
  context->mSettings.trimPlanesComputeSize = state.range(0) != 0 ? 100.0 : 0.0;
  Processor processor(context, false, false, nullptr);
  processor.mShapeStack.push(std::make_unique<Shape>(s.mParent, false));
  GC::CSplitNode pattern;
  auto all = std::make_shared<GC::CSplitNode>();
  all->mSelector = 12;
  pattern.addChild(all);
  size_t children = 0;
  for (auto _ : state) {
    compSplit(processor, COMP_SELECTOR_FACES, true, pattern, [&children](Shape&, int32_t) { ++children; });
    processor.mOccluderShapes.clear();
  }
  state.counters["children"] = double(children) / double(state.iterations());
}
BENCHMARK(BM_CompAllFaces)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_FloorExtractProxyCopy(benchmark::State& state) {
  Scene& s = scene();
  const util::Mesh& mesh = *s.mSources[0]->mMesh;
  const util::FaceHoleMap& holes = s.mSources[0]->getHoleMap();
  for (auto _ : state) {
    for (uint32_t f = 0; f < mesh.mFaces.size(); ++f) {
      auto child = std::make_unique<Shape>(s.mParent, true);
      child->setGeometryProxy(
          GeometryAssetProxyRef(new GeometryAssetProxy("from component split",
                                                       mesh.extractFaceAsMesh(holes, f, nullptr).release())));
      benchmark::DoNotOptimize(child.get());
    }
  }
}
BENCHMARK(BM_FloorExtractProxyCopy)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

} // namespace
