//===- bench/polygon/ConvexDecompositionBench.cpp - Convex decompositions --===//
//
// decomposeConvex and splitToConvexPolygons (no cut-length limit) on
// star-shaped rings of 10, 100, 1k and 10k corners and on a footprint-like
// outline of about 1k and 10k corners (a smooth rounded rectangle with 28
// rectangular notches; kind 1 gives decomposeConvex 4 holes too), against CGAL's
// approx_convex_partition_2 (Hertel-Mehlhorn) and
// greene_approx_convex_partition_2 on the hole-free rings in the same run.
// BM_DecomposeConvexPlain is decomposeConvex with every cast against every
// edge in every pass (the reference the cached search must equal).
// Counter "pieces": the number of convex pieces (CGAL: of its partition).
// The plain search and the simple split cost about reflex² · n per run: run
// their 10k cases one at a time with a time limit (see bench/README.md).
//
//===----------------------------------------------------------------------===//
#include "CgalConvexPartitionPeer.h"

#include "util/polygon/ConvexDecomposition.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <stdexcept>

namespace {

using util::Polygon2d;
using util::Vector2;
using namespace util::Polygon2DUtils;
using Points = std::vector<Vector2<double>>;

constexpr double kNoLimit = std::numeric_limits<float>::max();
const double kPi = std::acos(-1.0);

Points starRing(size_t n) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> radius(50, 100), jitter(-0.3, 0.3);
  Points ring(n);
  const double step = 2 * kPi / double(n);
  for (size_t k = 0; k < n; ++k) {
    const double angle = step * (double(k) + jitter(rng)), r = radius(rng);
    ring[k] = {r * std::cos(angle), r * std::sin(angle)};
  }
  return ring;
}

/// A 200 × 120 rectangle with corners rounded by radius 20, sampled about n
/// times, with notches 3 wide and 4 deep every 1/36 of the perimeter where
/// it is straight (28 of them).
Points footprintRing(size_t n) {
  Points ring;
  const double w = 100, h = 60, r = 20;
  const double perimeter = 4 * (w - r) + 4 * (h - r) + 2 * kPi * r;
  // The notches replace 36 stretches of length 3 by 4 corners each.
  const double step = (perimeter - 36 * 3) / double(n - 36 * 4);
  auto point = [&](double s) -> Vector2<double> {
    // Walks the rounded rectangle counter-clockwise from (w, -h + r).
    const double sides[4] = {2 * (h - r), 2 * (w - r), 2 * (h - r), 2 * (w - r)};
    const Vector2<double> starts[4] = {{w, -h + r}, {w - r, h}, {-w, h - r}, {-w + r, -h}};
    const Vector2<double> dirs[4] = {{0, 1}, {-1, 0}, {0, -1}, {1, 0}};
    const Vector2<double> centres[4] = {{w - r, h - r}, {-w + r, h - r}, {-w + r, -h + r}, {w - r, -h + r}};
    for (int k = 0; k < 4; ++k) {
      if (s < sides[k])
        return starts[k] + dirs[k] * s;
      s -= sides[k];
      const double arc = 0.5 * kPi * r;
      if (s < arc) {
        const double a = k * 0.5 * kPi + s / r;
        return centres[k] + Vector2<double>{r * std::cos(a), r * std::sin(a)};
      }
      s -= arc;
    }
    return starts[0];
  };
  const double notchEvery = perimeter / 36;
  for (double s = 0; s < perimeter - 0.5 * step; s += step) {
    const double into = std::fmod(s, notchEvery);
    if (into < step && s + 3 < perimeter) {
      // A notch on a straight side: in, along, out.
      const Vector2<double> a = point(s), b = point(s + 3);
      const Vector2<double> along = (b - a) * (1.0 / 3.0), inward = {-along.y * 4, along.x * 4};
      if (std::fabs((b - a).x * (b - a).x + (b - a).y * (b - a).y - 9) < 1e-6) {
        ring.push_back(a);
        ring.push_back(a + inward);
        ring.push_back(b + inward);
        ring.push_back(b);
        s += 3;
        continue;
      }
    }
    ring.push_back(point(s));
  }
  return ring;
}

