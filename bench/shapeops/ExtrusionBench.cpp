//===- bench/shapeops/ExtrusionBench.cpp - extrude on many separate quads ===//
//
// Shape::extrude of 10^5 separate unit quads facing up (one mesh), along
// the y axis and along the face normals, against CGAL's extrude_mesh of a
// Surface_mesh of the same quads by the same vector. Building the inputs
// stays outside the timing; each of our iterations starts from a copy of
// the unextruded shape (sharing its proxy) made with the timer paused.
//
//===----------------------------------------------------------------------===//
#include "CgalExtrudePeer.h"

#include "core/shapes/Shape.h"
#include "util/mesh/GeometryAssetProxy.h"

#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <vector>

namespace {

using Vec = util::Vector3<double>;

constexpr uint32_t kSide = 316; // 316^2 = 99,856 quads, about 10^5
constexpr double kDistance = 3.0;

std::vector<std::array<double, 3>> quadPoints() {
  std::vector<std::array<double, 3>> points;
  for (uint32_t i = 0; i < kSide; ++i)
    for (uint32_t j = 0; j < kSide; ++j) {
      const double x = 2.0 * i, z = 2.0 * j;
      points.push_back({x, 0, z});
      points.push_back({x, 0, z + 1});
      points.push_back({x + 1, 0, z + 1});
      points.push_back({x + 1, 0, z});
    }
  return points;
}

std::vector<std::array<uint32_t, 4>> quadCorners() {
  std::vector<std::array<uint32_t, 4>> quads;
  for (uint32_t q = 0; q < kSide * kSide; ++q)
    quads.push_back({4 * q, 4 * q + 1, 4 * q + 2, 4 * q + 3});
  return quads;
}

void makeQuadShape(Shape& shape) {
  std::vector<Vec> coords;
  for (const auto& p : quadPoints())
    coords.emplace_back(p[0], p[1], p[2]);
  std::vector<util::MeshFace> faces;
  for (const auto& q : quadCorners())
    faces.emplace_back(util::IndexList{q[0], q[1], q[2], q[3]});
  auto* mesh = new util::Mesh("quads", coords, faces);
  mesh->updateFaceNormals();
  shape.setGeometryProxy(GeometryAssetProxyRef(new GeometryAssetProxy("quads", mesh)));
  shape.fitScopeToGeometry(false);
}

void extrudeQuads(benchmark::State& state, int32_t mode) {
  Shape source;
  makeQuadShape(source);
  const Shape::ExtrusionTags tags{};
  const util::Matrix<double> world;
  size_t faces = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Shape shape(source, false);
    state.ResumeTiming();
    std::wstring error, warning;
    if (!shape.extrude(kDistance, world, error, warning, mode, tags))
      state.SkipWithError("extrude failed");
    faces = shape.mGeometry->mMeshes[0]->mFaces.size();
    benchmark::DoNotOptimize(faces);
  }
  state.counters["faces"] = static_cast<double>(faces);
}

void BM_ExtrudeQuadsAxisY(benchmark::State& state) {
  extrudeQuads(state, Shape::EXTRUDE_AXIS_Y);
}
BENCHMARK(BM_ExtrudeQuadsAxisY)->Unit(benchmark::kMillisecond);

void BM_ExtrudeQuadsFaceNormal(benchmark::State& state) {
  extrudeQuads(state, Shape::EXTRUDE_AXIS_FACE_NORMAL);
}
BENCHMARK(BM_ExtrudeQuadsFaceNormal)->Unit(benchmark::kMillisecond);

// The peer: every quad faces up, so one vector is both modes' direction.
void BM_CgalExtrudeMesh(benchmark::State& state) {
  const vrdbench::CgalExtrudePeer peer(quadPoints(), quadCorners());
  size_t faces = 0;
  for (auto _ : state) {
    faces = peer.extrude(0, kDistance, 0);
    benchmark::DoNotOptimize(faces);
  }
  state.counters["faces"] = static_cast<double>(faces);
}
BENCHMARK(BM_CgalExtrudeMesh)->Unit(benchmark::kMillisecond);

} // namespace
