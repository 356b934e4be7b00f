//===- bench/cutting/FaceSplitBench.cpp - One face cut along a plane ------===//
//
// util::Mesh::splitFace over 10^5 random concave 20-gons (star-shaped, in
// the plane z = 0), each cut by a random line through it, with vertex
// distances as the field; with and without a uv set carried along. Peer:
// GEOS's GEOSIntersection of each polygon with its kept half-plane given
// as a large rectangle (the floor of a polygon clipper; it carries no
// attributes and orders no pieces). Building the inputs is not timed; the
// split vertices each run appends are dropped untimed. Target: at most 1.0
// times GEOS.
//
//===----------------------------------------------------------------------===//
#include "util/Mesh.h"

#include <geos_c.h>

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <random>
#include <vector>

namespace {

constexpr int kPolygons = 100000;
constexpr int kCorners = 20;

struct Polygons {
  std::vector<util::Vector3<double>> coords;
  std::vector<double> distances;
  /// Per polygon the line n·p + c = 0 (kept side >= 0).
  std::vector<std::array<double, 3>> lines;
};

const Polygons& polygons() {
  static const Polygons built = [] {
    Polygons out;
    std::mt19937 random(20261228);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int k = 0; k < kPolygons; ++k) {
      const double cx = unit(random) * 1000, cy = unit(random) * 1000;
      double sum = 0;
      std::vector<double> steps;
      for (int i = 0; i < kCorners; ++i) {
        steps.push_back(sum);
        sum += 0.6 + 0.4 * unit(random);
      }
      for (int i = 0; i < kCorners; ++i) {
        const double a = steps[i] / sum * 6.283185307179586;
        const double r = 0.3 + 0.7 * unit(random);
        out.coords.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a), 0.0);
      }
      const double phi = unit(random) * 6.283185307179586, offset = unit(random) * 1.0 - 0.5;
      const double nx = std::cos(phi), ny = std::sin(phi);
      const double c = -(nx * cx + ny * cy) - offset;
      out.lines.push_back({nx, ny, c});
      for (int i = 0; i < kCorners; ++i) {
        const util::Vector3<double>& p = out.coords[out.coords.size() - kCorners + i];
        out.distances.push_back(nx * p.x + ny * p.y + c);
      }
    }
    return out;
  }();
  return built;
}

util::Mesh polygonMesh(bool withUVs) {
  const Polygons& input = polygons();
  std::vector<util::MeshFace> faces;
  for (uint32_t k = 0; k < kPolygons; ++k) {
    util::IndexList corners;
    for (uint32_t i = 0; i < kCorners; ++i)
      corners.push_back(k * kCorners + i);
    faces.emplace_back(corners, util::Vector3<double>(0, 0, 1));
  }
  util::Mesh mesh("polygons", input.coords, faces);
  if (withUVs) {
    for (const util::Vector3<double>& p : input.coords)
      mesh.mUVSets[0].emplace_back(p.x * 0.01, p.y * 0.01);
    for (uint32_t k = 0; k < kPolygons; ++k) {
      std::vector<uint32_t> uv;
      for (uint32_t i = 0; i < kCorners; ++i)
        uv.push_back(k * kCorners + i);
      mesh.mFaces[k].mIndexLayers.setLayer(0, uv.data(), kCorners);
    }
  }
  return mesh;
}

void BM_SplitFace(benchmark::State& state) {
  const bool withUVs = state.range(0) != 0;
  util::Mesh mesh = polygonMesh(withUVs);
  const std::vector<double>& d = polygons().distances;
  const size_t vertices = mesh.mVertexCoords.size(), uvs = mesh.mUVSets[0].size();
  std::vector<util::MeshFace> out;
  out.reserve(4 * kPolygons);
  size_t pieces = 0;
  for (auto _ : state) {
    out.clear();
    for (uint32_t k = 0; k < kPolygons; ++k)
      mesh.splitFace(mesh.mFaces[k], d, out);
    pieces = out.size();
    benchmark::DoNotOptimize(out.data());
    state.PauseTiming();
    mesh.mVertexCoords.resize(vertices);
    mesh.mUVSets[0].resize(uvs);
    state.ResumeTiming();
  }
  state.counters["pieces"] = static_cast<double>(pieces);
}

void BM_GeosIntersection(benchmark::State& state) {
  const Polygons& input = polygons();
  GEOSContextHandle_t context = GEOS_init_r();
  std::vector<GEOSGeometry*> shapes, halfPlanes;
  for (int k = 0; k < kPolygons; ++k) {
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(context, kCorners + 1, 2);
    for (int i = 0; i <= kCorners; ++i) {
      const util::Vector3<double>& p = input.coords[k * kCorners + i % kCorners];
      GEOSCoordSeq_setXY_r(context, seq, i, p.x, p.y);
    }
    shapes.push_back(GEOSGeom_createPolygon_r(context, GEOSGeom_createLinearRing_r(context, seq), nullptr, 0));
    // The kept half-plane near the polygon: a rectangle 100 wide along the
    // line and 100 deep into the kept side.
    const auto& l = input.lines[k];
    const double px = -l[2] * l[0], py = -l[2] * l[1], ux = -l[1], uy = l[0], big = 100;
    const double xs[] = {px - big * ux, px + big * ux, px + big * ux + big * l[0], px - big * ux + big * l[0]};
    const double ys[] = {py - big * uy, py + big * uy, py + big * uy + big * l[1], py - big * uy + big * l[1]};
    GEOSCoordSequence* box = GEOSCoordSeq_create_r(context, 5, 2);
    for (int i = 0; i <= 4; ++i)
      GEOSCoordSeq_setXY_r(context, box, i, xs[i % 4], ys[i % 4]);
    halfPlanes.push_back(GEOSGeom_createPolygon_r(context, GEOSGeom_createLinearRing_r(context, box), nullptr, 0));
  }

  for (auto _ : state) {

    for (int k = 0; k < kPolygons; ++k) {
      GEOSGeometry* kept = GEOSIntersection_r(context, shapes[k], halfPlanes[k]);
      benchmark::DoNotOptimize(kept);
      GEOSGeom_destroy_r(context, kept);
    }
  }
  for (GEOSGeometry* g : shapes)
    GEOSGeom_destroy_r(context, g);
  for (GEOSGeometry* g : halfPlanes)
    GEOSGeom_destroy_r(context, g);
  GEOS_finish_r(context);
}

BENCHMARK(BM_SplitFace)->ArgName("uv")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeosIntersection)->Unit(benchmark::kMillisecond);

} // namespace
