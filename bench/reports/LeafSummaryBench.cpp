//===- bench/reports/LeafSummaryBench.cpp - Summaries along leaf paths ----===//
//
// A tree of 10^5 shapes, 16 levels deep: levels double from the root up to
// 4096 shapes, the last three levels share the rest, so about 30,000 leaves
// end paths of 16 shapes. Every shape reports a float, a bool and a string
// (three key texts, five string values). The tree reaches the strategy
// through a generate context, as an encoder sees it.
//
// Baseline: a hand-written fold of the same values along each leaf path,
// reading the tree's records directly, into one std::map<std::wstring,
// Statistics> per leaf (count, sum, minimum, maximum, true count, string
// tally and bounds): the statistics the summarizing accumulator yields,
// without views, report sets or the accumulator's passes.
//
//===----------------------------------------------------------------------===//
#include "bench/support/WarmHeap.h"
#include "core/databackend/TypedTransientCacheEntry.h"
#include "core/derivation/DerivationContext.h"
#include "core/derivation/ShapeTree.h"
#include "core/generation/GenerateContextImpl.h"
#include "core/shapes/Shape.h"
#include "util/threads/ThreadedExecutorPool.h"

#include "vrd/CacheObject.h"
#include "vrd/InitialShape.h"
#include "vrdx/InitialShape.h"
#include "vrdx/LeafShapeReportingStrategy.h"
#include "vrdx/Reports.h"
#include "vrdx/SummarizingReportsAccumulator.h"
#include "vrdx/VRDUtils.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr size_t kShapes = 100000;
constexpr size_t kLevels = 16;

// Widths run from the root down: 13 doubling levels, 1 to 4096, hold 8191 shapes, and the other
// 91,809 split into three levels of 30,603. That division leaves no remainder, so the widths add
// up to exactly kShapes; with other constants the integer division could drop up to two shapes.
std::vector<size_t> levelWidths() {
  std::vector<size_t> widths;
  size_t total = 0;
  for (size_t width = 1; widths.size() < kLevels - 3; width *= 2) {
    widths.push_back(width);
    total += width;
  }
  for (size_t level = 0; level < 3; ++level)
    widths.push_back((kShapes - total) / 3);
  return widths;
}

std::shared_ptr<ShapeTree> makeDeepTree() {
  auto context = std::make_shared<DerivationContext>();
  context->mRootShape = std::make_unique<Shape>();
  auto tree = std::make_shared<ShapeTree>(context);
  // Each key and string value is created once, and the same shared text is passed for all shapes,
  // so building the records allocates no string per shape here.
  const vrdx::ReportText area = std::make_shared<const std::wstring>(L"area");
  const vrdx::ReportText visible = std::make_shared<const std::wstring>(L"visible");
  const vrdx::ReportText kind = std::make_shared<const std::wstring>(L"kind");
  std::vector<vrdx::ReportText> kinds;
  for (const wchar_t* k : {L"wall", L"roof", L"window", L"door", L"ledge"})
    kinds.push_back(std::make_shared<const std::wstring>(k));

  std::vector<Shape*> level{tree->popPending()};
  const std::vector<size_t> widths = levelWidths();
  // Starts at 1 because the shape from popPending already forms level 0.
  for (size_t d = 1; d < widths.size(); ++d) {
    std::vector<Shape*> next;
    for (size_t i = 0; i < widths[d]; ++i) {
      // Spreads the children evenly and in order over the level above; i stays below widths[d], so
      // the index stays in range. Doubling levels give each parent two children. From 4096 to
      // 30,603, children 0 to 7 go to parent 0 and 8 to 14 to parent 1. Between equal widths it is
      // one child each. No parent is left childless, so only the last level holds leaves.
      Shape* parent = level[i * level.size() / widths[d]];
      Shape* child = new Shape(*parent, true);
      tree->addShape(parent, child);
      next.push_back(child);
    }
    level.swap(next);
  }
  for (Shape* leaf : level)
    tree->addLeaf(leaf);
  // Values depend only on the id, so every run folds the same data: id 100 reports 1.5, true and
  // "wall". The floats are multiples of 0.5 up to 48, so their sums are exact in any order.
  for (int32_t id = 1; id < tree->getNextId(); ++id) {
    tree->setFloatReports(id, {{area, static_cast<double>(id % 97) * 0.5}});
    tree->setBoolReports(id, {{visible, id % 3 != 0}});
    tree->setStringReports(id, {{kind, kinds[static_cast<size_t>(id) % kinds.size()]}});
  }
  return tree;
}

const std::shared_ptr<ShapeTree>& deepTree() {
  // Built on the first call and then shared, so both benchmarks read the same records; each calls
  // this before its timed loop, which keeps construction out of the measurement.
  static const std::shared_ptr<ShapeTree> tree = makeDeepTree();
  return tree;
}

