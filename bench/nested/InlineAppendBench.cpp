//===- bench/nested/InlineAppendBench.cpp - 1,000 shapes inside inline ----===//
//
// The derivation of one tree (as a generate call runs it for its encoders:
// a generate context, an executor of the library's pool, the tree asked for
// once) of a 20 x 10 lot extruded by 3 and split along x into 1,000 boxes,
// tests/data/srb/InlineBench.srb: "Inlined" splits inside inline(append),
// which derives the boxes in a nested tree and appends their meshes to the
// lot; "Outer" splits in the outer tree, where the boxes stay 1,000 leaves
// (the peer). Items are boxes.
//
//===----------------------------------------------------------------------===//
#include "core/derivation/ShapeTree.h"
#include "core/entrypoints/Runtime.h"
#include "core/generation/GenerateContextImpl.h"
#include "core/shapes/Shape.h"
#include "util/Mesh.h"
#include "util/mesh/GeometryAssetProxy.h"
#include "util/threads/ThreadedExecutorPool.h"
#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrd/CacheObject.h"
#include "vrd/Init.h"
#include "vrd/InitialShape.h"
#include "vrd/ResolveMap.h"
#include "vrd/ResolveMapBuilder.h"
#include "vrdx/GeometryBuilder.h"
#include "vrdx/InitialShape.h"
#include "vrdx/MeshBuilder.h"
#include "vrdx/ResolveMap.h"
#include "vrdx/SRLError.h"
#include "vrdx/URIUtils.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr size_t kBoxes = 1000;

template <typename T> struct Destroyer {
  void operator()(const T* object) const {
    if (object != nullptr)
      object->destroy();
  }
};
template <typename T> using Owned = std::unique_ptr<const T, Destroyer<T>>;

class LotInitialShape final : public vrdx::InitialShape {
public:
  LotInitialShape(std::shared_ptr<vrdx::Geometry> geometry, const vrd::ResolveMap* resolveMap,
                  const vrd::AttributeMap* attributes, const wchar_t* startRule)
      : mGeometry(std::move(geometry)), mResolveMap(resolveMap), mAttributes(attributes), mStartRule(startRule) {}
  char* toXML(char* result, size_t*, vrd::Status*) const override { return result; }
  const wchar_t* getRuleFile() const override { return L"bin/InlineBench.srb"; }
  const wchar_t* getStartRule() const override { return mStartRule.c_str(); }
  const wchar_t* getName() const override { return L"lot"; }
  int32_t getRandomSeed() const override { return 0; }
  const vrd::AttributeMap* getAttributeMap() const override { return mAttributes; }
  const vrd::ResolveMap* getResolveMap() const override { return mResolveMap; }
  const wchar_t* getKey() const override { return L"lot"; }
  std::shared_ptr<vrdx::Geometry> getGeometry() const override { return mGeometry; }
  const std::wstring& getGeometryWarnings() const override { return mWarnings; }
  const vrdx::ResolveMap* getExtResolveMap() const override {
    return dynamic_cast<const vrdx::ResolveMap*>(mResolveMap);
  }

private:
  std::shared_ptr<vrdx::Geometry> mGeometry;
  const vrd::ResolveMap* mResolveMap;
  const vrd::AttributeMap* mAttributes;
  std::wstring mStartRule;
  std::wstring mWarnings;
};

void check(vrd::Status status, const char* what) {
  if (status != vrd::STATUS_OK)
    throw std::runtime_error(std::string(what) + " failed with status " + std::to_string(status));
}

