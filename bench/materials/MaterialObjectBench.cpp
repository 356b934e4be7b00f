//===- bench/materials/MaterialObjectBench.cpp - Reads and writes of material objects ===//
//
// The named reads of a shared vrdx::Material (a colour channel, the cached
// colour vector) against a bare util::Material::getFloatPtr read of the same
// element; one named builder write (one interning) against the same write
// made directly on the material value.
//
//===----------------------------------------------------------------------===//
#include "core/materials/PlenwickShader.h"
#include "util/BuiltinShaderKeyTable.h"
#include "util/Material.h"
#include "vrdx/Material.h"
#include "vrdx/MaterialBuilder.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

std::shared_ptr<vrdx::Material> sharedMaterial() {
  vrd::definePlenwickShader();
  vrdx::MaterialBuilder builder;
  builder.color_r(0.5);
  builder.roughness(0.25);
  return builder.createShared();
}

void BM_BareGetFloatPtr(benchmark::State& state) {
  vrd::definePlenwickShader();
  util::Material material(util::Shader::getDefaultShader());
  const uint64_t key = util::BuiltinShaderKeyIds[util::ROW_DIFFUSECOLOR];
  material.setFloatArrayItem(key, 0, 0.5);
  for (auto _ : state)
    benchmark::DoNotOptimize(*material.getFloatPtr(key));
}
BENCHMARK(BM_BareGetFloatPtr);

void BM_MaterialColorR(benchmark::State& state) {
  const auto material = sharedMaterial();
  const vrdx::Material& m = *material;
  for (auto _ : state)
    benchmark::DoNotOptimize(m.color_r());
}
BENCHMARK(BM_MaterialColorR);

void BM_MaterialDiffuseColorCached(benchmark::State& state) {
  const auto material = sharedMaterial();
  const vrdx::Material& m = *material;
  for (auto _ : state)
    benchmark::DoNotOptimize(m.diffuseColor()[0]);
}
BENCHMARK(BM_MaterialDiffuseColorCached);

void BM_BareSetFloat(benchmark::State& state) {
  vrd::definePlenwickShader();
  util::Material material(util::Shader::getDefaultShader());
  const uint64_t key = util::BuiltinShaderKeyIds[util::ROW_ROUGHNESS];
  int i = 0;
  for (auto _ : state) {
    material.setFloat(key, static_cast<double>(i++ & 7));
    benchmark::DoNotOptimize(&material.getValues());
  }
}
BENCHMARK(BM_BareSetFloat);

void BM_BuilderNamedSetter(benchmark::State& state) {
  vrd::definePlenwickShader();
  vrdx::MaterialBuilder builder;
  int i = 0;
  for (auto _ : state)
    builder.roughness(static_cast<double>(i++ & 7));
}
BENCHMARK(BM_BuilderNamedSetter);

} // namespace