// A minimal initial shape whose key is what matters here: the tree is cached under it.
class KeyedShape final : public vrdx::InitialShape {
public:
  char* toXML(char* result, size_t*, vrd::Status*) const override { return result; }
  const wchar_t* getRuleFile() const override { return L""; }
  const wchar_t* getStartRule() const override { return L""; }
  const wchar_t* getName() const override { return L""; }
  int32_t getRandomSeed() const override { return 0; }
  const vrd::AttributeMap* getAttributeMap() const override { return nullptr; }
  const vrd::ResolveMap* getResolveMap() const override { return nullptr; }
  const wchar_t* getKey() const override { return L"deep"; }
  std::shared_ptr<vrdx::Geometry> getGeometry() const override { return nullptr; }
  const std::wstring& getGeometryWarnings() const override { return mWarnings; }
  const vrdx::ResolveMap* getExtResolveMap() const override { return nullptr; }

private:
  // A member because getGeometryWarnings returns a reference, which must outlive the call.
  std::wstring mWarnings;
};

void BM_LeafStrategySummarizing(benchmark::State& state) {
  const std::shared_ptr<ShapeTree>& tree = deepTree();
  KeyedShape shape;
  const vrd::InitialShape* shapes[] = {&shape};
  std::unique_ptr<vrd::CacheObject, vrdx::VRDUtils::ObjectDestroyer> cache(
      vrd::CacheObject::create(vrd::CacheObject::CACHE_TYPE_DEFAULT));
  const auto* entry = new vrd::TypedTransientCacheEntry<ShapeTree>(tree, std::wstring());
  // The cast to TransientBlob comes before the one to void because a void pointer keeps only an
  // address: code that turns it back into a TransientBlob needs the address of that base, which
  // can differ from the entry's own.
  cache->insertAndGetTransientBlob(vrd::CT_SHAPETREE, shape.getKey(),
                                   static_cast<const void*>(static_cast<const vrd::TransientBlob*>(entry)));
  // Pairs with the get half of the insertion above, under the same type and key.
  cache->releaseTransientBlob(vrd::CT_SHAPETREE, shape.getKey());
  util::ThreadedExecutorPool pool;
  // The context is given raw pointers to the shapes, the cache and the pool. They are declared
  // before it and so destroyed after it; keep that order.
  vrdx::GenerateContextImpl context(shapes, nullptr, 1, nullptr, cache.get(), nullptr, nullptr);
  context.setOptions({true, false, false});
  context.setExecutor(&pool, pool.acquire(0));
  for (auto _ : state) {
    // Strategy and accumulator are created anew in each iteration, so their setup is part of the
    // measured time.
    const auto strategy =
        vrdx::LeafShapeReportingStrategy::create(context, 0, vrdx::SummarizingReportsAccumulator::create());
    benchmark::DoNotOptimize(strategy->getReports(static_cast<uint32_t>(tree->getLeaves().front()->mId)));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(tree->getLeaves().size()));
}
BENCHMARK(BM_LeafStrategySummarizing)->Unit(benchmark::kMillisecond)->MinTime(2.0);

/// What the summarizing accumulator yields for one key, folded directly.
struct Statistics {
  uint32_t count = 0;
  double sum = 0.0;
  // The bounds start at opposite extremes so that the first float replaces both: 1.5 then 48 gives
  // 1.5 and 48. A key with no floats keeps the extremes.
  double min = std::numeric_limits<double>::max();
  double max = -std::numeric_limits<double>::max();
  uint32_t trues = 0;
  std::map<std::wstring, uint32_t> tally;
  std::wstring minText;
  std::wstring maxText;
};

void BM_HandWrittenPathFold(benchmark::State& state) {
  const std::shared_ptr<ShapeTree>& tree = deepTree();
  for (auto _ : state) {
    std::vector<std::map<std::wstring, Statistics>> perLeaf;
    // Room for one map per leaf up front, so the vector never reallocates while the maps are
    // filled.
    perLeaf.reserve(tree->getLeaves().size());
    for (const Shape* leaf : tree->getLeaves()) {
      std::map<std::wstring, Statistics>& statistics = perLeaf.emplace_back();
      // Climbs from the leaf until a shape has no parent. Ancestors are folded again for every
      // leaf below them: 30,603 paths of 16 shapes make 489,648 visits per iteration.
      for (const Shape* shape = leaf; shape != nullptr; shape = shape->mParent) {
        for (const auto& [key, value] : tree->getFloatReports(shape->mId)) {
          // Looks up by text, not by pointer; a key's first use on this path inserts default
          // Statistics.
          Statistics& s = statistics[*key];
          ++s.count;
          s.sum += value;
          s.min = std::min(s.min, value);
          s.max = std::max(s.max, value);
        }
        for (const auto& [key, value] : tree->getBoolReports(shape->mId)) {
          Statistics& s = statistics[*key];
          ++s.count;
          s.trues += value ? 1 : 0;
        }
        for (const auto& [key, value] : tree->getStringReports(shape->mId)) {
          Statistics& s = statistics[*key];
          ++s.count;
          ++s.tally[*value];
          // Empty means no string seen yet, which works because all five kinds are non-empty.
          // Order is lexicographic: wall, door, roof gives "door" as minimum and "wall" as
          // maximum.
          if (s.minText.empty() || *value < s.minText)
            s.minText = *value;
          if (s.maxText.empty() || *value > s.maxText)
            s.maxText = *value;
        }
      }
    }
    benchmark::DoNotOptimize(perLeaf.data());
  }
  // Counts leaves, as the strategy benchmark does, so the two item rates compare directly.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(tree->getLeaves().size()));
}
BENCHMARK(BM_HandWrittenPathFold)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
