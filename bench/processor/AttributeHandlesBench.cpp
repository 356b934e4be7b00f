//===- bench/processor/AttributeHandlesBench.cpp - Attribute reads by handle and memoised material edits ===//
//
// Two pairs, each measured in one run:
// - `_$getHandle(name)` + `_$peekFloat` through Processor::callBuiltin on a
//   shape with 50 float attributes, against the store's own
//   lookupValueIndex + getFloat called directly (target 2×);
// - `set("material.opacity", x)` answered by the material edit memo (the
//   same edit again) against a miss (a new value each time: the setter and
//   the interning of the new material; target 0.2× for the hit).
//
//===----------------------------------------------------------------------===//
#include "core/attributestore/AttributeStore.h"
#include "core/derivation/DerivationContext.h"
#include "core/processor/BuiltinDispatch.h"
#include "core/processor/Processor.h"
#include "core/shapes/Shape.h"

#include "util/Material.h"
#include "vrd/Init.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

void startRuntime() {
  static const vrd::Object* const runtime = vrd::init(nullptr, 0, vrd::LOG_WARNING);
  (void)runtime;
}

constexpr int kAttributes = 50;

/// A processor on one shape with 50 float attributes "Default$a0".."a49".
struct Run {
  Run() : context((startRuntime(), std::make_shared<DerivationContext>())), processor(context, false, false, nullptr) {
    auto owned = std::make_unique<Shape>();
    shape = owned.get();
    auto set = std::make_shared<AttributeStore::AttrIndexSet>();
    {
      std::unique_lock<ReaderWriterLock> lock(context->mAttributeStore.getLock());
      for (int k = 0; k < kAttributes; ++k) {
        names.push_back(std::make_shared<std::wstring>(L"Default$a" + std::to_wstring(k)));
        const int32_t id = context->mAttributeStore.getAttributeId(*names.back(), 2);
        context->mAttributeStore.setFloat(set->list(2), id, k);
      }
    }
    shape->setAttrIndexSet(set);
    processor.mShapeStack.push(std::move(owned));
  }
  std::shared_ptr<DerivationContext> context;
  Processor processor;
  Shape* shape = nullptr;
  std::vector<GC::StringPtr> names;
};

void BM_HandleAndPeek(benchmark::State& state) {
  Run run;
  const uint32_t handle = BuiltinDispatch::findRow("_$getHandle", "string");
  const uint32_t peek = BuiltinDispatch::findRow("_$peekFloat", "float");
  OperandStack& stack = run.processor.mOperandStack;
  std::size_t k = 0;
  for (auto _ : state) {
    stack.pushObject(run.names[k]);
    run.processor.callBuiltin(stack, handle);
    run.processor.callBuiltin(stack, peek);
    benchmark::DoNotOptimize(stack.popDouble());
    k = k + 1 == run.names.size() ? 0 : k + 1;
  }
}
BENCHMARK(BM_HandleAndPeek);

// The peer: the store's look-up and read, no builtin around them.
void BM_StoreLookupPeer(benchmark::State& state) {
  Run run;
  const AttributeStore& store = run.context->mAttributeStore;
  const AttributeStore::AttrIndexSet& set = *run.shape->mAttrIndexSet;
  std::size_t k = 0;
  for (auto _ : state) {
    int32_t id = 0;
    const int32_t position = store.lookupValueIndex(set, *run.names[k], id);
    benchmark::DoNotOptimize(store.getFloat(position));
    k = k + 1 == run.names.size() ? 0 : k + 1;
  }
}
BENCHMARK(BM_StoreLookupPeer);

const auto kOpacity = std::make_shared<std::wstring>(L"material.opacity");

void BM_OpacityMemoHit(benchmark::State& state) {
  Run run;
  const util::Material start = run.shape->mMaterial;
  for (auto _ : state) {
    run.shape->mMaterial = start;
    run.processor.setFloatAttribute(kOpacity, 0.5);
    benchmark::DoNotOptimize(run.shape->mMaterial.getValues().mHash);
  }
}
BENCHMARK(BM_OpacityMemoHit);

// A new value each time: the memo misses, the setter runs and the new
// material is interned (and the memo's least recent entry replaced).
void BM_OpacityMemoMiss(benchmark::State& state) {
  Run run;
  const util::Material start = run.shape->mMaterial;
  double x = 0.0;
  for (auto _ : state) {
    run.shape->mMaterial = start;
    x += 1e-9;
    run.processor.setFloatAttribute(kOpacity, x);
    benchmark::DoNotOptimize(run.shape->mMaterial.getValues().mHash);
  }
}
BENCHMARK(BM_OpacityMemoMiss);

} // namespace
