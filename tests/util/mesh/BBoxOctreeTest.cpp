//===- tests/util/mesh/BBoxOctreeTest.cpp - Octree of boxes ---------------===//
#include "util/BBoxOctree.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <chrono>
#include <cmath>
#include <limits>
#include <random>
#include <set>

namespace {

using util::BoundingBox;
using V = util::Vector3<double>;
using Tree = util::BBoxOctree<unsigned int, double>;

size_t existingNodes(const Tree& tree) {
  size_t n = 0;
  for (uint64_t k = 0; k < tree.mNodeCount; ++k)
    n += tree.findNode(k) != nullptr;
  return n;
}

void insert(Tree& tree, const BoundingBox& box, unsigned int value) {
  tree.ensureContains(box);
  tree.add(box, value);
}

// Test where boxes are stored: deepest cell on one side of every centre plane.
TEST(BBoxOctree, LocateTable) {
  struct Row {
    uint32_t depth;
    BoundingBox box;
    uint64_t node;
  };
  const Row rows[] = {
      {1, {0.1, 0.1, 0.1, 0.2, 0.2, 0.2}, 0},          // depth 1: always the root
      {2, {0.1, 0.1, -0.5, 0.5, 0.5, -0.1}, 4},        // high x, high y, low z
      {2, {-0.1, 0, 0, 0.1, 0.2, 0.2}, 0},             // straddles the x plane
      {2, {-0.5, 0.1, 0.1, 0.0, 0.5, 0.5}, 8 * 0 + 7}, // max x on the plane: low x side
      {2, {0.0, 0.0, 0.0, 0.5, 0.5, 0.5}, 8},          // min on every plane: high side
      {3, {0.6, 0.6, 0.6, 0.9, 0.9, 0.9}, 8 * 8 + 7 + 1},
      {3, {0.1, 0.1, 0.1, 0.9, 0.9, 0.9}, 8}, // straddles the level-1 planes
      {2, {std::nan(""), 0.1, 0.1, 0.2, 0.2, 0.2}, 0},
  };
  for (const Row& row : rows) {
    Tree tree(row.depth, V(0, 0, 0), 1.0);
    EXPECT_EQ(tree.locate(row.box, tree.mNullVisitor), row.node) << row.depth << " " << row.box[0];
  }
}

// Test that the adder raises the count of every node on the path, root
// included, also at depth 1 where only the end visit is made.
TEST(BBoxOctree, AdderCountsThePath) {
  Tree deep(3, V(0, 0, 0), 1.0);
  deep.add({0.6, 0.6, 0.6, 0.9, 0.9, 0.9}, 1);
  deep.add({0.1, 0.1, 0.1, 0.9, 0.9, 0.9}, 2);
  EXPECT_EQ(deep.findNode(0)->mCount, 2u);
  EXPECT_EQ(deep.findNode(8)->mCount, 2u);
  EXPECT_EQ(deep.findNode(72)->mCount, 1u);
  EXPECT_EQ(deep.findNode(72)->mEntries.size(), 1u);
  EXPECT_TRUE(deep.findNode(0)->mEntries.empty());

  Tree root(1, V(0, 0, 0), 1.0);
  root.add({0.1, 0.1, 0.1, 0.2, 0.2, 0.2}, 7);
  EXPECT_EQ(root.findNode(0)->mCount, 1u);
  std::vector<uint64_t> nodes;
  root.collectOverlappingNodes({0.5, 0.5, 0.5, 3, 3, 3}, nodes);
  EXPECT_EQ(nodes, std::vector<uint64_t>{0});
  nodes.clear();
  root.collectOverlappingNodes({1.5, 0.5, 0.5, 3, 3, 3}, nodes);
  EXPECT_TRUE(nodes.empty());
  // Touching the root cube counts as overlap.
  root.collectOverlappingNodes({1.0, 0.5, 0.5, 3, 3, 3}, nodes);
  EXPECT_EQ(nodes, std::vector<uint64_t>{0});
}

// Test growing: recentred on the union, half size doubled until it covers
// half the largest extent, entries back in extraction order.
TEST(BBoxOctree, EnsureContainsDoublesAndReinserts) {
  Tree tree(3, V(0, 0, 0), 1.0);
  insert(tree, {0.6, 0.6, 0.6, 0.9, 0.9, 0.9}, 1);
  insert(tree, {-0.9, -0.9, -0.9, -0.6, -0.6, -0.6}, 2);
  EXPECT_EQ(tree.mHalfSize, 1.0);
  // The union reaches from -0.9 to 9.1 on x: extent 10, half 5 -> 8.
  insert(tree, {8.0, 0.0, 0.0, 9.1, 0.1, 0.1}, 3);
  EXPECT_EQ(tree.mHalfSize, 8.0);
  EXPECT_DOUBLE_EQ(tree.mCenter.x, 4.1);
  std::vector<unsigned int> all;
  tree.collectAll(all);
  EXPECT_EQ(std::multiset<unsigned int>(all.begin(), all.end()), (std::multiset<unsigned int>{1, 2, 3}));
  EXPECT_EQ(tree.findNode(0)->mCount, 3u);
  // A box already inside changes nothing; the half size never shrinks.
  insert(tree, {0, 0, 0, 0.1, 0.1, 0.1}, 4);
  EXPECT_EQ(tree.mHalfSize, 8.0);

  // An empty tree moves onto a far box: a cube of edge 10 gives 8.
  Tree empty(5, V(0, 0, 0), 1.0);
  empty.ensureContains({100, 100, 100, 110, 110, 110});
  EXPECT_EQ(empty.mHalfSize, 8.0);
  EXPECT_EQ(empty.mCenter, V(105, 105, 105));
}

// Test the unbounded cases of growing: a NaN box counts as contained, a half
// size of 0 starts from the needed one, infinite boxes stop the doubling.
TEST(BBoxOctree, EnsureContainsEnds) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  Tree tree(3, V(0, 0, 0), 1.0);
  insert(tree, {nan, 0, 0, 1e300, 1, 1}, 1);
  EXPECT_EQ(tree.mHalfSize, 1.0);
  insert(tree, {5, 5, 5, 3, 3, 3}, 2); // inverted
  EXPECT_EQ(tree.mHalfSize, 1.0);

