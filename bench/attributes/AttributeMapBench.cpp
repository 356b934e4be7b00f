//===- bench/attributes/AttributeMapBench.cpp - Reads of attribute maps ---===//
//
// A host read by key of a 100-key map against a look-up in a plain
// std::unordered_map<std::wstring, double> with the same keys: a map read
// should stay within about twice the plain look-up.
//
//===----------------------------------------------------------------------===//
#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrdx/VRDUtils.h"

#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr int kKeys = 100;

// Keys as hosts write them: dotted names longer than the small-string buffer.
std::vector<std::wstring> makeKeys() {
  std::vector<std::wstring> keys;
  for (int i = 0; i < kKeys; ++i)
    keys.push_back(L"ruleAttribute.height_" + std::to_wstring(i));
  return keys;
}

const std::vector<std::wstring>& keys() {
  static const std::vector<std::wstring> k = makeKeys();
  return k;
}

// 100 keys, half floats and half strings.
vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap> makeMap() {
  vrd::AttributeMapBuilder* builder = vrd::AttributeMapBuilder::create();
  for (int i = 0; i < kKeys; ++i) {
    if (i % 2 == 0)
      (void)builder->setFloat(keys()[i].c_str(), i * 0.5);
    else
      (void)builder->setString(keys()[i].c_str(), L"value");
  }
  vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap> map(builder->createAttributeMapAndReset());
  builder->destroy();
  return map;
}

void BM_MapGetFloat(benchmark::State& state) {
  const auto map = makeMap();
  int i = 0;
  for (auto _ : state) {
    vrd::Status stat;
    benchmark::DoNotOptimize(map->getFloat(keys()[i].c_str(), &stat));
    i = (i + 2) % kKeys;
  }
}
BENCHMARK(BM_MapGetFloat);

void BM_MapGetString(benchmark::State& state) {
  const auto map = makeMap();
  int i = 1;
  for (auto _ : state) {
    vrd::Status stat;
    benchmark::DoNotOptimize(map->getString(keys()[i].c_str(), &stat));
    i = (i + 2) % kKeys;
  }
}
BENCHMARK(BM_MapGetString);

void BM_PlainUnorderedMapFind(benchmark::State& state) {
  std::unordered_map<std::wstring, double> plain;
  for (int i = 0; i < kKeys; ++i)
    plain.emplace(keys()[i], i * 0.5);
  int i = 0;
  for (auto _ : state) {
    const auto found = plain.find(keys()[i]);
    benchmark::DoNotOptimize(found->second);
    i = (i + 2) % kKeys;
  }
}
BENCHMARK(BM_PlainUnorderedMapFind);

} // namespace
