//===- bench/mesh/TriangulationInputs.h - Polygons for triangulation ------===//
//
// The polygon sets the triangulation benchmarks share: a quad grid, random
// convex octagons, and large polygons with many square holes. Each set is
// given as contours (outline first, holes after, holes turning the other
// way) and as the util::Mesh of the same faces with its hole list.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_BENCH_MESH_TRIANGULATIONINPUTS_H
#define VRD_BENCH_MESH_TRIANGULATIONINPUTS_H

#include "util/Mesh.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

namespace vrdbench {

using V = util::Vector3<double>;
using Contour = std::vector<V>;
using Polygon = std::vector<Contour>; // outline, then holes

/// side × side unit quads in the plane z = 0.
inline std::vector<Polygon> quadGrid(uint32_t side) {
  std::vector<Polygon> polygons;
  polygons.reserve(size_t(side) * side);
  for (uint32_t j = 0; j < side; ++j)
    for (uint32_t i = 0; i < side; ++i)
      polygons.push_back({{V(i, j, 0), V(i + 1, j, 0), V(i + 1, j + 1, 0), V(i, j + 1, 0)}});
  return polygons;
}

/// Random convex octagons (random radius and rotation), side by side.
inline std::vector<Polygon> convexOctagons(uint32_t count) {
  std::mt19937 random(5);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<Polygon> polygons;
  polygons.reserve(count);
  for (uint32_t k = 0; k < count; ++k) {
    const double r = 0.2 + 0.25 * unit(random), turn = unit(random);
    Contour octagon;
    for (int c = 0; c < 8; ++c) {
      const double a = 2 * M_PI * (c + turn) / 8;
      octagon.push_back(V(k % 1000 + r * std::cos(a), k / 1000 + r * std::sin(a), 0));
    }
    polygons.push_back({octagon});
  }
  return polygons;
}

/// One circle-like outline of \p corners corners (radius about 1000) with
/// \p holes small square holes on a grid inside it.
inline Polygon polygonWithHoles(uint32_t corners, uint32_t holes) {
  std::mt19937 random(9);
  std::uniform_real_distribution<double> wobble(-1.0, 1.0);
  Polygon polygon(1);
  for (uint32_t c = 0; c < corners; ++c) {
    const double a = 2 * M_PI * c / corners;
    const double r = 1000 + wobble(random);
    polygon[0].push_back(V(r * std::cos(a), r * std::sin(a), 0));
  }
  const uint32_t per = uint32_t(std::ceil(std::sqrt(double(holes))));
  const double cell = 1200.0 / per;
  for (uint32_t h = 0; h < holes; ++h) {
    const double x = -600 + cell * (h % per + 0.3), y = -600 + cell * (h / per + 0.3), s = cell * 0.4;
    polygon.push_back({V(x, y, 0), V(x, y + s, 0), V(x + s, y + s, 0), V(x + s, y, 0)});
  }
  return polygon;
}

/// The faces of \p polygons with their holes.
inline std::unique_ptr<util::Mesh> meshOf(const std::vector<Polygon>& polygons) {
  auto mesh = std::make_unique<util::Mesh>("bench");
  for (const Polygon& polygon : polygons) {
    const uint32_t outer = uint32_t(mesh->mFaces.size());
    for (const Contour& contour : polygon) {
      util::MeshFace face;
      for (const V& p : contour) {
        face.mVertexIndices.push_back(uint32_t(mesh->mVertexCoords.size()));
        mesh->mVertexCoords.push_back(p);
      }
      mesh->mFaces.push_back(face);
    }
    if (polygon.size() > 1) {
      for (uint32_t f = outer; f < mesh->mFaces.size(); ++f)
        mesh->mHoles.push_back(f);
      mesh->mHoles.push_back(util::kNoIndex);
    }
  }
  mesh->updateFaceNormals();
  return mesh;
}

// The sizes both triangulation programs run, so the peers stay comparable.
// Grid sides 32, 100, 316, 1000: 10^3 to 10^6 quads.
inline void gridArgs(benchmark::internal::Benchmark* b) {
  for (int64_t side : {32, 100, 316, 1000})
    b->Args({side, 0});
  b->Unit(benchmark::kMillisecond);
}
inline void octagonArgs(benchmark::internal::Benchmark* b) {
  b->Args({100000, 0})->Unit(benchmark::kMillisecond);
}
// (corners, holes): corners 10^3 and 10^4 with 10 to 1000 holes, and the
// hole scaling series 10^2 to 10^4 holes.
inline void holeArgs(benchmark::internal::Benchmark* b) {
  for (int64_t corners : {1000, 10000})
    for (int64_t holes : {10, 100, 1000})
      b->Args({corners, holes});
  b->Args({1000, 10000});
  b->Unit(benchmark::kMillisecond);
}

} // namespace vrdbench

#endif // VRD_BENCH_MESH_TRIANGULATIONINPUTS_H
