//===- tests/core/derivation/ShapeTreeTest.cpp - Ids, lists and counts ----===//
#include "core/derivation/ShapeTree.h"

#include "core/derivation/DerivationContext.h"
#include "core/derivation/SRData.h"
#include "core/shapes/Shape.h"
#include "util/RuntimeErrorST.h"
#include "vrdx/SRLError.h"

#include "core/derivation/ShapeTreeFixtures.h"
#include "support/Thrown.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using vrdtest::addChild;
using vrdtest::errorRecord;
using vrdtest::makeDerivationContext;
using vrdtest::reportText;
using Counts = std::vector<uint32_t>;

// Test that a new tree holds only its pending root, a copy of the context's
// root shape, and that children get the next ids and widen the tree.
TEST(ShapeTree, RootAndChildrenGetIdsDepthsAndCounts) {
  auto context = makeDerivationContext();
  context->mRootShape->mRandom.mSeed = 77;
  ShapeTree tree(context);
  Shape* root = tree.getRoot();
  ASSERT_NE(root, nullptr);
  EXPECT_NE(root, context->mRootShape.get());
  EXPECT_EQ(root->mRandom.mSeed, 77u);
  EXPECT_EQ(tree.getNextId(), 2);
  EXPECT_EQ(root->mId, 1);
  EXPECT_EQ(root->mDepth, 0);
  EXPECT_EQ(root->mState, Shape::STATE_PENDING);
  EXPECT_EQ(tree.getIdTable(), (std::vector<Shape*>{nullptr, root}));
  EXPECT_EQ(tree.getPendingShapes().size(), 1u);
  EXPECT_EQ(tree.getShapesPerDepth(), Counts{1});
  EXPECT_EQ(tree.getMaxWidth(), 1u);
  EXPECT_TRUE(tree.getErrorGroup().mIds.empty());
  EXPECT_TRUE(tree.getPrintGroup().mIds.empty());
  EXPECT_TRUE(tree.getSRDataGroup().mIds.empty());
  EXPECT_EQ(tree.getDerivationContext(), context);

  EXPECT_EQ(tree.popPending(), root);
  std::vector<Shape*> children;
  for (int i = 0; i < 3; ++i)
    children.push_back(addChild(tree, root));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(children[i]->mId, 2 + i);
    EXPECT_EQ(children[i]->mDepth, 1);
    EXPECT_EQ(children[i]->mParent, root);
    EXPECT_EQ(tree.getIdTable()[2 + i], children[i]);
  }
  EXPECT_EQ(root->mChildren, children);
  EXPECT_EQ(tree.getShapesPerDepth(), (Counts{1, 3}));
  EXPECT_EQ(tree.getMaxWidth(), 3u);

  // First in, first out; then the empty list answers null.
  for (Shape* child : children)
    EXPECT_EQ(tree.popPending(), child);
  EXPECT_EQ(tree.popPending(), nullptr);
}

// Test that the start-shape constructor makes the given record the root.
TEST(ShapeTree, StartShapeBecomesTheRoot) {
  Shape* start = new Shape();
  ShapeTree tree(makeDerivationContext(), start);
  EXPECT_EQ(tree.getRoot(), start);
  EXPECT_EQ(start->mId, 1);
  EXPECT_EQ(tree.popPending(), start);
}