  Tree point(3, V(2, 2, 2), 0.0); // sized for a single point
  insert(point, {2, 2, 2, 2, 2, 2}, 1);
  EXPECT_EQ(point.mHalfSize, 0.0);
  insert(point, {2, 2, 2, 3, 2.5, 2}, 2);
  EXPECT_EQ(point.mHalfSize, 0.5);
  EXPECT_EQ(point.findNode(0)->mCount, 2u);

  Tree tiny(3, V(0, 0, 0), std::numeric_limits<double>::denorm_min());
  insert(tiny, {0, 0, 0, inf, 1, 1}, 1);
  EXPECT_FALSE(std::isfinite(tiny.mHalfSize));
  insert(tiny, {-DBL_MAX, -DBL_MAX, -DBL_MAX, DBL_MAX, DBL_MAX, DBL_MAX}, 2);
}

// Test that degenerate boxes are stored and never returned.
TEST(BBoxOctree, DegenerateBoxesAreNeverReturned) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  Tree tree(4, V(0, 0, 0), 10.0);
  insert(tree, {nan, nan, nan, nan, nan, nan}, 1);
  insert(tree, {DBL_MAX, DBL_MAX, DBL_MAX, -DBL_MAX, -DBL_MAX, -DBL_MAX}, 2);
  insert(tree, {1, 1, 1, 0, 0, 0}, 3);
  insert(tree, {1, 1, 1, 2, 2, 2}, 4);
  std::vector<unsigned int> found;
  tree.query({-10, -10, -10, 10, 10, 10}, found);
  EXPECT_EQ(found, std::vector<unsigned int>{4});
  found.clear();
  tree.collectAll(found);
  EXPECT_EQ(found.size(), 4u);
}

