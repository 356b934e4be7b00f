//===- bench/shapeviews/LeafPullBench.cpp - Pulling leaf views ------------===//
//
// A tree whose root has 10^5 children, all leaves, entered the way the
// derivation does it. One iteration makes a leaf iterator and pulls every
// view, dropping each before the next pull, as an encoder that handles one
// shape at a time does. The baseline makes one std::make_shared per leaf
// record of a struct holding the record, the derivation context and the
// tree: the least any view must allocate and share.
//
//===----------------------------------------------------------------------===//
#include "core/derivation/DerivationContext.h"
#include "core/derivation/ShapeTree.h"
#include "core/shapes/Shape.h"
#include "core/shapeviews/ShapeIteratorImpls.h"

#include "vrdx/Shape.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kLeaves = 100000;

std::shared_ptr<ShapeTree> makeWideTree() {
  auto context = std::make_shared<DerivationContext>();
  context->mRootShape = std::make_unique<Shape>();
  auto tree = std::make_shared<ShapeTree>(context);
  Shape* root = tree->popPending();
  for (int i = 0; i < kLeaves; ++i) {
    Shape* child = new Shape(*root, true);
    tree->addShape(root, child);
    tree->addPending(child);
  }
  while (Shape* leaf = tree->popPending())
    tree->addLeaf(leaf);
  return tree;
}

const std::shared_ptr<ShapeTree>& wideTree() {
  static const std::shared_ptr<ShapeTree> tree = makeWideTree();
  return tree;
}

void BM_PullLeafViews(benchmark::State& state) {
  const std::shared_ptr<ShapeTree>& tree = wideTree();
  for (auto _ : state) {
    const auto iterator = vrdx::makeLeafIterator(tree);
    int64_t ids = 0;
    while (const std::shared_ptr<vrdx::Shape> view = iterator->getNext())
      ids += view->getID();
    benchmark::DoNotOptimize(ids);
  }
  state.SetItemsProcessed(state.iterations() * kLeaves);
}
BENCHMARK(BM_PullLeafViews)->Unit(benchmark::kMillisecond);

/// What a view holds at least.
struct BareView {
  BareView(const Shape* record, std::shared_ptr<DerivationContext> context, std::shared_ptr<ShapeTree> tree)
      : mRecord(record), mContext(std::move(context)), mTree(std::move(tree)) {}
  const Shape* mRecord;
  std::shared_ptr<DerivationContext> mContext;
  std::shared_ptr<ShapeTree> mTree;
};

void BM_MakeSharedPerRecord(benchmark::State& state) {
  const std::shared_ptr<ShapeTree>& tree = wideTree();
  for (auto _ : state) {
    int64_t ids = 0;
    for (const Shape* leaf : tree->getLeaves()) {
      const auto view = std::make_shared<BareView>(leaf, tree->getDerivationContext(), tree);
      ids += view->mRecord->mId;
    }
    benchmark::DoNotOptimize(ids);
  }
  state.SetItemsProcessed(state.iterations() * kLeaves);
}
BENCHMARK(BM_MakeSharedPerRecord)->Unit(benchmark::kMillisecond);

} // namespace