// Test that clearing records drops only the six record groups' entries of
// one shape, and that clearing an id without records changes nothing.
TEST(ShapeTree, ClearRecordsLeavesLabelsAttributesAndAskers) {
  ShapeTree tree(makeDerivationContext());
  Shape* a = addChild(tree, tree.getRoot());
  Shape* b = addChild(tree, tree.getRoot());
  for (Shape* shape : {a, b}) {
    tree.setErrors(shape->mId, {errorRecord(L"e")});
    tree.setPrintOutput(shape->mId, L"p\n");
    tree.setBoolReports(shape->mId, {{reportText(L"k"), true}});
    tree.setFloatReports(shape->mId, {{reportText(L"k"), 1.5}});
    tree.setStringReports(shape->mId, {{reportText(L"k"), reportText(L"v")}});
    tree.setSRData(shape->mId, std::make_shared<SRData>());
    tree.addOcclusionAsker(shape->mId);
  }
  tree.addReadAttribute(7);
  tree.addOccluderShape(a, new Shape(*a, false), reportText(L"lbl"));

  tree.clearRecords(a->mId);
  tree.clearRecords(0);
  tree.clearRecords(-4);
  tree.clearRecords(1000);
  const std::set<int32_t> onlyB{b->mId};
  EXPECT_EQ(tree.getErrorGroup().mIds, onlyB);
  EXPECT_EQ(tree.getPrintGroup().mIds, onlyB);
  EXPECT_EQ(tree.getBoolReportGroup().mIds, onlyB);
  EXPECT_EQ(tree.getFloatReportGroup().mIds, onlyB);
  EXPECT_EQ(tree.getStringReportGroup().mIds, onlyB);
  EXPECT_EQ(tree.getSRDataGroup().mIds, onlyB);
  EXPECT_EQ(tree.getErrorGroup().mValues.size(), 1u);
  EXPECT_EQ(tree.getSRDataGroup().mValues.size(), 1u);
  EXPECT_EQ(tree.getOcclusionAskers(), (std::set<int32_t>{a->mId, b->mId}));
  EXPECT_EQ(tree.getReadAttributes().count(7), 1u);
  EXPECT_EQ(tree.getLabels().size(), 1u);
  EXPECT_EQ(tree.getPrintOutput(b->mId), L"p\n");

  // An empty value is no entry.
  tree.setPrintOutput(b->mId, L"");
  EXPECT_TRUE(tree.getPrintGroup().mIds.empty());
  EXPECT_TRUE(tree.getPrintGroup().mValues.empty());
  EXPECT_EQ(vrdtest::thrownText<std::out_of_range>([&] { tree.setErrors(99, {errorRecord(L"e")}); }),
            "ShapeTree: no shape with id 99");
}

// Root -> A (A1, A2), B (B1); A1 and B labelled occluders; the subtree under
// A is removed before A is derived again.
TEST(ShapeTree, RemovingSubtreesFreesIdsRecordsOccludersAndLeaves) {
  ShapeTree tree(makeDerivationContext());
  Shape* root = tree.popPending();
  Shape* a = addChild(tree, root);
  Shape* b = addChild(tree, root);
  Shape* a1 = addChild(tree, a);
  Shape* a2 = addChild(tree, a);
  Shape* b1 = addChild(tree, b);
  Shape* ofA1 = new Shape(*a1, false);
  tree.addOccluderShape(a1, ofA1, reportText(L"x"));
  Shape* ofB = new Shape(*b, false);
  tree.addOccluderShape(b, ofB, reportText(L"y"));
  const int32_t ofA1Id = ofA1->mId;
  const int32_t ofBId = ofB->mId;
  // Made leaves out of tree order: the surviving order must be this one.
  Shape* b2 = addChild(tree, b);
  for (Shape* leaf : {b2, a2, b1, a1})
    tree.addLeaf(leaf);
  tree.setErrors(a1->mId, {errorRecord(L"gone")});
  EXPECT_EQ(tree.getShapesPerDepth(), (Counts{1, 2, 4}));
  EXPECT_EQ(tree.getMaxWidth(), 4u);
  const int32_t nextId = tree.getNextId();
  const int32_t a1Id = a1->mId;
  const int32_t a2Id = a2->mId;

  a->mChildren.clear();
  tree.removeShapes({a1, a2});

  EXPECT_EQ(tree.getIdTable()[a1Id], nullptr);
  EXPECT_EQ(tree.getIdTable()[a2Id], nullptr);
  EXPECT_EQ(tree.getIdTable()[ofA1Id], nullptr);
  EXPECT_EQ(tree.getIdTable()[ofBId], ofB);
  EXPECT_EQ(tree.getOccluderShapes(), std::vector<Shape*>{ofB});
  EXPECT_EQ(tree.getLabels().count(static_cast<uint32_t>(ofA1Id)), 0u);
  EXPECT_EQ(*tree.getLabels().at(static_cast<uint32_t>(ofBId)), L"y");
  EXPECT_EQ(tree.getLeaves(), (std::vector<Shape*>{b2, b1}));
  EXPECT_TRUE(tree.getErrorGroup().mIds.empty());
  EXPECT_EQ(tree.getShapesPerDepth(), (Counts{1, 2, 2}));
  EXPECT_EQ(tree.getMaxWidth(), 4u);

  // Ids of deleted shapes are never given again.
  EXPECT_EQ(tree.getNextId(), nextId);
  Shape* again = addChild(tree, a);
  EXPECT_EQ(again->mId, nextId);
  EXPECT_EQ(tree.getIdTable()[a1Id], nullptr);
}

