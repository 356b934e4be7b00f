//===- bench/derivation/ShapeTreeBench.cpp - Building and renumbering -----===//
//
// A tree of a million shapes, entered the way the derivation does it (child
// copy, addShape, addPending, popPending, addLeaf), then finished with
// finishIds, which for a tree entered breadth first only numbers the rule
// owners, and with the full walk that renumbers any other tree. The peer is
// the same tree as a Boost.Graph adjacency list walked by
// breadth_first_search. Global operator new counts heap bytes.
//
//===----------------------------------------------------------------------===//
#include "core/derivation/DerivationContext.h"
#include "core/derivation/ShapeTree.h"
#include "core/derivation/ShapeVisitor.h"
#include "core/rules/SRB.h"
#include "core/shapes/Shape.h"

#include <benchmark/benchmark.h>
#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/breadth_first_search.hpp>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

// The replacement pair below is malloc/free; GCC sees only the inlined free
// after a new-expression and warns.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {

std::atomic<uint64_t> gHeapBytes{0};

} // namespace

void* operator new(std::size_t size) {
  gHeapBytes.fetch_add(size, std::memory_order_relaxed);
  if (void* p = std::malloc(size != 0 ? size : 1))
    return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

namespace {

constexpr size_t kShapes = 1000000;
constexpr size_t kBranching = 4;

using Graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS>;

// Two rule files (the main one and an import), so the owner numbering has
// groups to form.
struct Owners {
  SRB model;
  std::shared_ptr<Object> main;
  std::shared_ptr<Object> imported;
  Owners() {
    auto field = std::make_unique<SRB::Field>();
    field->mKind = 3;
    field->mName = L"_$importPrefix";
    model.mFields.push_back(std::move(field));
    model.mFieldIndex[L"_$importPrefix"] = 0;
    main = std::make_shared<Object>(&model);
    imported = std::make_shared<Object>(&model);
    imported->mReferences[model.mFields[0].get()] = std::make_shared<std::wstring>(L"lib.");
  }
};

Owners& owners() {
  static Owners instance;
  return instance;
}

std::shared_ptr<DerivationContext> makeContext() {
  auto context = std::make_shared<DerivationContext>();
  context->mRootShape = std::make_unique<Shape>();
  return context;
}

// Breadth first, as the derivation takes pending shapes: every shape gets
// kBranching successors until the tree holds kShapes, the rest become leaves.
std::unique_ptr<ShapeTree> buildTree(const std::shared_ptr<DerivationContext>& context) {
  auto tree = std::make_unique<ShapeTree>(context);
  size_t count = 1;
  while (Shape* shape = tree->popPending()) {
    if (count + kBranching > kShapes) {
      tree->addLeaf(shape);
      continue;
    }
    shape->reserveChildren(kBranching);
    for (size_t k = 0; k < kBranching; ++k) {
      Shape* child = new Shape(*shape, true);
      child->setRule(k % 2 == 0 ? owners().main : owners().imported, nullptr);
      tree->addShape(shape, child);
      tree->addPending(child);
    }
    count += kBranching;
    shape->mState = Shape::STATE_DERIVED;
  }
  return tree;
}

// The same tree: vertex v is the shape with id v + 1 after finishIds.
void buildGraph(Graph& graph) {
  size_t count = 1;
  for (size_t v = 0; count + kBranching <= kShapes; ++v)
    for (size_t k = 0; k < kBranching; ++k)
      boost::add_edge(v, count++, graph);
}

void BM_EnterShapesAndFinishIds(benchmark::State& state) {
  const auto context = makeContext();
  uint64_t bytes = 0;
  size_t shapes = 0;
  for (auto _ : state) {
    const uint64_t before = gHeapBytes.load();
    std::unique_ptr<ShapeTree> tree = buildTree(context);
    tree->finishIds();
    bytes = gHeapBytes.load() - before;
    shapes = tree->getIdTable().size() - 1;
    state.PauseTiming();
    tree.reset();
    state.ResumeTiming();
  }
  // Printed in seconds with an SI prefix ("n" for nanoseconds).
  state.counters["time_per_shape"] = benchmark::Counter(static_cast<double>(state.iterations() * shapes),
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["heap_bytes_per_shape"] = static_cast<double>(bytes) / static_cast<double>(shapes);
}

// Finishes the built tree again and again with \p finish.
template <void (ShapeTree::*finish)()> void finishBuiltTree(benchmark::State& state) {
  const auto tree = buildTree(makeContext());
  for (auto _ : state)
    ((*tree).*finish)();
  benchmark::DoNotOptimize(tree->getIdTable().data());
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * (tree->getIdTable().size() - 1)));
}

void BM_FinishIds(benchmark::State& state) {
  finishBuiltTree<&ShapeTree::finishIds>(state);
}

// The walk finishIds takes for a tree not entered breadth first (occluder
// shapes, deleted or re-derived shapes).
void BM_FinishIdsByWalk(benchmark::State& state) {
  finishBuiltTree<&ShapeTree::finishIdsByWalkForTesting>(state);
}

class CountingVisitor final : public ShapeVisitor {
public:
  void visit(const Shape*) override { ++mCount; }
  size_t mCount = 0;
};

void BM_VisitBreadthFirst(benchmark::State& state) {
  const auto tree = buildTree(makeContext());
  for (auto _ : state) {
    CountingVisitor visitor;
    tree->visitBreadthFirst(visitor);
    benchmark::DoNotOptimize(visitor.mCount);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * (tree->getIdTable().size() - 1)));
}

void BM_BoostGraphBuild(benchmark::State& state) {
  uint64_t bytes = 0;
  size_t vertices = 0;
  for (auto _ : state) {
    const uint64_t before = gHeapBytes.load();
    auto graph = std::make_unique<Graph>(1);
    buildGraph(*graph);
    bytes = gHeapBytes.load() - before;
    vertices = boost::num_vertices(*graph);
    state.PauseTiming();
    graph.reset();
    state.ResumeTiming();
  }
  state.counters["heap_bytes_per_vertex"] = static_cast<double>(bytes) / static_cast<double>(vertices);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * vertices));
}

// The peer of finishIds: one breadth-first search with Boost.Graph's default
// colour map, the same order finishIds numbers in.
void BM_BoostGraphBreadthFirstSearch(benchmark::State& state) {
  Graph graph(1);
  buildGraph(graph);
  for (auto _ : state) {
    boost::breadth_first_search(graph, boost::vertex(0, graph), boost::visitor(boost::default_bfs_visitor()));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * boost::num_vertices(graph)));
}

} // namespace

BENCHMARK(BM_EnterShapesAndFinishIds)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FinishIds)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FinishIdsByWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VisitBreadthFirst)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoostGraphBuild)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BoostGraphBreadthFirstSearch)->Unit(benchmark::kMillisecond);
