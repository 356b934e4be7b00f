//===- bench/shapeops/GeometryAlignmentBench.cpp - The scope onto a face ---===//
//
// What a component split pays per face: alignScopeToGeometry(2, 0, 0, 0) on
// a one-face shape, against the floor of the bare calls it is made of (the
// frame's angles, one transformed copy of the proxy and the fit).
//
//===----------------------------------------------------------------------===//
#include "core/shapes/Shape.h"

#include "util/OrientedFrame.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using Vec = util::Vector3<double>;

/// A component's shape: one slanted quad in a turned scope, as a split
/// hands it over.
void makeComponent(Shape& shape) {
  const std::vector<Vec> corners = {{0, 0, 0}, {3, 0.5, 0}, {3, 2.5, 1}, {0, 2, 1}};
  auto* mesh = new util::Mesh("face", corners, std::vector<util::MeshFace>{util::MeshFace({0, 1, 2, 3})});
  mesh->updateFaceNormals();
  shape.setGeometryProxy(GeometryAssetProxyRef(new GeometryAssetProxy("from split", mesh)));
  Shape::alignScopeToGeometry(shape, 1);
  shape.mPivotOrientation = Vec(10, 20, 30);
  shape.mScopeRotation = Vec(0, 15, 0);
}

void BM_AlignScopeToFace(benchmark::State& state) {
  Shape shape;
  makeComponent(shape);
  const util::Matrix<double> identity;
  for (auto _ : state) {
    shape.alignScopeToGeometryFrame(2, 0, 0, 0, identity);
    benchmark::DoNotOptimize(shape.mPivotOrientation);
  }
}
BENCHMARK(BM_AlignScopeToFace);

// The floor: the same frame's angles, one transformed copy under the same
// matrix and the fit, on the same shape.
void BM_BareKernelCalls(benchmark::State& state) {
  Shape shape;
  makeComponent(shape);
  const util::Matrix<double> bake = shape.computeTrackingTransform();
  for (auto _ : state) {
    Vec angles;
    util::computeOrientedFrame(Vec(0.98, 0.16, 0), Vec(-0.07, 0.45, 0.89), Vec(0.15, -0.88, 0.45), angles.x, angles.y,
                               angles.z);
    shape.setGeometryProxy(
        GeometryAssetProxyRef(GeometryAssetProxy::transformedCopy(*shape.mGeometry, bake).release()));
    shape.fitScopeToGeometry(false);
    benchmark::DoNotOptimize(angles);
  }
}
BENCHMARK(BM_BareKernelCalls);

} // namespace
