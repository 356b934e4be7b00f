//===- bench/shapeops/ProjectUVBench.cpp - projectUV on a large mesh -------===//
//
// The projectUV built-in on a 10^6-corner mesh against its floor: the bare
// util::Mesh::projectUVs on a private copy with the same matrix.
//
//===----------------------------------------------------------------------===//
#include "core/derivation/DerivationContext.h"
#include "core/processor/BuiltinDispatch.h"
#include "core/processor/Processor.h"
#include "core/shapeops/ShapeOps.h"
#include "core/shapes/Shape.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <mutex>
#include <vector>

namespace {

using Vec = util::Vector3<double>;

/// A grid of 500 x 500 quads: 10^6 corners.
util::Mesh* gridMesh() {
  constexpr int n = 500;
  std::vector<Vec> coords;
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i)
      coords.emplace_back(i * 0.1, 0.0, -j * 0.1);
  std::vector<util::MeshFace> faces;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const uint32_t a = uint32_t(j * (n + 1) + i);
      faces.emplace_back(util::IndexList{a, a + 1, a + 1 + (n + 1), a + (n + 1)});
    }
  auto* mesh = new util::Mesh("grid", coords, faces);
  mesh->updateFaceNormals();
  return mesh;
}

/// A processor whose current shape holds the grid, with uv set 0 set up.
struct ProjectionRun {
  Processor mProcessor{std::make_shared<DerivationContext>(), false, false, nullptr};
  uint32_t mProjectRow = 0;

  ProjectionRun() {
    static std::once_flag installed;
    std::call_once(installed, [] { ShapeOps::installRows(); });
    auto shape = std::make_unique<Shape>();
    shape->setGeometryProxy(GeometryAssetProxyRef(new GeometryAssetProxy("grid", gridMesh())));
    Shape::alignScopeToGeometry(*shape, 1);
    shape->mPivotOrientation = Vec(0, 30, 0);
    mProcessor.mShapeStack.push(std::move(shape));
    OperandStack& stack = mProcessor.mOperandStack;
    stack.pushDouble(0.0);
    stack.pushDouble(2.0);
    stack.pushDouble(3.0);
    mProcessor.callBuiltin(stack, BuiltinDispatch::findRow("setupUV", "float,float,float"));
    mProjectRow = BuiltinDispatch::findRow("projectUV", "float");
  }
  Shape& shape() { return *mProcessor.mShapeStack.top(false); }
};

void BM_ProjectUVBuiltin(benchmark::State& state) {
  ProjectionRun run;
  for (auto _ : state) {
    run.mProcessor.mOperandStack.pushDouble(0.0);
    run.mProcessor.callBuiltin(run.mProcessor.mOperandStack, run.mProjectRow);
    benchmark::DoNotOptimize(run.shape().mGeometry->mMeshes[0]->mUVSets[0].data());
  }
}
BENCHMARK(BM_ProjectUVBuiltin)->Unit(benchmark::kMillisecond);

// The floor: the same matrix into a private copy of the mesh.
void BM_BareProjectUVs(benchmark::State& state) {
  ProjectionRun run;
  Shape& shape = run.shape();
  util::Matrix<double> placement = shape.getPivotMatrix();
  util::multiplyMatrix4InPlace(placement, shape.getScopeMatrix());
  util::multiplyMatrix4InPlace(placement, shape.mGeometry->computeScopeTransform(shape.mScopeSize));
  util::Matrix<double> projection;
  util::multiplyMatrix4(projection, shape.mProjections[0], placement);
  util::Mesh copy(*shape.mGeometry->mMeshes[0]);
  for (auto _ : state) {
    copy.projectUVs(0, projection);
    benchmark::DoNotOptimize(copy.mUVSets[0].data());
  }
}
BENCHMARK(BM_BareProjectUVs)->Unit(benchmark::kMillisecond);

} // namespace
