//===- bench/codecs/i3s/StoreTreeBench.cpp - R-tree store and box fitting -===//
//
// The R-tree store's add of 10^5 seeded contents and its build against
// Boost.Geometry's quadratic R-tree inserting the same boxes; the box
// fitting of 10^6 points against one bare axis-aligned box pass (the floor)
// and CGAL's optimal oriented box. The tree nodes' setContent and finalize
// are no-ops here (StoreTreeSeam.cpp), as in the store tests.
//
//===----------------------------------------------------------------------===//
#include "codecs/i3s/I3SRTree.h"
#include "codecs/i3s/IMergeableNodeContent.h"
#include "codecs/i3s/Layer.h"
#include "codecs/i3s/OrientedBoxFitting.h"
#include "codecs/i3s/Store.h"
#include "codecs/i3s/StoreTrees.h"
#include "codecs/i3s/TreeNode.h"

#include "codecs/i3s/CgalOrientedBoxOracle.h"
#include "codecs/i3s/IdentityFrame.h"
#include "codecs/i3s/OrientedBoxClouds.h"

#include "vrdx/BoundingBox.h"

#include <benchmark/benchmark.h>
#include <boost/geometry.hpp>
#include <boost/geometry/index/detail/rtree/utilities/statistics.hpp>
#include <boost/geometry/index/rtree.hpp>

#include <random>