/// The library, the rule file as a memory URI and the lot, made once.
class InlineFixture {
public:
  InlineFixture() {
    std::ifstream in(VRD_INLINE_BENCH_SRB, std::ios::binary);
    if (!in)
      throw std::runtime_error("cannot read " VRD_INLINE_BENCH_SRB);
    mRuleFile.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    vrd::Status status = vrd::STATUS_OK;
    mLibrary.reset(vrd::init(nullptr, 0, vrd::LOG_ERROR, &status));
    check(status, "vrd::init");
    std::unique_ptr<vrd::ResolveMapBuilder, Destroyer<vrd::ResolveMapBuilder>> resolveBuilder(
        vrd::ResolveMapBuilder::create(&status));
    check(status, "ResolveMapBuilder::create");
    const std::wstring uri = vrdx::URIUtils::createMemoryURI(mRuleFile.data(), mRuleFile.size(), L".srb")->wstring();
    check(resolveBuilder->addEntry(L"bin/InlineBench.srb", uri.c_str(), false), "addEntry");
    mResolveMap.reset(resolveBuilder->createResolveMap(&status));
    check(status, "createResolveMap");
    mCache.reset(vrd::CacheObject::create(vrd::CacheObject::CACHE_TYPE_DEFAULT));
    std::unique_ptr<vrd::AttributeMapBuilder, Destroyer<vrd::AttributeMapBuilder>> attributes(
        vrd::AttributeMapBuilder::create());
    mNoAttributes.reset(attributes->createAttributeMap());
    vrdx::MeshBuilder mesh;
    mesh.addVertexCoords(std::vector<double>{0, 0, 0, 0, 0, 10, 20, 0, 10, 20, 0, 0});
    mesh.addFace({0, 1, 2, 3}, {}, 0, {}, {});
    vrdx::GeometryBuilder geometry;
    geometry.addMesh(mesh.createShared());
    mLot = geometry.createShared();
  }

  /// Derives one tree from \p startRule; answers "" or what failed, and
  /// the leaves and their faces.
  std::string derive(const wchar_t* startRule, size_t& leaves, size_t& faces) const {
    try {
      const LotInitialShape lot(mLot, mResolveMap.get(), mNoAttributes.get(), startRule);
      const vrd::InitialShape* shapes[] = {&lot};
      vrdx::GenerateContextImpl context(shapes, nullptr, 1, nullptr, mCache.get(), nullptr, nullptr);
      util::ThreadedExecutorPool* pool = vrd::getExecutorPool();
      context.setExecutor(pool, pool->acquire(0));
      const std::shared_ptr<ShapeTree> tree = context.getShapeTree(0);
      leaves = tree->getLeaves().size();
      faces = 0;
      for (const Shape* leaf : tree->getLeaves())
        if (leaf->mGeometry)
          for (const util::Mesh* m : leaf->mGeometry->mMeshes)
            faces += m != nullptr ? m->mFaces.size() : 0;
      std::string text;
      for (const auto& error : tree->getErrors(1))
        text += std::string(error->message.begin(), error->message.end()) + "; ";
      return text;
    } catch (const std::exception& e) {
      return e.what();
    }
  }

private:
  std::vector<uint8_t> mRuleFile;
  Owned<vrd::Object> mLibrary;
  Owned<vrd::ResolveMap> mResolveMap;
  std::unique_ptr<vrd::CacheObject, Destroyer<vrd::CacheObject>> mCache;
  Owned<vrd::AttributeMap> mNoAttributes;
  std::shared_ptr<vrdx::Geometry> mLot;
};

const InlineFixture& fixture() {
  static const InlineFixture instance;
  return instance;
}

// Derives untimed once (the rule file decoded into the cache, pooled
// threads started) and checks the outcome: one leaf holding the 6,000 box
// faces inside the inline, 1,000 leaves of them outside.
void measure(benchmark::State& state, const wchar_t* startRule, size_t expectedLeaves) {
  size_t leaves = 0, faces = 0;
  std::string failure = fixture().derive(startRule, leaves, faces);
  if (failure.empty() && (leaves != expectedLeaves || faces != 6 * kBoxes))
    failure = std::to_string(leaves) + " leaves with " + std::to_string(faces) + " faces";
  if (!failure.empty()) {
    state.SkipWithError(failure.c_str());
    for (auto _ : state) {
    }
    return;
  }
  for (auto _ : state) {
    (void)fixture().derive(startRule, leaves, faces);
    benchmark::DoNotOptimize(faces);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kBoxes));
}

void BM_InlineAppend(benchmark::State& state) {
  measure(state, L"Default$Inlined", 1);
}
void BM_OuterTree(benchmark::State& state) {
  measure(state, L"Default$Outer", kBoxes);
}

} // namespace

BENCHMARK(BM_InlineAppend)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OuterTree)->Unit(benchmark::kMillisecond)->UseRealTime();
