//===- bench/shapeops/FootprintBench.cpp - footprint() on extruded grids ---===//
//
// The footprint built-in on an extruded n x n grid of unit quads (the top
// quads facing up at y = 1, the bottom ones facing down at y = 0; 2 n^2
// faces), against GEOS's GEOSUnaryUnion of the same faces projected onto
// y = 0 as planar polygons, geometry creation included. Resetting the
// shape's geometry before each run is not timed.
//
//===----------------------------------------------------------------------===//
#include "core/derivation/DerivationContext.h"
#include "core/processor/BuiltinDispatch.h"
#include "core/processor/Processor.h"
#include "core/shapeops/ShapeOps.h"
#include "core/shapes/Shape.h"

#include "bench/support/GeosQuadUnion.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <mutex>
#include <vector>

namespace {

using Vec = util::Vector3<double>;

util::Mesh extrudedGrid(int n) {
  std::vector<Vec> coords;
  for (int level = 0; level < 2; ++level)
    for (int j = 0; j <= n; ++j)
      for (int i = 0; i <= n; ++i)
        coords.emplace_back(i, level, j);
  const uint32_t layer = uint32_t((n + 1) * (n + 1));
  std::vector<util::MeshFace> faces;
  for (int level = 0; level < 2; ++level)
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        const uint32_t a = uint32_t(j * (n + 1) + i) + uint32_t(level) * layer, b = a + 1, c = a + uint32_t(n) + 2,
                       d = a + uint32_t(n) + 1;
        faces.emplace_back(level == 1 ? util::IndexList{a, d, c, b} : util::IndexList{a, b, c, d});
      }
  util::Mesh mesh("grid", coords, faces);
  mesh.updateFaceNormals();
  return mesh;
}

void BM_FootprintBuiltin(benchmark::State& state) {
  static std::once_flag installed;
  std::call_once(installed, [] { ShapeOps::installRows(); });
  const util::Mesh input = extrudedGrid(int(state.range(0)));
  Processor processor(std::make_shared<DerivationContext>(), false, false, nullptr);
  processor.mShapeStack.push(std::make_unique<Shape>());
  Shape& shape = *processor.mShapeStack.top(false);
  const uint32_t row = BuiltinDispatch::findRow("footprint", "");
  size_t corners = 0;
  for (auto _ : state) {
    state.PauseTiming();
    shape.setGeometryProxy(GeometryAssetProxyRef(new GeometryAssetProxy("grid", new util::Mesh(input))));
    shape.mScopeSize = Vec(state.range(0), 1, state.range(0));
    state.ResumeTiming();
    processor.callBuiltin(processor.mOperandStack, row);
    corners = shape.mGeometry->mMeshes[0]->mFaces.at(0).getCornerCount();
  }
  state.counters["faces"] = double(input.mFaces.size());
  state.counters["corners"] = double(corners);
}

void BM_GeosUnaryUnion(benchmark::State& state) {
  const util::Mesh input = extrudedGrid(int(state.range(0)));
  GEOSContextHandle_t context = GEOS_init_r();
  int parts = 0;
  const std::vector<vrdbench::PlanarQuad> quads = vrdbench::planarQuadsOf(input, true);
  for (auto _ : state)
    parts = vrdbench::geosUnaryUnionParts(context, quads);
  GEOS_finish_r(context);
  state.counters["faces"] = double(input.mFaces.size());
  state.counters["parts"] = double(parts);
}

// 2 n^2 faces: about 10^4 and 10^5.
void sizes(benchmark::internal::Benchmark* b) {
  b->ArgNames({"n"});
  for (int n : {71, 224})
    b->Args({n});
  b->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_FootprintBuiltin)->Apply(sizes);
BENCHMARK(BM_GeosUnaryUnion)->Apply(sizes);

} // namespace