// Test the node list plus the closed filter against brute force over random
// boxes, with growth on the way, and that searches create no nodes.
TEST(BBoxOctree, QueriesEqualBruteForce) {
  std::mt19937_64 rng(20261217);
  std::uniform_real_distribution<double> pos(-50.0, 50.0);
  std::uniform_real_distribution<double> size(0.0, 3.0);
  auto randomBox = [&](double scale) {
    BoundingBox b;
    for (int a = 0; a < 3; ++a) {
      b[a] = pos(rng) * scale;
      b[a + 3] = b[a] + size(rng) * (rng() % 10 == 0 ? 8.0 : 1.0);
    }
    return b;
  };
  std::vector<BoundingBox> boxes;
  Tree tree(5, V(0, 0, 0), 8.0);
  for (unsigned int i = 0; i < 10000; ++i) {
    boxes.push_back(randomBox(i < 5000 ? 0.2 : 1.0));
    if (i % 7 == 0) // boxes on the grid planes
      for (int a = 0; a < 6; ++a)
        boxes.back()[a] = std::round(boxes.back()[a]);
    insert(tree, boxes.back(), i);
  }
  EXPECT_EQ(tree.findNode(0)->mCount, boxes.size());
  const size_t nodesBefore = existingNodes(tree);
  for (int q = 0; q < 300; ++q) {
    const BoundingBox query = randomBox(1.0);
    std::vector<uint64_t> nodes;
    tree.collectOverlappingNodes(query, nodes);
    std::vector<unsigned int> found;
    for (uint64_t k : nodes)
      for (const auto& e : tree.findNode(k)->mEntries)
        if (!(query[0] > e.mBox[3] || e.mBox[0] > query[3] || query[1] > e.mBox[4] || e.mBox[1] > query[4] ||
              query[2] > e.mBox[5] || e.mBox[2] > query[5]))
          found.push_back(e.mValue);
    std::vector<unsigned int> viaQuery;
    tree.query(query, viaQuery);
    EXPECT_EQ(found, viaQuery);
    std::vector<unsigned int> expected;
    for (unsigned int i = 0; i < boxes.size(); ++i)
      if (util::boxesOverlap(query, boxes[i]))
        expected.push_back(i);
    std::sort(found.begin(), found.end());
    ASSERT_EQ(found, expected) << q;
  }
  EXPECT_EQ(existingNodes(tree), nodesBefore);
}

// Test taking everything out: depth-first node order, nodes deleted.
TEST(BBoxOctree, ExtractAllEmptiesTheTree) {
  Tree tree(3, V(0, 0, 0), 1.0);
  tree.add({0.6, 0.6, 0.6, 0.9, 0.9, 0.9}, 1);    // node 72
  tree.add({-0.5, -0.5, -0.5, 0.5, 0.5, 0.5}, 2); // root
  tree.add({0.1, 0.1, 0.1, 0.9, 0.9, 0.9}, 3);    // node 8
  tree.add({-0.9, -0.9, -0.9, -0.6, -0.6, -0.6}, 4);
  std::vector<uint64_t> nodes;
  tree.collectNonEmptyNodes(nodes);
  EXPECT_EQ(nodes, (std::vector<uint64_t>{0, 1, 9, 8, 72}));
  const auto entries = tree.extractAll();
  std::vector<unsigned int> order;
  for (const auto& e : entries)
    order.push_back(e.mValue);
  EXPECT_EQ(order, (std::vector<unsigned int>{2, 4, 3, 1}));
  EXPECT_EQ(existingNodes(tree), 0u);
  std::vector<unsigned int> none;
  tree.query({-1, -1, -1, 1, 1, 1}, none);
  EXPECT_TRUE(none.empty());
}

// Test that a tree of depth 0 answers nothing and refuses entries.
TEST(BBoxOctree, DepthZeroHoldsNothing) {
  Tree tree(0, V(0, 0, 0), 1.0);
  EXPECT_EQ(tree.mNodeCount, 0u);
  std::vector<uint64_t> nodes;
  tree.collectOverlappingNodes({-1, -1, -1, 1, 1, 1}, nodes);
  tree.collectNonEmptyNodes(nodes);
  EXPECT_TRUE(nodes.empty());
  EXPECT_THROW(tree.add({0, 0, 0, 1, 1, 1}, 1), std::logic_error);
}

std::vector<unsigned int> queryAll(const Tree& tree, const BoundingBox& box) {
  std::vector<unsigned int> out;
  tree.query(box, out);
  return out;
}

// Test that removing a node's only entry deletes it and every emptied node
// on its path, and that a later query there finds and creates nothing.
TEST(BBoxOctreeRemove, OnlyEntryDeletesItsNode) {
  Tree tree(3, V(0, 0, 0), 1.0);
  const BoundingBox deep{0.6, 0.6, 0.6, 0.9, 0.9, 0.9}; // node 72
  const BoundingBox other{-0.9, -0.9, -0.9, -0.6, -0.6, -0.6};
  tree.add(deep, 1);
  tree.add(other, 2);
  ASSERT_NE(tree.findNode(72), nullptr);
  const size_t before = existingNodes(tree);
  tree.remove(deep, 1);
  EXPECT_EQ(tree.findNode(72), nullptr);
  EXPECT_EQ(tree.findNode(8), nullptr); // its parent held nothing else
  EXPECT_EQ(tree.findNode(0)->mCount, 1u);
  EXPECT_EQ(existingNodes(tree), before - 2);
  const size_t slots = existingNodes(tree);
  EXPECT_TRUE(queryAll(tree, {0.5, 0.5, 0.5, 1, 1, 1}).empty());
  EXPECT_EQ(existingNodes(tree), slots);
  EXPECT_EQ(queryAll(tree, {-1, -1, -1, 1, 1, 1}), std::vector<unsigned int>{2});
}

