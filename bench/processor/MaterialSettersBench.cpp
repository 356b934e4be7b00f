//===- bench/processor/MaterialSettersBench.cpp - A list of material attributes at once ===//
//
// A rule's list of 20 float attributes written by Processor::
// setMaterialAttributes (one copy of the own values, one interning) against
// the peer: the same 20 attributes written one by one through the float
// setters of the name tables (util::Material::setFloat and
// setFloatArrayItem, 20 copies and 20 internings). Both start every
// iteration from the same material.
//
//===----------------------------------------------------------------------===//
#include "core/derivation/DerivationContext.h"
#include "core/materials/MaterialAttributeTable.h"
#include "core/processor/Processor.h"
#include "core/shapes/Shape.h"

#include "util/Material.h"
#include "vrd/Init.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The built-in shader, its defaults and the name tables, made at the first
// run (not during static initialisation, whose order across the core's
// files is unknown).
void startRuntime() {
  static const vrd::Object* const runtime = vrd::init(nullptr, 0, vrd::LOG_WARNING);
  (void)runtime;
}

const std::vector<std::wstring> kNames = {
    L"color.r",      L"color.g",    L"color.b",     L"ambient.r",   L"ambient.g",   L"ambient.b",        L"specular.r",
    L"specular.g",   L"specular.b", L"emissive.r",  L"roughness",   L"metallic",    L"opacity",          L"shininess",
    L"reflectivity", L"bumpValue",  L"colormap.su", L"colormap.sv", L"colormap.tu", L"opacitymap.cutoff"};

std::vector<std::wstring> values() {
  std::vector<std::wstring> out;
  for (std::size_t i = 0; i < kNames.size(); ++i)
    out.push_back(std::to_wstring(0.03125 * static_cast<double>(i + 1)));
  return out;
}

struct Run {
  Run() : processor((startRuntime(), std::make_shared<DerivationContext>()), false, false, nullptr) {
    auto owned = std::make_unique<Shape>();
    shape = owned.get();
    processor.mShapeStack.push(std::move(owned));
    shape->mMaterial.name(L"start");
    start = shape->mMaterial;
  }
  Processor processor;
  Shape* shape = nullptr;
  util::Material start{util::Shader::getDefaultShader()};
};

void BM_SetMaterialAttributesList(benchmark::State& state) {
  Run run;
  const std::vector<std::wstring> texts = values();
  for (auto _ : state) {
    run.shape->mMaterial = run.start;
    run.processor.setMaterialAttributes(kNames, texts);
    benchmark::DoNotOptimize(run.shape->mMaterial.getValues().mHash);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kNames.size()));
}
BENCHMARK(BM_SetMaterialAttributesList);

// The peer: the numbers already parsed, each attribute its own write.
void BM_SingleWritesPeer(benchmark::State& state) {
  Run run;
  std::vector<const vrd::MaterialFloatSetter*> setters;
  std::vector<double> numbers;
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    setters.push_back(&vrd::getMaterialFloatSetters().at(L"material." + kNames[i]));
    numbers.push_back(0.03125 * static_cast<double>(i + 1));
  }
  for (auto _ : state) {
    run.shape->mMaterial = run.start;
    for (std::size_t i = 0; i < setters.size(); ++i)
      (*setters[i])(run.shape->mMaterial, numbers[i]);
    benchmark::DoNotOptimize(run.shape->mMaterial.getValues().mHash);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kNames.size()));
}
BENCHMARK(BM_SingleWritesPeer);

} // namespace
