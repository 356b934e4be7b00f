//===- bench/codecs/i3s/JsonWriterBench.cpp - Numbers of scene-layer JSON -===//
//
// One array of 10^6 doubles as the scene-layer documents hold them (extents,
// coordinates, statistics: magnitudes from 1e-6 to 1e7, both signs) written
// by the JSON writer, against the floor: std::to_chars of the same values
// (shortest form) with a "," after each, into one reserved buffer. Aim: at
// most three times the floor.
//
//===----------------------------------------------------------------------===//
#include "codecs/i3s/JsonWriter.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr size_t VALUE_COUNT = 1000000;

const std::vector<double>& values() {
  static const std::vector<double> list = [] {
    std::vector<double> v;
    v.reserve(VALUE_COUNT);
    std::mt19937_64 random(20261228);
    std::uniform_real_distribution<double> exponent(-6.0, 7.0);
    std::uniform_real_distribution<double> mantissa(1.0, 10.0);
    std::bernoulli_distribution negative(0.5);
    for (size_t i = 0; i < VALUE_COUNT; ++i)
      v.push_back((negative(random) ? -1.0 : 1.0) * mantissa(random) * std::pow(10.0, std::floor(exponent(random))));
    return v;
  }();
  return list;
}

void JsonWriterDoubles(benchmark::State& state) {
  const std::vector<double>& v = values();
  size_t bytes = 0;
  for (auto _ : state) {
    i3s::JsonWriter json;
    json.startArray();
    for (const double x : v)
      json.writeDouble(x);
    json.endArray();
    bytes = json.getText().size();
    benchmark::DoNotOptimize(json.getText().data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * v.size()));
}

void ToCharsFloor(benchmark::State& state) {
  const std::vector<double>& v = values();
  std::string buffer;
  for (auto _ : state) {
    buffer.clear();
    buffer.reserve(v.size() * 25 + 2);
    buffer.push_back('[');
    char text[32];
    for (const double x : v) {
      buffer.append(text, std::to_chars(text, text + sizeof(text), x).ptr);
      buffer.push_back(',');
    }
    buffer.back() = ']';
    benchmark::DoNotOptimize(buffer.data());
  }
  state.counters["bytes"] = static_cast<double>(buffer.size());
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * v.size()));
}

BENCHMARK(JsonWriterDoubles)->Unit(benchmark::kMillisecond);
BENCHMARK(ToCharsFloor)->Unit(benchmark::kMillisecond);

} // namespace