// Test that dropping the occluders of one shape frees their slots and labels
// and takes the shape out of the occlusion askers.
TEST(ShapeTree, RemovingOccludersOfOneShape) {
  ShapeTree tree(makeDerivationContext());
  Shape* a = addChild(tree, tree.getRoot());
  Shape* b = addChild(tree, tree.getRoot());
  tree.addOccluderShape(a, new Shape(*a, false), reportText(L"a1"));
  tree.addOccluderShape(b, new Shape(*b, false), reportText(L"b"));
  tree.addOccluderShape(a, new Shape(*a, false), nullptr);
  tree.addOcclusionAsker(a->mId);
  tree.addOcclusionAsker(b->mId);

  tree.removeOccluderShapesOf(a->mId);
  ASSERT_EQ(tree.getOccluderShapes().size(), 1u);
  EXPECT_EQ(tree.getOccluderShapes()[0]->mParent, b);
  EXPECT_EQ(tree.getLabels().size(), 1u);
  EXPECT_EQ(tree.getIdTable()[4], nullptr);
  EXPECT_EQ(tree.getIdTable()[6], nullptr);
  EXPECT_EQ(tree.getOcclusionAskers(), std::set<int32_t>{b->mId});
}

// Test that the last id is never given: the shape stays outside the tree and
// the next id is not advanced past the largest int32 value.
TEST(ShapeTree, RunningOutOfIds) {
  ShapeTree tree(makeDerivationContext());
  Shape* root = tree.getRoot();
  constexpr int32_t kLast = std::numeric_limits<int32_t>::max();
  tree.setNextIdForTesting(kLast);
  auto shape = std::make_unique<Shape>(*root, true);
  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_EQ(vrdtest::thrownText<util::RuntimeErrorST>([&] { tree.addShape(root, shape.get()); }),
              "ShapeTree::setIdAndAddToMap() : ran out of ids!");
    EXPECT_EQ(shape->mId, 0);
    EXPECT_EQ(shape->mParent, nullptr);
    EXPECT_TRUE(root->mChildren.empty());
    EXPECT_EQ(tree.getIdTable().size(), 2u);
    EXPECT_EQ(tree.getShapesPerDepth(), Counts{1});
    EXPECT_EQ(tree.getNextId(), kLast);
  }
}

// Test that destroying a tree deletes each of its shapes exactly once: every
// record holds one reference to the shared unit cube, so the cube's count
// comes back to where it was (ASan reports a second delete). The tree's root
// borrows the cube from the context's root record without a count, as do
// its copies; given a counted reference, the root passes that on instead.
TEST(ShapeTree, DestructorDeletesEveryShapeOnce) {
  auto context = makeDerivationContext();
  GeometryAssetProxy* cube = context->mRootShape->mGeometry.get();
  const uint32_t before = cube->mRefCount.load();
  {
    ShapeTree tree(context);
    Shape* root = tree.popPending();
    EXPECT_FALSE(root->mGeometry.isCounted());
    EXPECT_EQ(cube->mRefCount.load(), before);
    root->setGeometryProxy(GeometryAssetProxyRef(cube));
    Shape* a = addChild(tree, root);
    addChild(tree, a);
    Shape* gone = addChild(tree, a);
    addChild(tree, root);
    tree.addOccluderShape(a, new Shape(*a, false), reportText(L"o"));
    a->mChildren.pop_back();
    tree.removeShapes({gone});
    EXPECT_EQ(cube->mRefCount.load(), before + 5);
  }
  EXPECT_EQ(cube->mRefCount.load(), before);
}

} // namespace
