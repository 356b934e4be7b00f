//===- bench/derivation/ShapeTreeExportBench.cpp - A whole tree for the host ===//
//
// The host command that hands a whole shape tree to a renderer, on a tree of
// 100,000 shapes, 12 levels deep, with 40 distinct materials and attribute
// sets shared along each branch. The peer is what a host does without the
// command: walk the same tree with the depth-first iterator and read, per
// shape, the 23 built-in shape attributes and the 84 material attributes by
// name, and the world bounding box.
//
//===----------------------------------------------------------------------===//
#include "core/derivation/DerivationContext.h"
#include "core/derivation/ShapeTree.h"
#include "core/derivation/ShapeTreeExporter.h"
#include "core/materials/PlenwickShader.h"
#include "core/shapes/Shape.h"
#include "core/shapeviews/ShapeIteratorImpls.h"

#include "vrdx/BuiltinAttributeKeys.h"
#include "vrdx/Shape.h"
#include "vrdx/ShapeTreeBlindData.h"
#include "vrdx/ShapeUtils.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr size_t kShapes = 100000;
constexpr int kDepth = 12;
constexpr size_t kMaterials = 40;

std::wstring keyName(const char* identifier) {
  std::wstring name;
  for (const char* c = identifier; *c != '\0'; ++c)
    name.push_back(*c == '_' ? L'.' : static_cast<wchar_t>(*c));
  return name;
}

struct Keys {
  Keys() {
#define VRD_BENCH_BOOL(id) bools.push_back(keyName(#id));
#define VRD_BENCH_FLOAT(id) floats.push_back(keyName(#id));
#define VRD_BENCH_STRING(id) strings.push_back(keyName(#id));
#define VRD_BENCH_MATERIAL_BOOL(id) bools.push_back(keyName("material_" #id));
#define VRD_BENCH_MATERIAL_FLOAT(id) floats.push_back(keyName("material_" #id));
#define VRD_BENCH_MATERIAL_STRING(id) strings.push_back(keyName("material_" #id));
    VRDX_BUILTIN_SHAPE_BOOL_KEYS(VRD_BENCH_BOOL)
    VRDX_BUILTIN_SHAPE_FLOAT_KEYS_FIRST(VRD_BENCH_FLOAT)
    VRDX_BUILTIN_SHAPE_FLOAT_KEYS_LAST(VRD_BENCH_FLOAT)
    VRDX_BUILTIN_SHAPE_STRING_KEYS(VRD_BENCH_STRING)
    VRDX_BUILTIN_MATERIAL_BOOL_KEYS(VRD_BENCH_MATERIAL_BOOL)
    VRDX_BUILTIN_MATERIAL_FLOAT_KEYS(VRD_BENCH_MATERIAL_FLOAT)
    VRDX_BUILTIN_MATERIAL_STRING_KEYS(VRD_BENCH_MATERIAL_STRING, VRD_BENCH_MATERIAL_STRING, VRD_BENCH_MATERIAL_STRING)
  }
  std::vector<std::wstring> bools, floats, strings;
};

/// The tree, filled level by level with three children per shape until it
/// holds kShapes; each level's shapes take turns among the materials.
std::shared_ptr<ShapeTree> makeTree() {
  vrd::definePlenwickShader();
  auto context = std::make_shared<DerivationContext>();
  context->mRootShape = std::make_unique<Shape>();
  auto tree = std::make_shared<ShapeTree>(context);
  std::vector<Shape*> level{tree->getRoot()};
  size_t count = 1;
  for (int depth = 1; depth < kDepth && count < kShapes; ++depth) {
    std::vector<Shape*> next;
    for (Shape* parent : level) {
      for (int c = 0; c < 3 && count < kShapes; ++c, ++count) {
        Shape* child = new Shape(*parent, true);
        child->mMaterial.color_r(static_cast<double>(count % kMaterials) / kMaterials);
        child->mScopePosition = {static_cast<double>(c), static_cast<double>(depth), 0.0};
        tree->addShape(parent, child);
        next.push_back(child);
      }
    }
    level.swap(next);
  }
  // The remaining shapes hang under the last level, keeping 12 levels.
  for (size_t i = 0; count < kShapes; ++i, ++count) {
    Shape* child = new Shape(*level[i % level.size()], true);
    tree->addShape(level[i % level.size()], child);
  }
  return tree;
}

void BM_ExportShapeTree(benchmark::State& state) {
  const auto tree = makeTree();
  const double reference[3] = {0, 0, 0};
  size_t words = 0, chars = 0, floats = 0;
  for (auto _ : state) {
    vrdx::ShapeTreeBlindData data;
    data.referencePoint = reference;
    ShapeTreeExporter exporter(data);
    exporter.exportToBlindData(*tree);
    exporter.exportShapeRecords(*tree);
    words = data.values.size() + data.records.size() + data.attributeTable.size();
    chars = data.chars.size();
    floats = data.floats.size();
    benchmark::DoNotOptimize(data.values.data());
  }
  state.counters["int_words"] = static_cast<double>(words);
  state.counters["chars"] = static_cast<double>(chars);
  state.counters["floats"] = static_cast<double>(floats);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kShapes));
}
BENCHMARK(BM_ExportShapeTree)->Unit(benchmark::kMillisecond);

void BM_PeerWalkReadingAttributes(benchmark::State& state) {
  const auto tree = makeTree();
  const Keys keys;
  std::vector<double> box;
  for (auto _ : state) {
    double sum = 0;
    size_t characters = 0;
    const auto iterator = vrdx::makeDepthFirstIterator(tree);
    while (const std::shared_ptr<vrdx::Shape> shape = iterator->getNext()) {
      for (const std::wstring& key : keys.bools)
        sum += shape->getBool(key);
      for (const std::wstring& key : keys.floats)
        sum += shape->getFloat(key);
      for (const std::wstring& key : keys.strings)
        characters += shape->getString(key).size();
      vrdx::ShapeUtils::getBoundingBoxWorld(*shape, box);
      sum += box[0];
    }
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(characters);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kShapes));
}
BENCHMARK(BM_PeerWalkReadingAttributes)->Unit(benchmark::kMillisecond);

} // namespace
