//===- bench/shapeviews/ViewReadBench.cpp - Rule attribute reads through a view ===//
//
// An encoder reading a rule float through a shape view: the built-in table
// first, then the rule class's declaration, then the store's look-up under
// its reader lock. Baseline: the store's bare look-up of the same value
// (position of the name in the shape's index set, then the value), as the
// rule builtins read it. 50 declared floats, read in turn.
//
//===----------------------------------------------------------------------===//
#include "bench/support/RuleAttributeNames.h"
#include "core/derivation/DerivationContext.h"
#include "core/rules/SRB.h"
#include "core/shapes/Shape.h"
#include "core/shapeviews/ShapeImpl.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr int kAttributes = vrdbench::kRuleAttributeCount;

const std::vector<std::wstring>& names() {
  return vrdbench::ruleAttributeNames();
}

struct ViewFixture {
  std::shared_ptr<DerivationContext> context = std::make_shared<DerivationContext>();
  std::shared_ptr<vrdx::ShapeImpl> view;

  ViewFixture() {
    context->mRootShape = std::make_unique<Shape>();
    context->mRuleClass = std::make_shared<SRB>();
    context->mRuleClass->mCompilerVersion = {2, 10};
    AttributeStore& store = context->mAttributeStore;
    auto filled = std::make_shared<AttributeStore::AttrIndexSet>();
    {
      std::unique_lock<ReaderWriterLock> lock(store.getLock());
      for (int i = 0; i < kAttributes; ++i) {
        store.setFloat(filled->list(ATTRIBUTE_FLOAT), store.getAttributeId(names()[i], ATTRIBUTE_FLOAT), i * 0.5);
        context->mRuleClass->mAttributeTypes.emplace(names()[i], ATTRIBUTE_FLOAT);
      }
    }
    context->mRootShape->setAttrIndexSet(filled);
    view = std::make_shared<vrdx::ShapeImpl>(context->mRootShape.get(), context, nullptr);
  }
};

ViewFixture& fixture() {
  static ViewFixture f;
  return f;
}

void BM_ViewGetFloat(benchmark::State& state) {
  const vrdx::Shape& view = *fixture().view;
  const std::vector<std::wstring>& n = names();
  size_t i = static_cast<size_t>(state.thread_index()) * 7;
  for (auto _ : state) {
    benchmark::DoNotOptimize(view.getFloat(n[i % kAttributes]));
    ++i;
  }
}
BENCHMARK(BM_ViewGetFloat)->Threads(1)->Threads(8)->UseRealTime();

void BM_StoreLookupAndGetFloat(benchmark::State& state) {
  const AttributeStore& store = fixture().context->mAttributeStore;
  const AttributeStore::AttrIndexSet& set = *fixture().context->mRootShape->mAttrIndexSet;
  const std::vector<std::wstring>& n = names();
  size_t i = static_cast<size_t>(state.thread_index()) * 7;
  for (auto _ : state) {
    int32_t id = 0;
    const int32_t position = store.lookupValueIndex(set, n[i % kAttributes], id);
    benchmark::DoNotOptimize(store.getFloat(position));
    ++i;
  }
}
BENCHMARK(BM_StoreLookupAndGetFloat)->Threads(1)->Threads(8)->UseRealTime();

} // namespace
