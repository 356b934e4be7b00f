//===- bench/polygon/InnerRectangleBench.cpp - Inner rectangle searches ---===//
//
// The contact search on random convex polygons of 8 to 24 vertices (it
// visits every ordered quadruple of boundary points and offers candidates
// at a pass over the rings each, so it grows as n^5), and the chain search
// on 20- to 200-vertex polygons: plain mode on random convex polygons in
// general position, conditioned mode on regular polygons, whose shared
// coordinates and parallel edges make it rotate and jitter first. No
// packaged library answers this question, so there is no peer; the
// figures are for comparing the searches with each other.
//
//===----------------------------------------------------------------------===//
#include "util/polygon/ExtremeVertexRectangle.h"
#include "util/polygon/InnerRectangleSearch.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

using util::Polygon2d;
using util::Vector2;
using Points = std::vector<Vector2<double>>;

Points randomConvex(int n, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<double> angles;
  for (int i = 0; i < n; ++i)
    angles.push_back(unit(random) * 6.283185307179586);
  std::sort(angles.begin(), angles.end());
  Points ring;
  for (double t : angles)
    ring.push_back({7.0 * std::cos(t), 4.0 * std::sin(t)});
  return ring;
}

Points regular(int n) {
  Points ring;
  for (int i = 0; i < n; ++i) {
    const double t = 6.283185307179586 * i / n;
    ring.push_back({10.0 * std::cos(t), 10.0 * std::sin(t)});
  }
  return ring;
}

void BM_ContactSearch(benchmark::State& state) {
  util::Polygon2DUtils::Polygon2dWithHoles region;
  region.mOuter = std::make_shared<Polygon2d>(randomConvex(static_cast<int>(state.range(0)), 17));
  for (auto _ : state) {
    util::InnerRectangleSearch search(region);
    benchmark::DoNotOptimize(search.run());
    benchmark::DoNotOptimize(search.best().area);
  }
}
BENCHMARK(BM_ContactSearch)->Arg(8)->Arg(12)->Arg(16)->Arg(20)->Arg(24)->Arg(28)->Arg(40)->Arg(44)->Arg(48)->Unit(benchmark::kMillisecond);

void BM_ExtremeVertexPlain(benchmark::State& state) {
  const Points ring = randomConvex(static_cast<int>(state.range(0)), 23);
  for (auto _ : state) {
    Polygon2d polygon(ring);
    Polygon2d result;
    util::ExtremeVertexRectangle(polygon).find(result, false);
    benchmark::DoNotOptimize(result.mPoints.data());
  }
}
BENCHMARK(BM_ExtremeVertexPlain)->Arg(20)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_ExtremeVertexConditioned(benchmark::State& state) {
  const Points ring = regular(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    Polygon2d polygon(ring);
    Polygon2d result;
    util::ExtremeVertexRectangle(polygon).find(result, true);
    benchmark::DoNotOptimize(result.mPoints.data());
  }
}
BENCHMARK(BM_ExtremeVertexConditioned)->Arg(20)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

} // namespace
