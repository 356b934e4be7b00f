//===- bench/polygon/PolygonBench.cpp - Grid booleans and hulls vs GEOS ----===//
//
// booleanOp (union, difference, intersection) of two overlapping star-shaped
// regions with holes of 1k, 10k and 100k vertices in all, conversion from
// double rings included, against GEOSUnion_r, GEOSDifference_r and
// GEOSIntersection_r on the same rings, geometry creation included.
// markConvexHullCorners on 100k random points against GEOSConvexHull_r
// (multipoint creation included), and minAreaRectangleDirection, which
// projects every hull point for every edge (quadratic), at 1k and 10k.
//
//===----------------------------------------------------------------------===//
#include "util/polygon/ConvexHull.h"
#include "util/polygon/PolygonSet.h"

#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

using util::Vector2;
using Points = std::vector<Vector2<double>>;

// n corners alternating between radius r and a notch half an edge deep, so
// two overlapping stars cross a bounded number of times per edge and the
// result grows linearly with n.
Points star(size_t n, Vector2<double> c, double r) {
  Points ring(n);
  const double step = 2 * std::acos(-1.0) / double(n);
  for (size_t k = 0; k < n; ++k) {
    const double radius = r * (k % 2 == 0 ? 1.0 : 1.0 - step / 2);
    ring[k] = {c.x + radius * std::cos(step * double(k)), c.y + radius * std::sin(step * double(k))};
  }
  return ring;
}

struct Region {
  Points outer;
  std::vector<Points> holes; // clockwise
};

// About n vertices: 80 % on the outer ring, the rest on two holes.
Region region(size_t n, Vector2<double> c) {
  Region r;
  r.outer = star(n * 8 / 10, c, 100);
  for (int h = 0; h < 2; ++h) {
    Points hole = star(n / 10, {c.x + (h == 0 ? -40 : 40), c.y}, 20);
    std::reverse(hole.begin(), hole.end());
    r.holes.push_back(hole);
  }
  return r;
}

struct Operands {
  explicit Operands(size_t n) : a(region(n, {0, 0})), b(region(n, {55, 30})) {}
  Region a, b;
};

void BM_BooleanOp(benchmark::State& state) {
  const Operands operands(static_cast<size_t>(state.range(1)));
  const int type = static_cast<int>(state.range(0));
  for (auto _ : state) {
    const auto a = util::BoostPolygonUtils::toPolygonSet(operands.a.outer, &operands.a.holes);
    const auto b = util::BoostPolygonUtils::toPolygonSet(operands.b.outer, &operands.b.holes);
    benchmark::DoNotOptimize(util::BoostPolygonUtils::booleanOp(*a, *b, type, 8));
  }
  state.SetComplexityN(state.range(1));
}
BENCHMARK(BM_BooleanOp)->ArgsProduct({{0, 1, 2}, {1000, 10000, 100000}})->Unit(benchmark::kMillisecond);

GEOSGeometry* geosRing(GEOSContextHandle_t context, const Points& ring) {
  GEOSCoordSequence* sequence = GEOSCoordSeq_create_r(context, static_cast<unsigned>(ring.size() + 1), 2);
  for (size_t k = 0; k <= ring.size(); ++k) {
    const Vector2<double>& p = ring[k % ring.size()];
    GEOSCoordSeq_setXY_r(context, sequence, static_cast<unsigned>(k), p.x, p.y);
  }
  return GEOSGeom_createLinearRing_r(context, sequence);
}

GEOSGeometry* geosPolygon(GEOSContextHandle_t context, const Region& region) {
  std::vector<GEOSGeometry*> holes;
  for (const Points& hole : region.holes)
    holes.push_back(geosRing(context, hole));
  return GEOSGeom_createPolygon_r(context, geosRing(context, region.outer), holes.data(),
                                  static_cast<unsigned>(holes.size()));
}

void BM_GeosBoolean(benchmark::State& state) {
  const Operands operands(static_cast<size_t>(state.range(1)));
  GEOSContextHandle_t context = GEOS_init_r();
  for (auto _ : state) {
    GEOSGeometry* a = geosPolygon(context, operands.a);
    GEOSGeometry* b = geosPolygon(context, operands.b);
    GEOSGeometry* result = state.range(0) == 0   ? GEOSUnion_r(context, a, b)
                           : state.range(0) == 1 ? GEOSDifference_r(context, a, b)
                                                 : GEOSIntersection_r(context, a, b);
    benchmark::DoNotOptimize(result);
    GEOSGeom_destroy_r(context, result);
    GEOSGeom_destroy_r(context, a);
    GEOSGeom_destroy_r(context, b);
  }
  GEOS_finish_r(context);
  state.SetComplexityN(state.range(1));
}
BENCHMARK(BM_GeosBoolean)->ArgsProduct({{0, 1, 2}, {1000, 10000, 100000}})->Unit(benchmark::kMillisecond);

Points randomPoints(size_t n) {
  std::mt19937_64 rng(15108);
  std::uniform_real_distribution<double> coordinate(-1000, 1000);
  Points points(n);
  for (auto& p : points)
    p = {coordinate(rng), coordinate(rng)};
  return points;
}

void BM_MarkConvexHullCorners(benchmark::State& state) {
  const Points points = randomPoints(static_cast<size_t>(state.range(0)));
  std::vector<bool> flags;
  for (auto _ : state) {
    util::markConvexHullCorners(points, flags);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MarkConvexHullCorners)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_GeosConvexHull(benchmark::State& state) {
  const Points points = randomPoints(static_cast<size_t>(state.range(0)));
  GEOSContextHandle_t context = GEOS_init_r();
  for (auto _ : state) {
    GEOSCoordSequence* sequence = GEOSCoordSeq_create_r(context, static_cast<unsigned>(points.size()), 2);
    for (size_t k = 0; k < points.size(); ++k)
      GEOSCoordSeq_setXY_r(context, sequence, static_cast<unsigned>(k), points[k].x, points[k].y);
    GEOSGeometry* line = GEOSGeom_createLineString_r(context, sequence); // a point set as one geometry
    GEOSGeometry* hull = GEOSConvexHull_r(context, line);
    benchmark::DoNotOptimize(hull);
    GEOSGeom_destroy_r(context, hull);
    GEOSGeom_destroy_r(context, line);
  }
  GEOS_finish_r(context);
}
BENCHMARK(BM_GeosConvexHull)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_MinAreaRectangleDirection(benchmark::State& state) {
  const size_t n = static_cast<size_t>(state.range(0));
  Points hull(n);
  for (size_t k = 0; k < n; ++k) { // an ellipse: every point is a hull corner
    const double a = 2 * std::acos(-1.0) * double(k) / double(n);
    hull[k] = {300 * std::cos(a), 100 * std::sin(a)};
  }
  for (auto _ : state) {
    Vector2<double> direction;
    util::minAreaRectangleDirection(hull, direction);
    benchmark::DoNotOptimize(direction);
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_MinAreaRectangleDirection)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