// Test that of equal values in one node the first goes, the others keep
// their order, and a value the node does not hold changes no count.
TEST(BBoxOctreeRemove, FirstEqualValueAndStrayRemoves) {
  Tree tree(2, V(0, 0, 0), 1.0);
  const BoundingBox a{0.1, 0.1, 0.1, 0.5, 0.5, 0.5}; // node 8
  const BoundingBox b{0.2, 0.2, 0.2, 0.4, 0.4, 0.4}; // node 8 too
  tree.add(a, 7);
  tree.add(b, 9);
  tree.add(b, 7);
  tree.remove(b, 7); // located in node 8: erases the first 7 there (box a's)
  ASSERT_EQ(tree.findNode(8)->mEntries.size(), 2u);
  EXPECT_EQ(tree.findNode(8)->mEntries[0].mValue, 9u);
  EXPECT_EQ(tree.findNode(8)->mEntries[1].mValue, 7u);
  EXPECT_EQ(tree.findNode(8)->mEntries[1].mBox, b);

  const size_t nodes = existingNodes(tree);
  tree.remove(a, 42);                                   // not in the node
  tree.remove({-0.5, -0.5, -0.5, -0.1, -0.1, -0.1}, 9); // empty region
  tree.remove({-0.5, -0.5, -0.5, 0.5, 0.5, 0.5}, 9);    // root holds no 9
  EXPECT_EQ(tree.findNode(0)->mCount, 2u);
  EXPECT_EQ(tree.findNode(8)->mCount, 2u);
  EXPECT_EQ(existingNodes(tree), nodes);
}

// Test refit: an empty tree goes back to centre 0, half size 32; with
// entries the cube recentres on their union, only grows, and keeps the
// extraction order.
TEST(BBoxOctreeRemove, Refit) {
  Tree tree(5, V(0, 0, 0), 1.0);
  insert(tree, {100, 100, 100, 110, 110, 110}, 1);
  tree.remove({100, 100, 100, 110, 110, 110}, 1);
  tree.refit();
  EXPECT_EQ(tree.mCenter, V(0, 0, 0));
  EXPECT_EQ(tree.mHalfSize, 32.0);
  EXPECT_EQ(existingNodes(tree), 0u);

  Tree grown(4, V(0, 0, 0), 4.0);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const BoundingBox boxes[] = {{1, 1, 1, 2, 2, 2},
                               {-3, -1, -1, -2, 0, 0},
                               {nan, 0, 0, 50, 50, 50}, // skipped by the union
                               {0.5, 0.5, 0.5, 3, 3, 3},
                               {-1, 1, -3, 0, 2, -2}};
  for (unsigned int i = 0; i < 5; ++i)
    insert(grown, boxes[i], i);
  std::vector<unsigned int> expected;
  {
    // The order refit puts them back in: extractAll order of the old tree.
    std::vector<uint64_t> nodes;
    grown.collectNonEmptyNodes(nodes);
    for (uint64_t k : nodes)
      for (const auto& e : grown.findNode(k)->mEntries)
        expected.push_back(e.mValue);
  }
  grown.refit();
  EXPECT_EQ(grown.mCenter, V(0, 1, 0)); // union [-3, 3] x [-1, 3] x [-3, 3]
  EXPECT_EQ(grown.mHalfSize, 4.0);      // 3 needed, never shrinks
  // Re-added in that order, each node's entries keep it.
  std::vector<unsigned int> again;
  for (const auto& e : grown.extractAll())
    again.push_back(e.mValue);
  std::vector<unsigned int> fresh;
  {
    Tree replay(4, V(0, 1, 0), 4.0);
    for (unsigned int v : expected)
      replay.add(boxes[v], v);
    replay.collectAll(fresh);
  }
  EXPECT_EQ(again, fresh);
  EXPECT_EQ(std::multiset<unsigned int>(again.begin(), again.end()), (std::multiset<unsigned int>{0, 1, 2, 3, 4}));

  Tree small(3, V(0, 0, 0), 1.0);
  insert(small, {10, 0, 0, 30, 1, 1}, 1);
  small.remove({10, 0, 0, 30, 1, 1}, 1);
  insert(small, {0, 0, 0, 40, 1, 1}, 2);
  const double half = small.mHalfSize;
  small.refit();
  EXPECT_EQ(small.mCenter, V(20, 0.5, 0.5));
  EXPECT_EQ(small.mHalfSize, half);
  std::vector<unsigned int> all;
  small.collectAll(all);
  EXPECT_EQ(all, std::vector<unsigned int>{2});
}

