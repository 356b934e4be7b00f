//===- bench/poly2d/AreaSplitBench.cpp - Area split against bisection -----===//
//
// AreaSplit along (1, 0) against the plain way to get the same parts with
// GEOS: per request, a bisection on the cut position to 1e-9 of the extent,
// each step intersecting the rest with a half-plane box and measuring the
// area (GEOSIntersection_r, GEOSArea_r), then the rest clipped at the cut.
//  - /0: a 1k-vertex footprint with 3 holes and 20 requests;
//  - /1: a 10k-vertex multipolygon (4 polygons, 100 holes) and 100 requests;
//  - BM_AreaSplitGrowth/n: n vertices (n / 1000 holes) and 100 requests.
//
//===----------------------------------------------------------------------===//
#include "util/poly2d/AreaSplit.h"

#include "Footprints.h"

#include <benchmark/benchmark.h>
#include <geos_c.h>

namespace {

using util::poly2d::CutArea;
using vrdbench::makeInput;
using vrdbench::MultiPolygon;

std::vector<CutArea> equalRequests(size_t count) {
  // Every request a fraction of the total, with a little left beyond the last.
  return std::vector<CutArea>(count, CutArea{0.98 / double(count), true});
}

size_t split(const MultiPolygon& input, const std::vector<CutArea>& requests) {
  std::vector<std::unique_ptr<MultiPolygon>> parts;
  util::poly2d::AreaSplit(input, {1, 0}, requests, parts, nullptr);
  return parts.size();
}

struct Case {
  MultiPolygon input;
  size_t requests;
};

Case footprint(int64_t which) {
  return which == 0 ? Case{makeInput(1, 1000, 3), 20} : Case{makeInput(4, 10000, 100), 100};
}

void BM_AreaSplit(benchmark::State& state) {
  const Case c = footprint(state.range(0));
  const std::vector<CutArea> requests = equalRequests(c.requests);
  for (auto _ : state)
    benchmark::DoNotOptimize(split(c.input, requests));
}
BENCHMARK(BM_AreaSplit)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_AreaSplitGrowth(benchmark::State& state) {
  const auto n = static_cast<size_t>(state.range(0));
  const MultiPolygon input = makeInput(1, n, n / 1000);
  const std::vector<CutArea> requests = equalRequests(100);
  for (auto _ : state)
    benchmark::DoNotOptimize(split(input, requests));
}
BENCHMARK(BM_AreaSplitGrowth)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// --- the GEOS bisection on the same input ---

GEOSGeometry* toGeos(GEOSContextHandle_t context, const MultiPolygon& input) {
  std::vector<GEOSGeometry*> polygons;
  for (const auto& polygon : input.mPolygons) {
    std::vector<GEOSGeometry*> rings;
    for (const auto& ring : polygon->mRings) {
      GEOSCoordSequence* sequence = GEOSCoordSeq_create_r(context, ring.count + 1, 2);
      for (uint32_t k = 0; k <= ring.count; ++k) {
        const auto& p = polygon->mPosition2D->mData[ring.first + k % ring.count];
        GEOSCoordSeq_setXY_r(context, sequence, k, p.x, p.y);
      }
      rings.push_back(GEOSGeom_createLinearRing_r(context, sequence));
    }
    polygons.push_back(
        GEOSGeom_createPolygon_r(context, rings[0], rings.data() + 1, static_cast<unsigned>(rings.size() - 1)));
  }
  return GEOSGeom_createCollection_r(context, GEOS_MULTIPOLYGON, polygons.data(),
                                     static_cast<unsigned>(polygons.size()));
}

GEOSGeometry* box(GEOSContextHandle_t context, double x0, double x1, double y0, double y1) {
  GEOSCoordSequence* sequence = GEOSCoordSeq_create_r(context, 5, 2);
  const double xs[] = {x0, x1, x1, x0, x0}, ys[] = {y0, y0, y1, y1, y0};
  for (unsigned k = 0; k < 5; ++k)
    GEOSCoordSeq_setXY_r(context, sequence, k, xs[k], ys[k]);
  return GEOSGeom_createPolygon_r(context, GEOSGeom_createLinearRing_r(context, sequence), nullptr, 0);
}

size_t bisect(GEOSContextHandle_t context, const MultiPolygon& input, const std::vector<CutArea>& requests) {
  GEOSGeometry* rest = toGeos(context, input);
  double total = 0;
  GEOSArea_r(context, rest, &total);
  double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  GEOSGeom_getXMin_r(context, rest, &x0);
  GEOSGeom_getXMax_r(context, rest, &x1);
  GEOSGeom_getYMin_r(context, rest, &y0);
  GEOSGeom_getYMax_r(context, rest, &y1);
  const double tolerance = 1e-9 * (x1 - x0);
  size_t parts = 0;
  double start = x0;
  for (const CutArea& request : requests) {
    const double a = request.relative ? request.area * total : request.area;
    double lo = start, hi = x1;
    while (hi - lo > tolerance) {
      const double mid = 0.5 * (lo + hi);
      GEOSGeometry* clip = box(context, x0 - 1, mid, y0 - 1, y1 + 1);
      GEOSGeometry* piece = GEOSIntersection_r(context, rest, clip);
      double area = 0;
      GEOSArea_r(context, piece, &area);
      GEOSGeom_destroy_r(context, piece);
      GEOSGeom_destroy_r(context, clip);
      (area < a ? lo : hi) = mid;
    }
    GEOSGeometry* clip = box(context, hi, x1 + 1, y0 - 1, y1 + 1);
    GEOSGeometry* next = GEOSIntersection_r(context, rest, clip);
    GEOSGeom_destroy_r(context, clip);
    GEOSGeom_destroy_r(context, rest);
    rest = next;
    start = hi;
    ++parts;
  }
  GEOSGeom_destroy_r(context, rest);
  return parts;
}

void BM_GeosBisection(benchmark::State& state) {
  const Case c = footprint(state.range(0));
  const std::vector<CutArea> requests = equalRequests(c.requests);
  GEOSContextHandle_t context = GEOS_init_r();
  for (auto _ : state)
    benchmark::DoNotOptimize(bisect(context, c.input, requests));
  GEOS_finish_r(context);
}
BENCHMARK(BM_GeosBisection)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
