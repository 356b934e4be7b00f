//===- bench/boolean/OrientationBench.cpp - Exact orientation tests -------===//
//
// orient2d and orient3d over arrays of random points (decided by the first
// stage) and of nearly degenerate ones (points within a few ulps of a line
// or plane, which reach the exact stages), against the naive determinant
// (the floor, with no guarantee) and CGAL's filtered orientation of the
// kernel with exact predicates (the peer). Items are predicate calls.
//
//===----------------------------------------------------------------------===//
#include "bench/boolean/CgalOrientationPeer.h"
#include "util/predicates/Orientation.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

constexpr size_t kCalls = 4096;

double nudge(double x, int ulps) {
  const double toward = ulps > 0 ? std::numeric_limits<double>::infinity() : -std::numeric_limits<double>::infinity();
  for (int i = 0; i < std::abs(ulps); ++i)
    x = std::nextafter(x, toward);
  return x;
}

// kCalls triples (2D) or quadruples (3D); nearly degenerate ones put the
// last point within 3 ulps of the line or plane of the others.
std::vector<double> points(int dimension, bool degenerate) {
  std::mt19937_64 rng(dimension * 2 + degenerate);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::uniform_int_distribution<int> ulps(-3, 3);
  std::vector<double> out;
  for (size_t i = 0; i < kCalls; ++i) {
    const size_t start = out.size();
    for (int k = 0; k < dimension * dimension; ++k)
      out.push_back(unit(rng) * 100.0);
    const double s = unit(rng), t = dimension == 3 ? unit(rng) : 0.0;
    for (int c = 0; c < dimension; ++c) {
      const double a = out[start + c], b = out[start + dimension + c];
      const double d = dimension == 3 ? out[start + 2 * dimension + c] : a;
      out.push_back(degenerate ? nudge(a + s * (b - a) + t * (d - a), ulps(rng)) : unit(rng) * 100.0);
    }
  }
  return out;
}

int sign(double x) {
  return (x > 0) - (x < 0);
}

double naive2d(const double* a, const double* b, const double* c) {
  return (a[0] - c[0]) * (b[1] - c[1]) - (a[1] - c[1]) * (b[0] - c[0]);
}

double naive3d(const double* a, const double* b, const double* c, const double* d) {
  const double adx = a[0] - d[0], bdx = b[0] - d[0], cdx = c[0] - d[0];
  const double ady = a[1] - d[1], bdy = b[1] - d[1], cdy = c[1] - d[1];
  const double adz = a[2] - d[2], bdz = b[2] - d[2], cdz = c[2] - d[2];
  return adz * (bdx * cdy - cdx * bdy) + bdz * (cdx * ady - adx * cdy) + cdz * (adx * bdy - bdx * ady);
}

template <bool Exact> void runOrient2d(benchmark::State& state) {
  const std::vector<double> p = points(2, state.range(0) != 0);
  for (auto _ : state) {
    int64_t sum = 0;
    for (size_t i = 0; i < kCalls; ++i) {
      const double* q = &p[6 * i];
      sum += sign(Exact ? util::orient2d(q, q + 2, q + 4) : naive2d(q, q + 2, q + 4));
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(int64_t(state.iterations() * kCalls));
}

template <bool Exact> void runOrient3d(benchmark::State& state) {
  const std::vector<double> p = points(3, state.range(0) != 0);
  for (auto _ : state) {
    int64_t sum = 0;
    for (size_t i = 0; i < kCalls; ++i) {
      const double* q = &p[12 * i];
      sum += sign(Exact ? util::orient3d(q, q + 3, q + 6, q + 9) : naive3d(q, q + 3, q + 6, q + 9));
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(int64_t(state.iterations() * kCalls));
}

void BM_Orient2d(benchmark::State& state) {
  runOrient2d<true>(state);
}
void BM_Orient2dNaive(benchmark::State& state) {
  runOrient2d<false>(state);
}
void BM_Orient2dCgal(benchmark::State& state) {
  const std::vector<double> p = points(2, state.range(0) != 0);
  for (auto _ : state)
    benchmark::DoNotOptimize(vrdbench::cgalOrientation2dSum(p.data(), kCalls));
  state.SetItemsProcessed(int64_t(state.iterations() * kCalls));
}
void BM_Orient3d(benchmark::State& state) {
  runOrient3d<true>(state);
}
void BM_Orient3dNaive(benchmark::State& state) {
  runOrient3d<false>(state);
}
void BM_Orient3dCgal(benchmark::State& state) {
  const std::vector<double> p = points(3, state.range(0) != 0);
  for (auto _ : state)
    benchmark::DoNotOptimize(vrdbench::cgalOrientation3dSum(p.data(), kCalls));
  state.SetItemsProcessed(int64_t(state.iterations() * kCalls));
}

// Argument: 0 random input, 1 nearly degenerate input.
BENCHMARK(BM_Orient2d)->Arg(0)->Arg(1);
BENCHMARK(BM_Orient2dNaive)->Arg(0)->Arg(1);
BENCHMARK(BM_Orient2dCgal)->Arg(0)->Arg(1);
BENCHMARK(BM_Orient3d)->Arg(0)->Arg(1);
BENCHMARK(BM_Orient3dNaive)->Arg(0)->Arg(1);
BENCHMARK(BM_Orient3dCgal)->Arg(0)->Arg(1);

} // namespace
