//===- bench/codecs/citygml/IdentifiersBench.cpp - Identifier rates -------===//
#include "codecs/citygml/Identifiers.h"

#include <benchmark/benchmark.h>

#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>

namespace {

// Times gml::generateId() and a bare random uuid drawn and turned into text, each with one and
// with eight threads, so that their item rates can be compared directly.
void BM_GenerateId(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(gml::generateId());
  state.SetItemsProcessed(state.iterations());
}
// Wall time makes the rate at eight threads the combined throughput.
BENCHMARK(BM_GenerateId)->Threads(1)->Threads(8)->UseRealTime();

// The floor: one draw and its text, one generator per thread.
void BM_BareUuidDraw(benchmark::State& state) {
  boost::uuids::random_generator generator;
  for (auto _ : state)
    benchmark::DoNotOptimize(boost::uuids::to_wstring(generator()));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BareUuidDraw)->Threads(1)->Threads(8)->UseRealTime();

} // namespace
