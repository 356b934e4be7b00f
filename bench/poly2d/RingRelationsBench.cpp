//===- bench/poly2d/RingRelationsBench.cpp - Ring relations against GEOS --===//
//
// ringsCross, ringsOverlap and ringSelfIntersects on simple star-shaped rings
// of 1k and 10k vertices, apart or nested (second argument 1; no edges meet,
// so ringsCross compares every edge pair),
// against GEOS's GEOSIntersects_r and GEOSisSimple_r on the same rings. The
// relations compare every edge pair (quadratic); recorded are the ratios and
// the growth from 1k to 10k.
//
//===----------------------------------------------------------------------===//
#include "util/poly2d/RingRelations.h"

#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <cmath>

namespace {

using util::Vector2;
using util::poly2d::Polygon;

// Spikes alternating between radius scale and 0.9 scale around (offset, 0).
void addStar(Polygon& polygon, size_t n, double offset, double scale) {
  const auto first = static_cast<uint32_t>(polygon.mPoints.elementCount());
  polygon.mPoints.resizeElements(first + n);
  const double step = 2 * std::acos(-1.0) / double(n);
  for (size_t k = 0; k < n; ++k) {
    const double r = scale * (k % 2 == 0 ? 1.0 : 0.9);
    polygon.mPosition2D->mData[first + k] = {offset + r * std::cos(step * double(k)), r * std::sin(step * double(k))};
  }
  polygon.mRings.push_back({first, static_cast<uint32_t>(n)});
}

// Apart: side by side, boxes disjoint. Nested: the second ring at half size
// inside the first, so the boxes overlap and no edges meet.
struct Pair {
  Pair(size_t n, bool nested) {
    addStar(polygon, n, 0, 1);
    addStar(polygon, n, nested ? 0 : 3, nested ? 0.5 : 1);
  }
  Polygon polygon;
  util::poly2d::RingView a() const { return util::poly2d::ringView(polygon, 0); }
  util::poly2d::RingView b() const { return util::poly2d::ringView(polygon, 1); }
};

void BM_RingsCross(benchmark::State& state) {
  const Pair pair(static_cast<size_t>(state.range(0)), state.range(1) != 0);
  for (auto _ : state)
    benchmark::DoNotOptimize(util::poly2d::ringsCross(pair.a(), pair.b(), true));
}
BENCHMARK(BM_RingsCross)->ArgsProduct({{1000, 10000}, {0, 1}})->Unit(benchmark::kMillisecond);

void BM_RingsOverlap(benchmark::State& state) {
  const Pair pair(static_cast<size_t>(state.range(0)), state.range(1) != 0);
  for (auto _ : state)
    benchmark::DoNotOptimize(util::poly2d::ringsOverlap(pair.a(), pair.b()));
}
BENCHMARK(BM_RingsOverlap)->ArgsProduct({{1000, 10000}, {0, 1}})->Unit(benchmark::kMillisecond);

void BM_RingSelfIntersects(benchmark::State& state) {
  const Pair pair(static_cast<size_t>(state.range(0)), state.range(1) != 0);
  for (auto _ : state)
    benchmark::DoNotOptimize(util::poly2d::ringSelfIntersects(pair.a()));
}
BENCHMARK(BM_RingSelfIntersects)->ArgsProduct({{1000, 10000}, {0, 1}})->Unit(benchmark::kMillisecond);

// --- GEOS on the same rings ---

struct GeosRings {
  GeosRings(size_t n, bool nested) : context(GEOS_init_r()), pair(n, nested) {
    for (int r = 0; r < 2; ++r) {
      const util::poly2d::RingView view = r == 0 ? pair.a() : pair.b();
      GEOSCoordSequence* sequence = GEOSCoordSeq_create_r(context, view.count + 1, 2);
      for (uint32_t k = 0; k <= view.count; ++k) {
        const Vector2<double>& p = view[k % view.count];
        GEOSCoordSeq_setXY_r(context, sequence, k, p.x, p.y);
      }
      GEOSGeometry* ring = GEOSGeom_createLinearRing_r(context, sequence);
      rings[r] = GEOSGeom_clone_r(context, ring);
      polygons[r] = GEOSGeom_createPolygon_r(context, ring, nullptr, 0);
    }
  }
  ~GeosRings() {
    for (int r = 0; r < 2; ++r) {
      GEOSGeom_destroy_r(context, rings[r]);
      GEOSGeom_destroy_r(context, polygons[r]);
    }
    GEOS_finish_r(context);
  }
  GEOSContextHandle_t context;
  Pair pair;
  GEOSGeometry* rings[2] = {nullptr, nullptr};
  GEOSGeometry* polygons[2] = {nullptr, nullptr};
};

void BM_GeosIntersects(benchmark::State& state) {
  const GeosRings geos(static_cast<size_t>(state.range(0)), state.range(1) != 0);
  for (auto _ : state)
    benchmark::DoNotOptimize(GEOSIntersects_r(geos.context, geos.polygons[0], geos.polygons[1]));
}
BENCHMARK(BM_GeosIntersects)->ArgsProduct({{1000, 10000}, {0, 1}})->Unit(benchmark::kMillisecond);

void BM_GeosIsSimple(benchmark::State& state) {
  const GeosRings geos(static_cast<size_t>(state.range(0)), state.range(1) != 0);
  for (auto _ : state)
    benchmark::DoNotOptimize(GEOSisSimple_r(geos.context, geos.rings[0]));
}
BENCHMARK(BM_GeosIsSimple)->ArgsProduct({{1000, 10000}, {0, 1}})->Unit(benchmark::kMillisecond);

} // namespace
