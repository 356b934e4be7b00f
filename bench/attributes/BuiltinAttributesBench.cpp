//===- bench/attributes/BuiltinAttributesBench.cpp - Name-based reads -----===//
//
// A name-based read of a built-in float against the direct virtual getter it
// ends in; the difference should be about one hash look-up of the key, which
// the third benchmark measures alone.
//
//===----------------------------------------------------------------------===//
#include "vrdx/BuiltinMaterialAttributes.h"
#include "vrdx/BuiltinShapeAttributes.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Getters answer a member, so that the work measured is the dispatch.
class BenchMaterial : public vrdx::BuiltinMaterialAttributes {
public:
  using BuiltinMaterialAttributes::getBuiltinFloat;

  // Public, so that the direct call can be measured.
#define VRD_BENCH_FLOAT(id)                                                                                            \
  double id() const override {                                                                                         \
    return mValue;                                                                                                     \
  }
// Returns a reference to the member, so reading a string attribute copies no text.
#define VRD_BENCH_STRING(id)                                                                                           \
  const std::wstring& id() const override {                                                                            \
    return mText;                                                                                                      \
  }
// Expands to nothing. It fills the third macro slot of the material string list, so ids that the
// list hands to that slot get no override from this class.
#define VRD_BENCH_NONE(id)
#define VRD_BENCH_COLOR(id)                                                                                            \
  const std::vector<double>& id() const override {                                                                     \
    return mColor;                                                                                                     \
  }
// Answers the member vector, which stays empty because nothing here adds a texture to it.
#define VRD_BENCH_TEXTURES(id)                                                                                         \
  const std::vector<std::shared_ptr<vrdx::Texture>>& id() const override {                                             \
    return mTextures;                                                                                                  \
  }
  // Each list macro applies the given macro to its ids, so one line stamps out a whole family of
  // overrides. An id such as specularmap_tv becomes a double getter that
  // BM_MaterialDirectVirtualGetter can call by name.
  VRDX_BUILTIN_MATERIAL_FLOAT_KEYS(VRD_BENCH_FLOAT)
  VRDX_BUILTIN_MATERIAL_STRING_KEYS(VRD_BENCH_STRING, VRD_BENCH_STRING, VRD_BENCH_NONE)
  VRDX_BUILTIN_MATERIAL_COLORS(VRD_BENCH_COLOR)
  VRDX_BUILTIN_MATERIAL_TEXTURE_ARRAYS(VRD_BENCH_TEXTURES)
  bool doubleSided() const override {
    return true;
  }

private:
  // The generated float getters name this field directly, so renaming it means changing
  // VRD_BENCH_FLOAT and the field of the same name in BenchShape.
  double mValue = 0.5;
  std::wstring mText;
  std::vector<double> mColor{1.0, 1.0, 1.0};
  std::vector<std::shared_ptr<vrdx::Texture>> mTextures;
};

// Reuses VRD_BENCH_FLOAT and VRD_BENCH_STRING from BenchMaterial, since macros ignore class scope.
// That is why this class needs its own mValue and mText, while its bool getters answer a constant
// and need no field.
class BenchShape : public vrdx::BuiltinShapeAttributes {
public:
  using BuiltinShapeAttributes::getBuiltinFloat;

  // Public, so that the direct call can be measured.
#define VRD_BENCH_BOOL(id)                                                                                             \
  bool id() const override {                                                                                           \
    return true;                                                                                                       \
  }
// The material variants paste a prefix onto the id before handing it on: specularmap_tv becomes
// the getter material_specularmap_tv(), which keeps material getters apart from the shape's own.
#define VRD_BENCH_MATERIAL_BOOL(id) VRD_BENCH_BOOL(material_##id)
#define VRD_BENCH_MATERIAL_FLOAT(id) VRD_BENCH_FLOAT(material_##id)
#define VRD_BENCH_MATERIAL_STRING(id) VRD_BENCH_STRING(material_##id)
  VRDX_BUILTIN_SHAPE_GETTER_BOOL_KEYS(VRD_BENCH_BOOL, VRD_BENCH_MATERIAL_BOOL)
  VRDX_BUILTIN_SHAPE_GETTER_FLOAT_KEYS(VRD_BENCH_FLOAT, VRD_BENCH_MATERIAL_FLOAT)
  VRDX_BUILTIN_SHAPE_GETTER_STRING_KEYS(VRD_BENCH_STRING, VRD_BENCH_MATERIAL_STRING)

private:
  double mValue = 0.5;
  std::wstring mText;
};