uint64_t recount(const Tree& tree, uint64_t k, uint32_t level, bool& ok) {
  const auto* node = tree.findNode(k);
  uint64_t n = node != nullptr ? node->mEntries.size() : 0;
  if (level + 1 < tree.mDepth)
    for (uint64_t o = 0; o < 8; ++o)
      n += recount(tree, 8 * k + o + 1, level + 1, ok);
  if (node != nullptr && (node->mCount != n || node->mCount == 0))
    ok = false;
  if (node == nullptr && n != 0)
    ok = false;
  return n;
}

// Property test: random adds and removes of thin, huge, plane-touching,
// inverted and NaN boxes keep every count equal to a recount of its subtree
// with no empty node left, and queries equal a linear scan in node order.
TEST(BBoxOctreeRemove, RandomAddRemoveKeepsCountsAndQueries) {
  std::mt19937_64 rng(1120);
  std::uniform_real_distribution<double> pos(-20.0, 20.0);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::vector<BoundingBox> boxes(1000);
  for (size_t i = 0; i < boxes.size(); ++i) {
    BoundingBox& b = boxes[i];
    for (int a = 0; a < 3; ++a) {
      b[a] = pos(rng);
      b[a + 3] = b[a] + unit(rng) * 4.0;
    }
    switch (i % 10) {
    case 0: // thin
      b[4] = b[1];
      break;
    case 1: // huge
      for (int a = 0; a < 3; ++a)
        b[a + 3] = b[a] + 200.0 * unit(rng);
      break;
    case 2: // touching a centre plane from below or above
      b[3] = 0.0;
      b[0] = std::min(b[0], -0.5);
      break;
    case 3:
      b[1] = 0.0;
      b[4] = std::max(b[4], 0.5);
      break;
    case 4: // inverted
      std::swap(b[2], b[5]);
      b[2] += 1.0;
      break;
    case 5: b[rng() % 6] = nan; break;
    default: break;
    }
  }
  for (uint32_t depth = 1; depth <= 5; ++depth) {
    Tree tree(depth, V(0, 0, 0), 1.0);
    std::multiset<unsigned int> stored; // box indices currently in the tree
    for (int op = 1; op <= 10000; ++op) {
      const unsigned int i = unsigned(rng() % boxes.size());
      if (stored.count(i) != 0 && rng() % 2 == 0) {
        tree.remove(boxes[i], i);
        stored.erase(stored.find(i));
      } else if (rng() % 8 == 0) {
        tree.remove(boxes[i], i); // stray when not stored: no count moves
        if (stored.count(i) != 0)
          stored.erase(stored.find(i));
      } else {
        insert(tree, boxes[i], i);
        stored.insert(i);
      }
      bool ok = true;
      const uint64_t total = recount(tree, 0, 0, ok);
      ASSERT_TRUE(ok) << "depth " << depth << " op " << op;
      ASSERT_EQ(total, stored.size());
      if (op % 100 != 0)
        continue;
      for (int q = 0; q < 50; ++q) {
        BoundingBox query;
        for (int a = 0; a < 3; ++a) {
          query[a] = pos(rng) * 1.5;
          query[a + 3] = query[a] + unit(rng) * 10.0;
        }
        std::vector<unsigned int> scan; // linear scan in node order
        std::vector<uint64_t> nodes;
        tree.collectOverlappingNodes(query, nodes);
        for (uint64_t k : nodes)
          for (const auto& e : tree.findNode(k)->mEntries)
            if (util::boxesOverlap(query, e.mBox))
              scan.push_back(e.mValue);
        std::multiset<unsigned int> expected;
        for (unsigned int v : stored)
          if (util::boxesOverlap(query, boxes[v]))
            expected.insert(v);
        const std::vector<unsigned int> found = queryAll(tree, query);
        ASSERT_EQ(found, scan);
        ASSERT_EQ(std::multiset<unsigned int>(found.begin(), found.end()), expected) << depth << " " << op;
      }
    }
  }
}

} // namespace
