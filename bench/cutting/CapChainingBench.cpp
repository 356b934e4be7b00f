//===- bench/cutting/CapChainingBench.cpp - Chaining cap loops ------------===//
//
// The segments a plane leaves on a finely tessellated cylinder: one loop of
// n segments (n = 10^3, 10^4, 10^5) in the order of the faces around it,
// chained with the cap tolerance 0.0008. Baseline: the plain chaining that
// rescans the pool and the chain after every move (quadratic); the indexed
// chaining yields the same loops (a differential test checks it).
//
//===----------------------------------------------------------------------===//
#include "util/Mesh.h"
#include "util/cutting/CapFaces.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

struct Ring {
  std::vector<util::Vector3<double>> coords;
  util::EdgeList segments;
};

/// n vertices on a circle wide enough that neighbours lie 0.0126 apart,
/// and the segments between them reversed, as the cut collects them.
Ring makeRing(uint32_t n) {
  Ring ring;
  const double radius = n * 0.002;
  for (uint32_t i = 0; i < n; ++i) {
    const double a = 6.283185307179586 * i / n;
    ring.coords.emplace_back(radius * std::cos(a), 0.5, radius * std::sin(a));
  }
  for (uint32_t i = 0; i < n; ++i)
    ring.segments.emplace_back((i + 1) % n, i);
  return ring;
}

template <bool Indexed> void BM_ChainCapLoop(benchmark::State& state) {
  const Ring ring = makeRing(static_cast<uint32_t>(state.range(0)));
  size_t loops = 0;
  for (auto _ : state) {
    util::EdgeList pool = ring.segments;
    std::vector<util::EdgeList> out;
    if (Indexed)
      util::chainSegmentsToLoopsIndexed(ring.coords, 0.0008 * 0.0008, pool, out);
    else
      util::chainSegmentsToLoops(ring.coords, 0.0008 * 0.0008, pool, out);
    loops = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["loops"] = static_cast<double>(loops);
}

BENCHMARK_TEMPLATE(BM_ChainCapLoop, false)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_ChainCapLoop, true)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