// Times the whole path from key to value. The key is built before the loop, so constructing the
// string is not part of the measured time.
void BM_MaterialGetBuiltinFloatByName(benchmark::State& state) {
  auto material = std::make_unique<BenchMaterial>();
  const std::wstring key = L"specularmap.tv";
  bool found = false;
  for (auto _ : state) {
    BenchMaterial* m = material.get();
    // Makes the pointer opaque to the optimizer. Without it the compiler could see that the object
    // is a BenchMaterial, resolve the virtual call at compile time and inline the getter.
    benchmark::DoNotOptimize(m);
    benchmark::DoNotOptimize(m->getBuiltinFloat(key, found));
  }
}
BENCHMARK(BM_MaterialGetBuiltinFloatByName);

// Keeps the loop of the by-name benchmark, including the opaque pointer, so that the two timings
// differ just by the name dispatch.
void BM_MaterialDirectVirtualGetter(benchmark::State& state) {
  auto material = std::make_unique<BenchMaterial>();
  for (auto _ : state) {
    BenchMaterial* m = material.get();
    benchmark::DoNotOptimize(m);
    benchmark::DoNotOptimize(m->specularmap_tv());
  }
}
BENCHMARK(BM_MaterialDirectVirtualGetter);

void BM_ShapeGetBuiltinFloatByName(benchmark::State& state) {
  auto shape = std::make_unique<BenchShape>();
  // The shape spelling of the same attribute carries the material prefix, so this key is longer to
  // hash and compare than the one in the material benchmark.
  const std::wstring key = L"material.specularmap.tv";
  bool found = false;
  for (auto _ : state) {
    BenchShape* s = shape.get();
    benchmark::DoNotOptimize(s);
    benchmark::DoNotOptimize(s->getBuiltinFloat(key, found));
  }
}
BENCHMARK(BM_ShapeGetBuiltinFloatByName);

void BM_ShapeDirectVirtualGetter(benchmark::State& state) {
  auto shape = std::make_unique<BenchShape>();
  for (auto _ : state) {
    BenchShape* s = shape.get();
    benchmark::DoNotOptimize(s);
    // The getter that the key material.specularmap.tv stands for, called without any string work.
    benchmark::DoNotOptimize(s->material_specularmap_tv());
  }
}
BENCHMARK(BM_ShapeDirectVirtualGetter);

// The bare look-up: one hash of the key and one probe of a 95-entry table.
void BM_HashLookupOnly(benchmark::State& state) {
  std::unordered_map<std::wstring, int> table;
  // The filler keys differ in their last character, which runs through 94 consecutive codes from
  // L'A', so no emplace is dropped as a duplicate. With the real key added below, the table holds
  // 94 + 1 = 95 entries.
  for (int i = 0; i < 94; ++i)
    table.emplace(L"material.key" + std::wstring(1, static_cast<wchar_t>(L'A' + i)), i);
  table.emplace(L"material.specularmap.tv", 94);
  const std::wstring key = L"material.specularmap.tv";
  // The key is present, so each find also pays for a full string comparison on the hit, not just
  // for the hash.
  for (auto _ : state)
    benchmark::DoNotOptimize(table.find(key));
}
BENCHMARK(BM_HashLookupOnly);

} // namespace