namespace {

// Compares tree building and box fitting with library counterparts on equal input. TrivialContent
// stands in for real scene content: a box and a weight, with merging left empty, so the tree
// benchmarks time the tree and not the content. Both tree benchmarks draw their boxes from
// makeContents and report node count and height, which lets the shape of the trees be compared as
// well as the speed. The three box benchmarks likewise share the cloud from millionPoints.
class TrivialContent : public i3s::IMergeableNodeContent {
public:
  TrivialContent(double x, double z, double size, uint64_t weight) : mWeight(weight) {
    // Two opposite corners are enough to span the box, a square footprint of side size that is 1
    // high.
    mBox.add(x, 0, z);
    mBox.add(x + size, 1, z + size);
  }
  void unite(const IMergeableNodeContent&) override {}
  // Appends one default mesh and keeps whatever the vector already holds.
  void getMeshes(std::vector<i3s::NodeMesh>& meshes) override { meshes.emplace_back(); }
  const i3s::ReportTypes& getReportTypes() const override { return mTypes; }
  uint64_t getSizeEstimate() const override { return mWeight; }
  const vrdx::BoundingBox& getBoundingBox() const override { return mBox; }

private:
  uint64_t mWeight;
  vrdx::BoundingBox mBox;
  i3s::ReportTypes mTypes;
};

constexpr int CONTENT_COUNT = 100000;

std::vector<std::shared_ptr<TrivialContent>> makeContents() {
  // A fixed seed, so the store and the Boost tree get the same contents in the same order;
  // insertion order can shape an R-tree.
  std::mt19937_64 random(77);
  std::uniform_real_distribution<double> position(0, 100000), size(1, 200);
  std::uniform_int_distribution<uint64_t> weight(1, 5000000);
  std::vector<std::shared_ptr<TrivialContent>> contents;
  for (int i = 0; i < CONTENT_COUNT; ++i)
    contents.push_back(
        std::make_shared<TrivialContent>(position(random), position(random), size(random), weight(random)));
  return contents;
}

// Counts the node itself, then recurses. Children whose asNode() is null are contents and are left
// out: a root with two nodes below it that hold only contents gives 3.
void countNodes(const i3s::RTreeNode& node, uint64_t& nodes) {
  ++nodes;
  for (const auto& child : node.children())
    if (child->asNode() != nullptr)
      countNodes(static_cast<const i3s::RTreeNode&>(*child->asNode()), nodes);
}

void BM_RTreeStoreAddBuild(benchmark::State& state) {
  const auto contents = makeContents();
  vrdtest::IdentityFrame frame;
  // Made once and kept for all passes; only the tree over its store is new in each pass.
  i3s::Layer layer("bench", 0, 2, frame);
  uint64_t nodes = 0, height = 0;
  for (auto _ : state) {
    i3s::StoreTreeRTree tree(layer.getStore());
    for (const auto& c : contents)
      tree.add(c);
    // build runs once, after the last add, and is timed together with the adds.
    benchmark::DoNotOptimize(tree.build());
    // The walk over the finished tree is only for the counters, so the clock stops for it. Both
    // values are overwritten in each pass and describe the last tree.
    state.PauseTiming();
    nodes = 0;
    countNodes(tree.getRTree().getRootNode(), nodes);
    height = tree.getRTree().getRootNode().height();
    // The tree is destroyed at the end of the body with the clock running again, so its teardown
    // is timed, here as in the Boost benchmark.
    state.ResumeTiming();
  }
  state.counters["nodes"] = double(nodes);
  state.counters["height"] = double(height);
}
BENCHMARK(BM_RTreeStoreAddBuild)->Unit(benchmark::kMillisecond);

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;
using Point = bg::model::point<double, 3, bg::cs::cartesian>;
using Box = bg::model::box<Point>;

void BM_BoostQuadraticRTreeInsert(benchmark::State& state) {
  const auto contents = makeContents();
  // Converted ahead of the loop, so that only the insertions are timed.
  std::vector<Box> boxes;
  for (const auto& c : contents) {
    const auto& lo = c->getBoundingBox().getMin();
    const auto& hi = c->getBoundingBox().getMax();
    boxes.emplace_back(Point(lo[0], lo[1], lo[2]), Point(hi[0], hi[1], hi[2]));
  }
  size_t nodes = 0, levels = 0;
  for (auto _ : state) {
    // At most 16 entries per node. The boxes go in one at a time, because passing the whole range
    // to the constructor would use Boost's packing algorithm instead of the quadratic split.
    bgi::rtree<std::pair<Box, size_t>, bgi::quadratic<16>> tree;
    for (size_t i = 0; i < boxes.size(); ++i)
      tree.insert({boxes[i], i});
    benchmark::DoNotOptimize(tree.size());
    state.PauseTiming();
    const auto stats = bgi::detail::rtree::utilities::statistics(tree);
    levels = boost::get<0>(stats);
    // Element 1 counts the inner nodes and element 2 the leaves; countNodes above counts both
    // kinds, so they are added here.
    nodes = boost::get<1>(stats) + boost::get<2>(stats);
    state.ResumeTiming();
  }
  state.counters["nodes"] = double(nodes);
  state.counters["height"] = double(levels);
}
BENCHMARK(BM_BoostQuadraticRTreeInsert)->Unit(benchmark::kMillisecond);

std::vector<std::array<double, 3>> millionPoints() {
  std::mt19937_64 random(5);
  return vrdtest::cloud(random, 1000000, 0);
}

void BM_FitOrientedBox(benchmark::State& state) {
  // The arrays of three doubles lie back to back in the vector, so the address of the first
  // coordinate gives the fitter all the points as one run of doubles.
  const auto points = millionPoints();
  for (auto _ : state)
    benchmark::DoNotOptimize(i3s::fitOrientedBoundingBox(points[0].data(), int32_t(points.size())));
}
BENCHMARK(BM_FitOrientedBox)->Unit(benchmark::kMillisecond);

void BM_AxisAlignedBoxPass(benchmark::State& state) {
  const auto points = millionPoints();
  for (auto _ : state) {
    // Minimum in slots 0 to 2, maximum in slots 3 to 5, both starting at the first point. This
    // needs at least one point, which the fixed cloud size ensures.
    std::array<double, 6> box = {points[0][0], points[0][1], points[0][2], points[0][0], points[0][1], points[0][2]};
    for (const auto& p : points)
      for (int a = 0; a < 3; ++a) {
        // Starting from x = 4, a point with x = 7 leaves box[0] at 4 and raises box[3] to 7.
        box[a] = std::min(box[a], p[a]);
        box[a + 3] = std::max(box[a + 3], p[a]);
      }
    benchmark::DoNotOptimize(box);
  }
}
BENCHMARK(BM_AxisAlignedBoxPass)->Unit(benchmark::kMillisecond);

void BM_CgalOrientedBox(benchmark::State& state) {
  const auto points = millionPoints();
  for (auto _ : state)
    benchmark::DoNotOptimize(vrdtest::cgalOrientedBox(points));
}
// A single pass, which bounds the run time of this reference.
BENCHMARK(BM_CgalOrientedBox)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
