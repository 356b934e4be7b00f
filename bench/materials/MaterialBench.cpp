//===- bench/materials/MaterialBench.cpp - Material writes with interning -===//
//
// One float write with its interning on a 33-key value set, from 1 and 8
// threads. Baseline: boost::flyweight (hashed_factory, refcounted,
// simple_locking) interning the same value sets, made by the same write.
//
//===----------------------------------------------------------------------===//
#include "util/Material.h"

#include <benchmark/benchmark.h>
#include <boost/flyweight.hpp>
#include <boost/flyweight/hashed_factory.hpp>
#include <boost/flyweight/refcounted.hpp>
#include <boost/flyweight/simple_locking.hpp>
#include <boost/flyweight/static_holder.hpp>

#include <string>

namespace {

using util::Material;
using util::detail::MaterialContainer;

constexpr uint64_t kKeys = 33;

const util::Shader& benchShader() {
  // A function-local static is built once even when eight threads arrive together, and the
  // returned reference stays valid for all of them.
  static const util::Shader shader = [] {
    util::Shader s(L"Bench");
    // Keys 0, 3 and so on to 30, eleven in all, get a 3 and the other 22 a 1. Key 7, which both
    // write benchmarks change, is among the latter.
    for (uint64_t k = 0; k < kKeys; ++k)
      s.addKey(L"key" + std::to_wstring(k), util::KT_FLOAT, k % 3 == 0 ? 3 : 1);
    return s;
  }();
  return shader;
}

Material fullMaterial() {
  Material m(benchShader());
  for (uint64_t k = 0; k < kKeys; ++k)
    m.setFloatArray(k, {0.5, 0.25, 0.125});
  return m;
}

struct ContainerHash {
  // Returns the hash the container already carries, so the factory's lookup doesn't walk the
  // values again; equality still settles collisions.
  size_t operator()(const MaterialContainer& c) const { return c.mHash; }
};

using Flyweight = boost::flyweights::flyweight<
    MaterialContainer, boost::flyweights::hashed_factory<ContainerHash, std::equal_to<MaterialContainer>>,
    boost::flyweights::refcounted, boost::flyweights::simple_locking, boost::flyweights::static_holder>;

void BM_MaterialSetFloat(benchmark::State& state) {
  // Local to the function, so each thread writes its own material.
  Material m = fullMaterial();
  int i = 0;
  for (auto _ : state) {
    // The mask cycles the value through 0 to 7, so after eight writes the same value sets come
    // round again.
    m.setFloat(7, static_cast<double>(i++ & 7));
    benchmark::DoNotOptimize(&m.getValues());
  }
}
BENCHMARK(BM_MaterialSetFloat)->Threads(1)->Threads(8)->UseRealTime();

void BM_FlyweightSetFloat(benchmark::State& state) {
  Flyweight fw(fullMaterial().getValues());
  int i = 0;
  for (auto _ : state) {
    // An interned value is read-only, so the write goes to a copy that is then interned.
    MaterialContainer changed(fw.get());
    changed.setFloat(7, static_cast<double>(i++ & 7));
    // Assigning drops the reference to the previous value. With refcounted tracking, an entry goes
    // when its last holder leaves, so a single thread interns a new entry on each write instead of
    // finding the one from eight writes before.
    fw = Flyweight(changed);
    benchmark::DoNotOptimize(&fw.get());
  }
}
BENCHMARK(BM_FlyweightSetFloat)->Threads(1)->Threads(8)->UseRealTime();

void BM_MaterialEquality(benchmark::State& state) {
  // Two materials filled separately with the same contents, so the comparison isn't of an object
  // with itself.
  const Material a = fullMaterial();
  const Material b = fullMaterial();
  for (auto _ : state)
    benchmark::DoNotOptimize(a == b);
}
BENCHMARK(BM_MaterialEquality);

} // namespace
