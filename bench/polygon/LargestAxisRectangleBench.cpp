//===- bench/polygon/LargestAxisRectangleBench.cpp - Largest rectangles ---===//
//
// The largest axis-parallel rectangle search. Same work as the peer: a
// 100 x 60 box with 100 or 1,000 square holes of side 0.01, against CGAL's
// Largest_empty_iso_rectangle_2 on the holes' centres. Without a peer: a
// 1k-vertex star-shaped footprint with three holes, and a 200-vertex one
// searched at 36 angles the way the inner-rectangle operation tries them.
//
//===----------------------------------------------------------------------===//
#include "util/polygon/LargestAxisRectangle.h"
#include "util/polygon/Trapezoidalization.h"

#include "CgalLargestEmptyRectanglePeer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

using util::AxisRectangle2d;
using util::Polygon2d;
using util::Vector2;
using util::Polygon2DUtils::Polygon2dWithHoles;
using Points = std::vector<Vector2<double>>;

/// Centres in the 100 x 60 box, no two closer than four hole sides on both
/// axes, so the holes never touch.
std::vector<std::array<double, 2>> obstacleCentres(int count) {
  std::mt19937 random(6010);
  std::uniform_real_distribution<double> ux(1.0, 99.0), uy(1.0, 59.0);
  std::vector<std::array<double, 2>> centres;
  while (static_cast<int>(centres.size()) < count) {
    const std::array<double, 2> c = {ux(random), uy(random)};
    if (std::none_of(centres.begin(), centres.end(), [&](const std::array<double, 2>& o) {
          return std::fabs(o[0] - c[0]) < 0.04 && std::fabs(o[1] - c[1]) < 0.04;
        }))
      centres.push_back(c);
  }
  return centres;
}

Polygon2dWithHoles boxWithHoles(const std::vector<std::array<double, 2>>& centres) {
  Polygon2dWithHoles region;
  region.mOuter = std::make_shared<Polygon2d>(Points{{0, 0}, {100, 0}, {100, 60}, {0, 60}});
  const double h = 0.005;
  for (const auto& c : centres)
    region.mHoles.push_back(std::make_shared<Polygon2d>(
        Points{{c[0] - h, c[1] - h}, {c[0] - h, c[1] + h}, {c[0] + h, c[1] + h}, {c[0] + h, c[1] - h}}));
  return region;
}

void BM_PointObstacles(benchmark::State& state) {
  const Polygon2dWithHoles region = boxWithHoles(obstacleCentres(static_cast<int>(state.range(0))));
  for (auto _ : state) {
    AxisRectangle2d best;
    benchmark::DoNotOptimize(util::Polygon2DUtils::findLargestAxisRectangle(region, best));
    benchmark::DoNotOptimize(best.area);
  }
}
BENCHMARK(BM_PointObstacles)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_PointObstaclesCgal(benchmark::State& state) {
  const auto centres = obstacleCentres(static_cast<int>(state.range(0)));
  for (auto _ : state)
    benchmark::DoNotOptimize(vrdbench::cgalLargestEmptyRectangle({0, 0}, {100, 60}, centres));
}
BENCHMARK(BM_PointObstaclesCgal)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

/// A star-shaped ring of \p n points about \p centre, radii 0.6 to 1 times
/// \p scale.
Points star(int n, unsigned seed, bool clockwise, double scale, const Vector2<double>& centre) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  Points ring;
  for (int i = 0; i < n; ++i) {
    const double t = 6.283185307179586 * (i + 0.5 * unit(random)) / n;
    const double r = scale * (0.6 + 0.4 * unit(random));
    ring.push_back({centre.x + r * std::cos(t), centre.y + r * std::sin(t)});
  }
  if (clockwise)
    std::reverse(ring.begin(), ring.end());
  return ring;
}

void BM_Footprint1kThreeHoles(benchmark::State& state) {
  Polygon2dWithHoles region;
  region.mOuter = std::make_shared<Polygon2d>(star(1000, 5, false, 100, {0, 0}));
  const Vector2<double> holeCentres[] = {{-25, 0}, {15, 20}, {15, -25}};
  for (int k = 0; k < 3; ++k)
    region.mHoles.push_back(std::make_shared<Polygon2d>(star(12, 11 + k, true, 8, holeCentres[k])));
  for (auto _ : state) {
    AxisRectangle2d best;
    benchmark::DoNotOptimize(util::Polygon2DUtils::findLargestAxisRectangle(region, best));
    benchmark::DoNotOptimize(best.area);
  }
}
BENCHMARK(BM_Footprint1kThreeHoles)->Unit(benchmark::kMillisecond);

// The inner-rectangle operation rotates the footprint by each angle and
// carries the best rectangle from one call to the next.
void BM_Footprint200At36Angles(benchmark::State& state) {
  const Polygon2d footprint(star(200, 7, false, 100, {0, 0}));
  std::vector<Polygon2dWithHoles> rotations;
  for (int a = 0; a < 36; ++a) {
    Polygon2dWithHoles region;
    region.mOuter = std::make_shared<Polygon2d>(footprint);
    region.mOuter->rotate(5.0 * a);
    rotations.push_back(region);
  }
  for (auto _ : state) {
    AxisRectangle2d best;
    for (const Polygon2dWithHoles& region : rotations)
      benchmark::DoNotOptimize(util::Polygon2DUtils::findLargestAxisRectangle(region, best));
    benchmark::DoNotOptimize(best.area);
  }
}
BENCHMARK(BM_Footprint200At36Angles)->Unit(benchmark::kMillisecond);

/// init alone, its edge-meeting test swept (second argument 0) or over
/// every pair (1), on the box with holes.
void BM_InitEdgeTest(benchmark::State& state) {
  const Polygon2dWithHoles region = boxWithHoles(obstacleCentres(static_cast<int>(state.range(0))));
  const auto pairs =
      state.range(1) ? util::Trapezoidalization::EdgePairs::AllPairs : util::Trapezoidalization::EdgePairs::Nearby;
  for (auto _ : state) {
    util::Trapezoidalization t;
    benchmark::DoNotOptimize(t.init(region, pairs));
  }
}
BENCHMARK(BM_InitEdgeTest)
    ->Args({100, 1})
    ->Args({100, 0})
    ->Args({1000, 1})
    ->Args({1000, 0})
    ->Unit(benchmark::kMillisecond);

} // namespace