std::vector<Points> footprintHoles() {
  std::vector<Points> holes;
  for (const Vector2<double>& c : {Vector2<double>{-50, -20}, {50, -20}, {-50, 20}, {50, 20}}) {
    Points hole;
    for (int k = 0; k < 24; ++k)
      hole.push_back({c.x + 8 * std::cos(-2 * kPi * k / 24), c.y + 8 * std::sin(-2 * kPi * k / 24)});
    holes.push_back(hole);
  }
  return holes;
}

/// Kind 0 a star, 1 the footprint (with holes for decomposeConvex), 2 the
/// footprint without holes.
Points input(int kind, size_t n) {
  return kind == 0 ? starRing(n) : footprintRing(n);
}

template <detail::CutSearch Search> void BM_Decompose(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));
  const Points outer = input(kind, static_cast<size_t>(state.range(1)));
  const std::vector<Points> holes = kind == 1 ? footprintHoles() : std::vector<Points>();
  size_t pieces = 0;
  for (auto _ : state) {
    auto region = std::make_shared<Polygon2dWithHoles>();
    region->mOuter = std::make_shared<Polygon2d>(outer);
    for (const Points& hole : holes)
      region->mHoles.push_back(std::make_shared<Polygon2d>(hole));
    RegionList out;
    if (!detail::decomposeConvex(region, kNoLimit, out, nullptr, detail::passLimitOf(*region), Search))
      state.SkipWithError("decomposeConvex failed");
    pieces = out.size();
  }
  state.counters["pieces"] = double(pieces);
}

void BM_SplitToConvexPolygons(benchmark::State& state) {
  const Polygon2d ring(input(static_cast<int>(state.range(0)), static_cast<size_t>(state.range(1))));
  size_t pieces = 0;
  for (auto _ : state) {
    std::vector<std::shared_ptr<Polygon2d>> out;
    try {
      if (!ring.splitToConvexPolygons(out, kNoLimit))
        state.SkipWithError("splitToConvexPolygons failed");
    } catch (const std::runtime_error&) {
      state.SkipWithError("splitToConvexPolygons reached its last pass");
    }
    pieces = out.size();
  }
  state.counters["pieces"] = double(pieces);
}

template <size_t (*Partition)(const std::vector<std::array<double, 2>>&)>
void BM_CgalPartition(benchmark::State& state) {
  std::vector<std::array<double, 2>> ring;
  for (const Vector2<double>& p : input(static_cast<int>(state.range(0)), static_cast<size_t>(state.range(1))))
    ring.push_back({p.x, p.y});
  size_t pieces = 0;
  for (auto _ : state)
    pieces = Partition(ring);
  state.counters["pieces"] = double(pieces);
}

// Arguments: input kind (0 star, 1 footprint with holes, 2 footprint), corner
// count.
#define VRD_CONVEX_ARGS                                                                                                \
  Args({0, 10})                                                                                                        \
      ->Args({0, 100})                                                                                                 \
      ->Args({0, 1000})                                                                                                \
      ->Args({0, 10000})                                                                                               \
      ->Args({1, 1000})                                                                                                \
      ->Args({1, 10000})                                                                                               \
      ->Args({2, 1000})                                                                                                \
      ->Args({2, 10000})                                                                                               \
      ->Unit(benchmark::kMillisecond)
void BM_DecomposeConvex(benchmark::State& state) {
  BM_Decompose<detail::CutSearch::Cached>(state);
}
void BM_DecomposeConvexPlain(benchmark::State& state) {
  BM_Decompose<detail::CutSearch::Plain>(state);
}

BENCHMARK(BM_DecomposeConvex)->VRD_CONVEX_ARGS;
BENCHMARK(BM_DecomposeConvexPlain)->VRD_CONVEX_ARGS;
BENCHMARK(BM_SplitToConvexPolygons)->VRD_CONVEX_ARGS;
BENCHMARK_TEMPLATE(BM_CgalPartition, vrdbench::cgalApproxConvexPartition)->VRD_CONVEX_ARGS;
BENCHMARK_TEMPLATE(BM_CgalPartition, vrdbench::cgalGreeneConvexPartition)->VRD_CONVEX_ARGS;

} // namespace
