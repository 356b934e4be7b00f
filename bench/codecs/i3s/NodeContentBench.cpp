//===- bench/codecs/i3s/NodeContentBench.cpp - Node meshes and storage merges
//
// getMeshes of a content holding 10^4 one-triangle footprint features
// against copying the same meshes' coordinates into std::vectors (the
// floor), and merging 10^3 attribute storages of 100 features into one
// against appending the same entries to a std::vector.
//
//===----------------------------------------------------------------------===//
#include "codecs/i3s/I3SCoordSys.h"
#include "codecs/i3s/I3SEncoder.h"
#include "codecs/i3s/I3sMesh.h"
#include "codecs/i3s/Layer.h"
#include "codecs/i3s/MergeableNodeContent.h"

#include "codecs/i3s/IdentityFrame.h"

#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrd/Init.h"
#include "vrd/InitialShape.h"
#include "vrd/InitialShapeBuilder.h"
#include "vrdx/Geometry.h"
#include "vrdx/InitialShape.h"
#include "vrdx/Mesh.h"

#include <benchmark/benchmark.h>

#include <stdexcept>

namespace {

using vrdtest::IdentityFrame;

// Number of footprints in the content and also the item count per iteration in both mesh
// benchmarks.
constexpr size_t FEATURES = 10000;

// Holds one content with all footprints, built once and then only read by the two mesh benchmarks.
struct ContentFixture {
  ContentFixture() : layer("a", 0, 2, frame) {
    vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
    handle = vrd::init(nullptr, 0, vrd::LOG_WARNING, &status);
    if (status != vrd::STATUS_OK)
      throw std::runtime_error("vrd::init failed");
    // The content is built on the state and layer of this fixture and then given the layer's
    // store, before any shape is added.
    content = std::make_shared<i3s::MergeableNodeContent>(nullptr, state, false, layer);
    content->setStore(layer.getStore());
    const vrd::AttributeMap* none = vrd::AttributeMapBuilder::create()->createAttributeMap();
    for (size_t i = 0; i < FEATURES; ++i) {
      vrd::InitialShapeBuilder* builder = vrd::InitialShapeBuilder::create();
      // Each triangle moves one unit along x. Feature 5 has the corners (5, 0, 0), (6, 0, 0) and
      // (5, 0, 1), so no two features have the same geometry.
      const double x = static_cast<double>(i);
      const double vertices[] = {x, 0, 0, x + 1, 0, 0, x, 0, 1};
      const uint32_t indices[] = {0, 1, 2};
      const uint32_t counts[] = {3};
      (void)builder->setGeometry(vertices, 9, indices, 3, counts, 1);
      (void)builder->setAttributes(L"rules.srb", L"Default$Lot", 1, L"lot", none);
      const vrd::InitialShape* shape = builder->createInitialShape();
      // The loop index is passed along with the shape and differs for each. The cast is to a
      // reference, so a shape of another class would throw std::bad_cast.
      content->addInitialShape(dynamic_cast<const vrdx::InitialShape&>(*shape), i, nullptr);
      // Shape and builder are released by hand in each round, once the content has taken the
      // shape.
      shape->destroy();
      builder->destroy();
    }
  }
  // Members are constructed in order of declaration. The frame must stay above the layer, whose
  // constructor receives it.
  IdentityFrame frame;
  I3SEncodeState state;
  i3s::Layer layer;
  const vrd::Object* handle = nullptr;
  std::shared_ptr<i3s::MergeableNodeContent> content;
};

ContentFixture& fixture() {
  static ContentFixture f;
  return f;
}

void BM_GetMeshes(benchmark::State& state) {
  ContentFixture& f = fixture();
  for (auto _ : state) {
    // The vector is new in each iteration, so its growth and the release of the meshes are timed
    // too.
    std::vector<i3s::NodeMesh> meshes;
    f.content->getMeshes(meshes);
    benchmark::DoNotOptimize(meshes.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * FEATURES));
}
BENCHMARK(BM_GetMeshes)->Unit(benchmark::kMillisecond);

// The floor: each feature's mesh coordinates copied into a vector of its own.
void BM_GetMeshesFloor(benchmark::State& state) {
  ContentFixture& f = fixture();
  for (auto _ : state) {
    std::vector<std::vector<double>> copies;
    // Room for one mesh per feature; a feature with more would only make the vector grow.
    copies.reserve(FEATURES);
    for (const auto& [id, instances] : f.content->getInstances())
      for (const auto& instance : instances)
        for (const auto& mesh : instance.getGeometry()->getMeshes())
          copies.push_back(mesh->getVertexCoords());
    benchmark::DoNotOptimize(copies.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * FEATURES));
}
BENCHMARK(BM_GetMeshesFloor)->Unit(benchmark::kMillisecond);

constexpr size_t STORAGES = 1000;
constexpr size_t PER_STORAGE = 100;

// Made once and shared by both merge benchmarks, which bind it as const and merge into targets of
// their own.
std::vector<i3s::AttributeStorageImpl>& storages() {
  static std::vector<i3s::AttributeStorageImpl> all = [] {
    std::vector<i3s::AttributeStorageImpl> made;
    // An empty pointer shared by all entries: they carry an id but no reports, so the benchmark
    // measures the merging and not report data.
    const auto reports = std::shared_ptr<vrdx::Reports>();
    for (size_t s = 0; s < STORAGES; ++s) {
      std::vector<i3s::AttributeStorageImpl::Entry> entries;
      // Ids run on across the storages: storage 2, entry 5 gets 2 * 100 + 5 = 205. No id occurs
      // twice, so a merge never meets a duplicate.
      for (size_t i = 0; i < PER_STORAGE; ++i)
        entries.push_back({s * PER_STORAGE + i, reports});
      made.emplace_back(std::move(entries));
    }
    return made;
  }();
  return all;
}

void BM_StorageMerges(benchmark::State& state) {
  const auto& all = storages();
  for (auto _ : state) {
    // Starts empty in each iteration and grows by 100 entries per merge, so the last of the 1000
    // merges works against 99,900 entries.
    i3s::AttributeStorageImpl target;
    for (const auto& storage : all)
      target.merge(storage);
    benchmark::DoNotOptimize(target.size());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * STORAGES * PER_STORAGE));
}
BENCHMARK(BM_StorageMerges)->Unit(benchmark::kMillisecond);

// The floor: the same entries appended to a std::vector, no id check.
void BM_StorageMergesFloor(benchmark::State& state) {
  const auto& all = storages();
  for (auto _ : state) {
    // Nothing is reserved, so the floor includes the vector's own reallocations.
    std::vector<i3s::AttributeStorageImpl::Entry> target;
    for (const auto& storage : all)
      target.insert(target.end(), storage.getEntries().begin(), storage.getEntries().end());
    benchmark::DoNotOptimize(target.data());
  }
  // Items are entries, not merges: 1000 * 100 = 100,000 per iteration, the same as in
  // BM_StorageMerges.
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * STORAGES * PER_STORAGE));
}
BENCHMARK(BM_StorageMergesFloor)->Unit(benchmark::kMillisecond);

} // namespace
