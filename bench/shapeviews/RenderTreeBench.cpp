//===- bench/shapeviews/RenderTreeBench.cpp - Whole trees into a host viewport ===//
//
// "/PK/addShapeTreeToRenderer" over 10^5 leaves, each the unit cube, handed
// to a host that only counts, on 0, 4 and 8 worker threads. The floor is a
// bare loop calling the same host's addMesh for the same leaves with
// transforms computed beforehand.
//
//===----------------------------------------------------------------------===//
#include "core/derivation/DerivationContext.h"
#include "core/derivation/ShapeTree.h"
#include "core/generation/GenerateContextImpl.h"
#include "core/materials/PlenwickShader.h"
#include "core/shapes/Shape.h"
#include "core/shapeviews/RendererCommands.h"

#include "util/GeometryUtils.h"
#include "util/Material.h"
#include "util/Triangulator.h"
#include "util/threads/ThreadedExecutorPool.h"
#include "vrdx/RenderRequests.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <vector>

namespace {

constexpr size_t kLeaves = 100000;

class CountingHost final : public vrdx::ShapeTreeRenderRequest {
public:
  void addMesh(const util::Mesh*, const util::Material*, const double* transform, util::Triangulator*) override {
    mMeshes.fetch_add(1, std::memory_order_relaxed);
    benchmark::DoNotOptimize(transform[12]);
  }
  void addShapeMeshes(int32_t, const std::vector<const util::Mesh*>*, const double*) override {}
  void addBoundsMesh(const util::Mesh*) override {}
  std::atomic<uint64_t> mMeshes{0};
};

std::shared_ptr<ShapeTree> makeTree() {
  vrd::definePlenwickShader();
  auto context = std::make_shared<DerivationContext>();
  context->mRootShape = std::make_unique<Shape>();
  auto tree = std::make_shared<ShapeTree>(context);
  for (size_t i = 0; i < kLeaves; ++i) {
    Shape* leaf = new Shape(*tree->getRoot(), true);
    leaf->mScopePosition = {static_cast<double>(i % 317), static_cast<double>(i / 317), 0.0};
    tree->addShape(tree->getRoot(), leaf);
    tree->addLeaf(leaf);
  }
  return tree;
}

void BM_AddShapeTreeToRenderer(benchmark::State& state) {
  const auto tree = makeTree();
  util::ThreadedExecutorPool pool;
  vrdx::GenerateContextImpl context(nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr);
  context.setExecutor(&pool, pool.acquire(static_cast<uint64_t>(state.range(0))));
  const double origin[3] = {0, 0, 0};
  CountingHost host;
  host.origin = origin;
  host.context = &context;
  for (auto _ : state)
    addShapeTreeToRenderer(*tree, host);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kLeaves));
}
BENCHMARK(BM_AddShapeTreeToRenderer)->Arg(0)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FloorBareAddMeshLoop(benchmark::State& state) {
  const auto tree = makeTree();
  CountingHost host;
  util::Triangulator triangulator;
  const util::Material material(util::Shader::getDefaultShader());
  std::vector<util::Matrix<double>> transforms;
  for (const Shape* leaf : tree->getLeaves()) {
    util::Matrix<double> m = leaf->getPivotMatrix();
    util::translateMatrix4(m, leaf->mScopePosition);
    transforms.push_back(util::multiplyMatrix4InPlace(m, leaf->mGeometry->computeScopeTransform(leaf->mScopeSize)));
  }
  for (auto _ : state) {
    size_t i = 0;
    for (const Shape* leaf : tree->getLeaves())
      host.addMesh(leaf->mGeometry->mMeshes[0], &material, transforms[i++].data(), &triangulator);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kLeaves));
}
BENCHMARK(BM_FloorBareAddMeshLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
