//===- bench/splits/SplitLayoutBench.cpp - Laying split patterns out -------===//
//
// The layout and collection of large patterns against the allocation floor:
// filling a reserved record vector with the same number of records; and the
// locally edited layout of a repeat with one edited part against the plain
// layout of the same pattern.
//
//===----------------------------------------------------------------------===//
#include "core/attributestore/AttributeStore.h"
#include "core/derivation/DerivationContext.h"
#include "core/processor/Processor.h"
#include "core/processor/SRTracker.h"
#include "core/shapes/Shape.h"
#include "core/splits/SplitNode.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

std::shared_ptr<GC::SSplitNode> leaf(int32_t scale, double value) {
  auto node = std::make_shared<GC::SNLeaf>();
  node->mConstraint = scale;
  node->mValueConstant = value;
  return node;
}

std::shared_ptr<GC::SSplitNode> group(int32_t scale, double value, bool repeat) {
  auto node = std::make_shared<GC::SSplitNode>();
  node->mConstraint = scale;
  node->mValueConstant = value;
  node->mRepeat = repeat;
  return node;
}

/// A repeat root of three ABS 1 leaves: 10^5 records over 10^5.
std::shared_ptr<GC::SSplitNode> repeatOfThree() {
  auto root = group(GC::SCALE_ABS, 0, true);
  for (int i = 0; i < 3; ++i)
    root->addChild(leaf(GC::SCALE_ABS, 1));
  return root;
}

/// Three levels of ten: 10^3 floating and fixed parts.
std::shared_ptr<GC::SSplitNode> threeLevels() {
  auto root = group(GC::SCALE_ABS, 0, false);
  for (int i = 0; i < 10; ++i) {
    auto middle = group(GC::SCALE_RATIO, 1, false);
    for (int j = 0; j < 10; ++j) {
      auto inner = group(GC::SCALE_RATIO, 1, false);
      for (int k = 0; k < 10; ++k)
        inner->addChild(k % 2 ? leaf(GC::SCALE_FLT, 1) : leaf(GC::SCALE_ABS, 0.01));
      middle->addChild(inner);
    }
    root->addChild(middle);
  }
  return root;
}

void layOut(benchmark::State& state, const std::shared_ptr<GC::SSplitNode>& pattern, double extent) {
  Processor processor(std::make_shared<DerivationContext>(), false, false, nullptr);
  std::vector<SplitLeafRecord> records;
  for (auto _ : state) {
    records.clear();
    GC::layoutSplitPattern(processor, *pattern, extent);
    records.reserve(static_cast<std::size_t>(pattern->countRecords()));
    pattern->collectLeaves(records, nullptr);
    benchmark::DoNotOptimize(records.data());
  }
  state.counters["records"] = static_cast<double>(records.size());
}

void fillFloor(benchmark::State& state, std::size_t count) {
  std::vector<SplitLeafRecord> records;
  for (auto _ : state) {
    records.clear();
    records.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
      records.push_back({1.0, -1, 0.0, -1});
    benchmark::DoNotOptimize(records.data());
  }
}

void BM_LayoutRepeatOfThree(benchmark::State& state) {
  layOut(state, repeatOfThree(), 100000.0);
}
void BM_FloorRepeatOfThree(benchmark::State& state) {
  fillFloor(state, 100000);
}
void BM_LayoutThreeLevels(benchmark::State& state) {
  layOut(state, threeLevels(), 1000.0);
}
void BM_FloorThreeLevels(benchmark::State& state) {
  fillFloor(state, 1000);
}

/// A processor on a root shape of a context with the host edit \p key
/// (none when empty) of the float attribute "h".
std::unique_ptr<Processor> editedProcessor(const std::wstring& key, Shape& root) {
  auto context = std::make_shared<DerivationContext>();
  if (!key.empty())
    context->addFloatLocalEdit(L"/shapeTree/localEdits/" + key, 2.0);
  {
    std::unique_lock<ReaderWriterLock> lock(context->mAttributeStore.getLock());
    context->mAttributeStore.getAttributeId(L"h", 2);
  }
  auto processor = std::make_unique<Processor>(context, false, false, nullptr);
  processor->mPredecessorShape = &root;
  processor->mShapeStack.push(std::make_unique<Shape>());
  return processor;
}

/// A repeat of three ABS 1 leaves over 999 (999 records), laid out and
/// collected with tracking; \p key: the host edit.
void layOutTracked(benchmark::State& state, const std::wstring& key) {
  Shape root;
  const std::unique_ptr<Processor> processor = editedProcessor(key, root);
  if (!processor->mSRTracker)
    processor->mSRTracker = std::make_unique<SRTracker>(processor.get(), false);
  SRTracker& tracker = *processor->mSRTracker;
  const auto pattern = repeatOfThree();
  std::vector<SplitLeafRecord> records;
  std::size_t parts = 0;
  for (auto _ : state) {
    tracker.clear();
    tracker.newRoot();
    records.clear();
    const std::shared_ptr<GC::SSplitNode> replacement = GC::layoutSplitPattern(*processor, *pattern, 999.0);
    GC::SSplitNode& laidOut = replacement ? *replacement : *pattern;
    parts = laidOut.mChildren.size();
    records.reserve(static_cast<std::size_t>(laidOut.countRecords()));
    SplitTracking tracking;
    tracking.mProcessor = processor.get();
    tracking.mTracker = &tracker;
    tracking.mCurrentShape = processor->mShapeStack.top(false);
    laidOut.collectLeaves(records, &tracking);
    benchmark::DoNotOptimize(records.data());
  }
  state.counters["records"] = static_cast<double>(records.size());
  // The edited path rewrites the repeat into 6 unrolled parts and the rest.
  state.counters["top-level parts"] = static_cast<double>(parts);
}

void BM_LocallyEditedRepeat(benchmark::State& state) {
  layOutTracked(state, L"0;(0.0.4);h");
}
void BM_PlainTrackedRepeat(benchmark::State& state) {
  layOutTracked(state, L"");
}

BENCHMARK(BM_LocallyEditedRepeat);
BENCHMARK(BM_PlainTrackedRepeat);
BENCHMARK(BM_LayoutRepeatOfThree);
BENCHMARK(BM_FloorRepeatOfThree);
BENCHMARK(BM_LayoutThreeLevels);
BENCHMARK(BM_FloorThreeLevels);

} // namespace
