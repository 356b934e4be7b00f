//===- bench/mesh/PointMergeBench.cpp - Merging close points --------------===//
//
// util::mergeClosePoints (the octree strategy at these sizes) on three point
// sets, against the same merge over CGAL's Kd_tree with Fuzzy_sphere range
// queries (tree building and the copy into CGAL's point type included) and a
// plain hash-grid merge (cell t, 27-cell search) as the floor. All three
// follow one rule: each point whose turn it is takes every later point
// within t that nothing took yet. Target: at most 1.5 times CGAL.
//
// Sets: 1M points in a 1000-unit cube of which 10 % are exact copies of
// others; 1M unit normals, four per-corner copies of 250000 directions in
// face order; 200000 points in a cube of edge 1e-3 (10 % copies) with eight
// far corner points, so the octree nests a tree into one overfull leaf.
//
// Counters: merged (equal for all three), peakMB (the process's peak
// resident set during the benchmark) and extraMB (the peak above the
// resident set at its start, the input sets included there).
//
//===----------------------------------------------------------------------===//
#include "util/PointClustering.h"

#include "bench/support/HashGridMerge.h"
#include "bench/support/PeakResidentSet.h"

#include <CGAL/Fuzzy_sphere.h>
#include <CGAL/Kd_tree.h>
#include <CGAL/Search_traits_3.h>
#include <CGAL/Search_traits_adapter.h>
#include <CGAL/Simple_cartesian.h>
#include <CGAL/property_map.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <malloc.h>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using V = util::Vector3<double>;
constexpr double kTolerance = 1e-8;

// ---- Data sets -------------------------------------------------------------

std::vector<V> withCopies(std::vector<V> points, size_t copies, std::mt19937_64& rng) {
  const size_t distinct = points.size();
  for (size_t i = 0; i < copies; ++i)
    points.push_back(points[rng() % distinct]);
  std::shuffle(points.begin(), points.end(), rng);
  return points;
}

const std::vector<V>& pointsWithDuplicates() {
  static const std::vector<V> points = [] {
    std::mt19937_64 rng(1);
    std::uniform_real_distribution<double> u(0.0, 1000.0);
    std::vector<V> p(900000);
    for (V& q : p)
      q = V(u(rng), u(rng), u(rng));
    return withCopies(std::move(p), 100000, rng);
  }();
  return points;
}

const std::vector<V>& unitNormals() {
  static const std::vector<V> points = [] {
    std::mt19937_64 rng(2);
    std::normal_distribution<double> g(0.0, 1.0);
    std::vector<V> p;
    p.reserve(1000000);
    for (size_t i = 0; i < 250000; ++i) {
      V n(g(rng), g(rng), g(rng));
      const double l = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
      n = V(n.x / l, n.y / l, n.z / l);
      for (int c = 0; c < 4; ++c)
        p.push_back(n);
    }
    return p;
  }();
  return points;
}

const std::vector<V>& pointsInSmallCube() {
  static const std::vector<V> points = [] {
    std::mt19937_64 rng(3);
    std::uniform_real_distribution<double> u(0.0, 1e-3);
    std::vector<V> p(179992);
    for (V& q : p)
      q = V(u(rng), u(rng), u(rng));
    p = withCopies(std::move(p), 20000, rng);
    for (int o = 0; o < 8; ++o)
      p.emplace_back(o & 1 ? 1000.0 : -1000.0, o & 2 ? 1000.0 : -1000.0, o & 4 ? 1000.0 : -1000.0);
    return p;
  }();
  return points;
}

const std::vector<V>& pointSet(int64_t which) {
  switch (which) {
  case 0: return pointsWithDuplicates();
  case 1: return unitNormals();
  default: return pointsInSmallCube();
  }
}

void nameSets(benchmark::internal::Benchmark* b) {
  b->ArgName("set")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
}

// ---- The merge under test ------------------------------------------------------

// Runs one merge over the benchmark's point set; merge answers the number
// of points merged away.
template <typename Merge> void runMerge(benchmark::State& state, Merge merge) {
  const std::vector<V>& points = pointSet(state.range(0));
  vrdbench::PeakResidentSet rss;
  uint64_t merged = 0;
  for (auto _ : state)
    merged = merge(points);
  state.counters["merged"] = double(merged);
  rss.report(state);
}

void BM_MergeClosePoints(benchmark::State& state) {
  runMerge(state, [](const std::vector<V>& points) {
    util::IndexList remap, survivors;
    const uint64_t merged = util::mergeClosePoints(points, remap, survivors, kTolerance, 0);
    benchmark::DoNotOptimize(remap.data());
    return merged;
  });
}
BENCHMARK(BM_MergeClosePoints)->Apply(nameSets);

// ---- Peer: CGAL Kd_tree with Fuzzy_sphere ------------------------------------

using Kernel = CGAL::Simple_cartesian<double>;
using Point3 = Kernel::Point_3;
using PointMap = CGAL::Pointer_property_map<Point3>::type;
using Traits = CGAL::Search_traits_adapter<uint32_t, PointMap, CGAL::Search_traits_3<Kernel>>;
using Tree = CGAL::Kd_tree<Traits>;
using Sphere = CGAL::Fuzzy_sphere<Traits>;

uint64_t mergeWithKdTree(const std::vector<V>& points, std::vector<uint32_t>& remap) {
  const uint32_t n = static_cast<uint32_t>(points.size());
  std::vector<Point3> cgalPoints;
  cgalPoints.reserve(n);
  for (const V& p : points)
    cgalPoints.emplace_back(p.x, p.y, p.z);
  std::vector<uint32_t> keys(n);
  for (uint32_t i = 0; i < n; ++i)
    keys[i] = i;
  const Traits traits(CGAL::make_property_map(cgalPoints));
  Tree tree(keys.begin(), keys.end(), Tree::Splitter(), traits);
  tree.build();
  remap.assign(n, 0);
  std::vector<bool> done(n);
  std::vector<uint32_t> candidates;
  uint32_t next = 0;
  for (uint32_t i = 0; i < n; ++i) {
    if (done[i])
      continue;
    candidates.clear();
    tree.search(std::back_inserter(candidates), Sphere(i, kTolerance, 0.0, traits));
    remap[i] = next++;
    for (uint32_t c : candidates)
      if (c > i && !done[c]) {
        remap[c] = remap[i];
        done[c] = true;
      }
    done[i] = true;
  }
  return n - next;
}

void BM_CgalKdTreeMerge(benchmark::State& state) {
  runMerge(state, [](const std::vector<V>& points) {
    std::vector<uint32_t> remap;
    const uint64_t merged = mergeWithKdTree(points, remap);
    benchmark::DoNotOptimize(remap.data());
    return merged;
  });
}
BENCHMARK(BM_CgalKdTreeMerge)->Apply(nameSets);

// ---- Floor: a hash grid of cell size t ---------------------------------------

void BM_HashGridMerge(benchmark::State& state) {
  runMerge(state, [](const std::vector<V>& points) {
    std::vector<uint32_t> remap;
    const uint64_t merged = vrdbench::mergeWithHashGrid(points, kTolerance, remap);
    benchmark::DoNotOptimize(remap.data());
    return merged;
  });
}
BENCHMARK(BM_HashGridMerge)->Apply(nameSets);

} // namespace
