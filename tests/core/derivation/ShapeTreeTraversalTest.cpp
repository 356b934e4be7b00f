//===- tests/core/derivation/ShapeTreeTraversalTest.cpp - Tree walks ------===//
#include "core/derivation/ShapeTree.h"

#include "core/derivation/ShapeVisitor.h"
#include "core/shapes/Shape.h"
#include "util/RuntimeErrorST.h"

#include "core/derivation/ShapeTreeFixtures.h"
#include "support/Thrown.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using vrdtest::addChild;
using vrdtest::makeDerivationContext;
using Names = std::vector<std::string>;

// Root with A (A1, A2) and B (B1), created in that order, plus an occluder
// labelled by A.
struct SmallTree {
  ShapeTree tree{makeDerivationContext()};
  vrdtest::ShapeNames names;
  Shape* root = tree.popPending();
  Shape* a = addChild(tree, root);
  Shape* b = addChild(tree, root);
  Shape* a1 = addChild(tree, a);
  Shape* a2 = addChild(tree, a);
  Shape* b1 = addChild(tree, b);
  Shape* occluder = new Shape(*a, false);

  SmallTree() {
    tree.addOccluderShape(a, occluder, nullptr);
    for (auto [shape, name] : {std::pair<Shape*, const char*>{root, "root"},
                               {a, "A"},
                               {b, "B"},
                               {a1, "A1"},
                               {a2, "A2"},
                               {b1, "B1"},
                               {occluder, "occluder"}})
      names.name(shape, name);
  }
};

std::vector<const Shape*> walk(const ShapeTree& tree, void (ShapeTree::*walk)(ShapeVisitor&) const) {
  std::vector<const Shape*> out;
  CollectShapesVisitor visitor(&out);
  (tree.*walk)(visitor);
  return out;
}

// Test the order of each walk; the occluder is in none of them.
TEST(ShapeTreeTraversal, WalkOrders) {
  SmallTree t;
  for (Shape* leaf : {t.b1, t.a2, t.a1})
    t.tree.addLeaf(leaf);
  struct Case {
    const char* walk;
    void (ShapeTree::*member)(ShapeVisitor&) const;
    Names expected;
  };
  const Case cases[] = {
      {"breadth first", &ShapeTree::visitBreadthFirst, {"root", "A", "B", "A1", "A2", "B1"}},
      {"depth first", &ShapeTree::visitDepthFirst, {"root", "A", "A1", "A2", "B", "B1"}},
      {"leaves", &ShapeTree::visitLeaves, {"B1", "A2", "A1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.walk);
    EXPECT_EQ(t.names.of(walk(t.tree, c.member)), c.expected);
  }
}

// Test that a tree of only the root is walked once by the tree walks and not
// at all by the leaf walk until the root becomes a leaf.
TEST(ShapeTreeTraversal, RootOnlyTree) {
  ShapeTree tree(makeDerivationContext());
  const std::vector<const Shape*> root{tree.getRoot()};
  EXPECT_EQ(walk(tree, &ShapeTree::visitBreadthFirst), root);
  EXPECT_EQ(walk(tree, &ShapeTree::visitDepthFirst), root);
  EXPECT_TRUE(walk(tree, &ShapeTree::visitLeaves).empty());
  tree.addLeaf(tree.popPending());
  EXPECT_EQ(walk(tree, &ShapeTree::visitLeaves), root);
}

// Test selected walks: repeats, id 0, occluders by id, and the illegal ids
// that stop the walk with what was collected kept.
TEST(ShapeTreeTraversal, SelectedIds) {
  SmallTree t; // ids: root 1, A 2, B 3, A1 4, A2 5, B1 6, occluder 7
  Shape* gone = addChild(t.tree, t.b1);
  const int32_t goneId = gone->mId;
  t.b1->mChildren.clear();
  t.tree.removeShapes({gone});
  const int32_t size = static_cast<int32_t>(t.tree.getIdTable().size());

  {
    CollectSelectedShapesVisitor visitor;
    std::vector<const Shape*> target;
    t.tree.visitSelectedShapes({0, 3, 3, 7}, visitor, target);
    EXPECT_EQ(t.names.of(target), (Names{"B", "B", "occluder"}));
    EXPECT_EQ(visitor.mTarget, nullptr);
  }
  struct Case {
    std::vector<int32_t> ids;
    int32_t illegal;
  };
  for (const Case& c : {Case{{2, size, 3}, size}, Case{{2, -1}, -1}, Case{{2, goneId}, goneId}}) {
    SCOPED_TRACE(c.illegal);
    CollectSelectedShapesVisitor visitor;
    std::vector<const Shape*> target;
    EXPECT_EQ(vrdtest::thrownText<util::RuntimeErrorST>([&] { t.tree.visitSelectedShapes(c.ids, visitor, target); }),
              "ShapeTree::visitSelectedShapes : illegal id " + std::to_string(c.illegal));
    EXPECT_EQ(t.names.of(target), Names{"A"});
    EXPECT_EQ(visitor.mTarget, &target);
  }
}

// Test that a chain far deeper than any recursion could follow is walked in
// order without exhausting the stack (run under ASan as well).
TEST(ShapeTreeTraversal, DeepChain) {
  constexpr size_t kLength = 200000;
  ShapeTree tree(makeDerivationContext());
  std::vector<const Shape*> chain{tree.getRoot()};
  Shape* last = tree.popPending();
  for (size_t i = 1; i < kLength; ++i) {
    last = addChild(tree, last);
    chain.push_back(last);
  }
  EXPECT_EQ(walk(tree, &ShapeTree::visitDepthFirst), chain);
  EXPECT_EQ(walk(tree, &ShapeTree::visitBreadthFirst), chain);
}

void visitRecursively(const Shape* shape, std::vector<const Shape*>& out) {
  out.push_back(shape);
  for (const Shape* child : shape->mChildren)
    visitRecursively(child, out);
}

// Test the depth-first walk against a recursive pre-order on random trees.
TEST(ShapeTreeTraversal, DepthFirstMatchesRecursivePreOrder) {
  std::mt19937 random(20261217);
  for (int round = 0; round < 50; ++round) {
    SCOPED_TRACE(round);
    ShapeTree tree(makeDerivationContext());
    std::vector<Shape*> shapes{tree.popPending()};
    const size_t size = std::uniform_int_distribution<size_t>(1, 40)(random);
    while (shapes.size() < size) {
      Shape* parent = shapes[std::uniform_int_distribution<size_t>(0, shapes.size() - 1)(random)];
      shapes.push_back(addChild(tree, parent));
    }
    std::vector<const Shape*> expected;
    visitRecursively(tree.getRoot(), expected);
    EXPECT_EQ(walk(tree, &ShapeTree::visitDepthFirst), expected);
  }
}

} // namespace
