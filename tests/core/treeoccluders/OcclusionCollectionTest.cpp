//===- tests/core/treeoccluders/OcclusionCollectionTest.cpp - Records of trees ===//
#include "core/treeoccluders/InterOcclusionCollection.h"

#include "core/derivation/ShapeTreeFixtures.h"
#include "core/occlusion/InterOccluder.h"
#include "core/occlusion/OccluderMeshes.h"
#include "core/treeoccluders/IntraOcclusionBuild.h"
#include "support/MeshFixtures.h"
#include "util/GeometryUtils.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using V = util::Vector3<double>;
using M = util::Matrix<double>;

Occluder::Label labelOf(const wchar_t* text) {
  return std::make_shared<const std::wstring>(text);
}

GeometryAssetProxyRef proxyOf(const util::Mesh& mesh) {
  return GeometryAssetProxyRef(new GeometryAssetProxy("g", new util::Mesh(mesh)));
}

/// A leaf under \p parent with \p mesh as its geometry.
Shape* addLeaf(ShapeTree& tree, Shape* parent, const GeometryAssetProxyRef& geometry) {
  Shape* leaf = vrdtest::addChild(tree, parent);
  leaf->setGeometryProxy(geometry);
  tree.addLeaf(leaf);
  return leaf;
}

/// A copy of \p maker that its rule labelled \p label.
Shape* addCopy(ShapeTree& tree, Shape* maker, const GeometryAssetProxyRef& geometry, const wchar_t* label) {
  Shape* copy = new Shape(*maker, false);
  copy->setGeometryProxy(geometry);
  tree.addOccluderShape(maker, copy, label ? labelOf(label) : nullptr);
  return copy;
}

util::Mesh openBox() {
  util::Mesh box = vrdtest::boxMesh(V(0, 0, 0), V(1, 1, 1));
  box.mFaces.pop_back();
  return box;
}

const InterOccluder::ShapeTreeEntry* entryOf(const InterOccluder& occluder, uint64_t handle) {
  const auto found = occluder.getShapeTrees().find(handle);
  return found == occluder.getShapeTrees().end() ? nullptr : found->second.get();
}

// Test that an unlabelled shape must be a closed volume of more than three
// faces (welded first) while a labelled copy takes any mesh.
TEST(OcclusionCollection, StrictRuleForLeavesLenientForLabelledCopies) {
  struct Case {
    const char* mName;
    util::Mesh mMesh;
    bool mRecord;
  };
  const Case cases[] = {
      {"quad", occluder_meshes::unitSquareMesh(), false},
      {"open box", openBox(), false},
      {"closed box", vrdtest::boxMesh(V(0, 0, 0), V(1, 1, 1)), true},
      {"closed once welded", vrdtest::boxWithSplitCorners(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mName);
    ShapeTree tree(vrdtest::makeDerivationContext());
    addLeaf(tree, tree.getRoot(), proxyOf(c.mMesh));
    InterOccluder occluder;
    const uint64_t handle = collectInterOccluders(tree, occluder, "lot");
    EXPECT_EQ(handle != 0, c.mRecord);
    if (c.mRecord) {
      const auto* entry = entryOf(occluder, handle);
      ASSERT_NE(entry, nullptr);
      ASSERT_EQ(entry->mShapes.size(), 1u);
      EXPECT_EQ(entry->mShapes[0]->mMeshes[0].first->mIndices->size(), 36u);
    }
  }

  // The quad's labelled copy is a record: it counts in context queries but,
  // open, it is inside of nothing.
  ShapeTree tree(vrdtest::makeDerivationContext());
  const GeometryAssetProxyRef quad = proxyOf(occluder_meshes::unitSquareMesh());
  Shape* leaf = addLeaf(tree, tree.getRoot(), quad);
  addCopy(tree, leaf, quad, L"a");
  InterOccluder occluder;
  const uint64_t handle = collectInterOccluders(tree, occluder, "lot");
  ASSERT_NE(handle, 0u);
  EXPECT_EQ(occluder.contextCount(0, labelOf(L"a")), 1);
  const auto query = occluder_meshes::boxQuery(V(0.2, -0.1, -0.8), V(0.8, 0.1, -0.2));
  EXPECT_FALSE(occluder.inside(*query, V(), occluder_meshes::kTolerance, 0, labelOf(L"a")));
}

// Test the values of the records: mesh transforms start with the
// initial-shape rotation, unlabelled records have the identity box, area 0
// and the shared empty label, a labelled copy its scope box and its area
// without the holes.
TEST(OcclusionCollection, RecordValues) {
  auto context = vrdtest::makeDerivationContext();
  util::rotationMatrixXYZ(context->mPivotTransform, 0.0, 90.0, 0.0);
  ShapeTree tree(context);
  const util::Mesh box = vrdtest::boxMesh(V(0, 0, 0), V(1, 1, 1));
  Shape* leaf = addLeaf(tree, tree.getRoot(), proxyOf(box));
  leaf->mPivotPosition = V(5, 0, 0);
  // A 10 x 10 square with a 2 x 2 hole, its scope the square's extent.
  util::Mesh holed("holed",
                   {{0, 0, 0}, {10, 0, 0}, {10, 0, -10}, {0, 0, -10}, {4, 0, -4}, {4, 0, -6}, {6, 0, -6}, {6, 0, -4}},
                   std::vector<util::MeshFace>{util::MeshFace(util::IndexList{0, 1, 2, 3}),
                                               util::MeshFace(util::IndexList{4, 5, 6, 7})},
                   util::IndexList{0, 1, util::kNoIndex});
  holed.updateFaceNormals();
  Shape* copy = addCopy(tree, leaf, proxyOf(holed), L"lot");
  copy->mScopeSize = V(10, 0, 10);
  copy->mScopePosition = V(1, 2, 3);
  Shape* plainCopy = addCopy(tree, leaf, proxyOf(box), nullptr);
  (void)plainCopy;

  InterOccluder occluder;
  const uint64_t handle = collectInterOccluders(tree, occluder, "lot");
  const auto* entry = entryOf(occluder, handle);
  ASSERT_NE(entry, nullptr);
  ASSERT_EQ(entry->mShapes.size(), 3u);
  M expected;
  util::multiplyMatrix4(expected, context->mPivotTransform, leaf->computeTrackingTransform());
  const auto& first = *entry->mShapes[0];
  for (size_t i = 0; i < 16; ++i) {
    EXPECT_DOUBLE_EQ(first.mTransform[i], expected[i]) << i;
    EXPECT_EQ(first.mBoxTransform[i], M()[i]) << i;
  }
  EXPECT_EQ(first.mArea, 0.0);
  EXPECT_EQ(first.mLabel, Occluder::emptyLabel());

  const auto& labelled = *entry->mShapes[1];
  EXPECT_EQ(*labelled.mLabel, L"lot");
  EXPECT_NEAR(labelled.mArea, 100.0 - 4.0, 1e-9);
  EXPECT_DOUBLE_EQ(labelled.mArea, copy->getGeometryArea());
  // The box: rotation, pivot, scope, then the clamped scope size.
  M pivotScope, placed, box2;
  util::multiplyMatrix4(pivotScope, copy->getPivotMatrix(), copy->getScopeMatrix());
  util::multiplyMatrix4(placed, context->mPivotTransform, pivotScope);
  util::multiplyMatrix4(box2, placed, copy->getBoxScale());
  for (size_t i = 0; i < 16; ++i)
    EXPECT_DOUBLE_EQ(labelled.mBoxTransform[i], box2[i]) << i;
  EXPECT_DOUBLE_EQ(copy->getBoxScale()[5], 1e-5);

  // A copy without a label is unlabelled: strict rule, identity box.
  const auto& unlabelled = *entry->mShapes[2];
  EXPECT_EQ(unlabelled.mLabel, Occluder::emptyLabel());
  EXPECT_EQ(unlabelled.mArea, 0.0);
}

// Test the area labelled copies carry: the faces less twice the holes, in
// scope space (the proxy stretches the geometry onto the scope), and 0
// without geometry.
TEST(OcclusionCollection, GeometryAreaIsMeasuredInScopeSpace) {
  Shape empty;
  empty.setGeometryProxy(GeometryAssetProxyRef(new GeometryAssetProxy("none", std::vector<util::Mesh*>{})));
  EXPECT_EQ(empty.getGeometryArea(), 0.0);
  Shape stretched;
  stretched.setGeometryProxy(proxyOf(occluder_meshes::unitSquareMesh()));
  stretched.mScopeSize = V(3, 0, 2);
  EXPECT_NEAR(stretched.getGeometryArea(), 6.0, 1e-12);
}

// Test that a flat labelled copy's box is 1e-5 thick: the distance to a box
// 2 above it is 2.
TEST(OcclusionCollection, FlatScopeKeepsADistance) {
  ShapeTree tree(vrdtest::makeDerivationContext());
  const GeometryAssetProxyRef quad = proxyOf(occluder_meshes::unitSquareMesh());
  Shape* copy = addCopy(tree, tree.getRoot(), quad, L"flat");
  copy->mScopeSize = V(1, 0, 1);
  InterOccluder occluder;
  ASSERT_NE(collectInterOccluders(tree, occluder, "lot"), 0u);
  EXPECT_NEAR(occluder.minimumDistance(occluder_meshes::translation(0, 2, 0), V(), 0, labelOf(L"flat")), 2.0, 1e-4);
}

// Test that leaves sharing one mesh share its welded form.
TEST(OcclusionCollection, SharedMeshesAreWeldedOnce) {
  for (const bool shared : {true, false}) {
    SCOPED_TRACE(shared);
    ShapeTree tree(vrdtest::makeDerivationContext());
    const GeometryAssetProxyRef one = proxyOf(vrdtest::boxWithSplitCorners());
    addLeaf(tree, tree.getRoot(), one);
    addLeaf(tree, tree.getRoot(), shared ? one : proxyOf(vrdtest::boxWithSplitCorners()));
    InterOccluder occluder;
    const uint64_t handle = collectInterOccluders(tree, occluder, "lot");
    ASSERT_EQ(entryOf(occluder, handle)->mShapes.size(), 2u);
    EXPECT_EQ(occluder.getTriangleMeshCount(), shared ? 1u : 2u);
  }
}

// Test the exclusion lists: an asker A with children C1 (which labelled a
// copy and has a leaf G) and C2 (a childless leaf that labelled a copy).
TEST(OcclusionCollection, ExclusionsOfAnAsker) {
  ShapeTree tree(vrdtest::makeDerivationContext());
  const GeometryAssetProxyRef box = proxyOf(vrdtest::boxMesh(V(0, 0, 0), V(1, 1, 1)));
  Shape* root = tree.getRoot();
  Shape* a = vrdtest::addChild(tree, root);
  Shape* other = vrdtest::addChild(tree, root);
  Shape* c1 = vrdtest::addChild(tree, a);
  Shape* c2 = addLeaf(tree, a, box);
  Shape* g = addLeaf(tree, c1, box);
  Shape* byRoot = addCopy(tree, root, box, L"r");
  Shape* byA = addCopy(tree, a, box, L"a");
  Shape* byC1 = addCopy(tree, c1, box, L"c1");
  Shape* byC2 = addCopy(tree, c2, box, L"c2");
  tree.addOcclusionAsker(other->mId);
  tree.addOcclusionAsker(a->mId);

  IntraOccluder occluder({0, 0, 0, 1, 1, 1});
  const std::vector<Shape*> askers = prepareIntraOcclusion(tree, occluder);
  EXPECT_EQ(askers, (std::vector<Shape*>{a, other}));
  // Leaves, then copies, all registered.
  std::vector<int64_t> registered;
  for (const auto& [id, entry] : occluder.getShapes())
    registered.push_back(id);
  EXPECT_EQ(registered, (std::vector<int64_t>{c2->mId, g->mId, byRoot->mId, byA->mId, byC1->mId, byC2->mId}));
  // The root's copy (an ancestor's), A's copy once per child, C2 itself,
  // C1's copy through G, and G; never A, never C2's copy.
  const auto& exclusions = occluder.getExclusions();
  ASSERT_EQ(exclusions.count(a->mId), 1u);
  EXPECT_EQ(exclusions.at(a->mId), (std::vector<int64_t>{byRoot->mId, byA->mId, byA->mId, c2->mId, byC1->mId, g->mId}));
  // The childless asker beside A sees all but the root's copy.
  ASSERT_EQ(exclusions.count(other->mId), 1u);
  EXPECT_EQ(exclusions.at(other->mId), (std::vector<int64_t>{byRoot->mId}));
}

// Test that an asker with nothing to exclude stores no list.
TEST(OcclusionCollection, EmptyExclusionsAreNotStored) {
  ShapeTree tree(vrdtest::makeDerivationContext());
  const GeometryAssetProxyRef box = proxyOf(vrdtest::boxMesh(V(0, 0, 0), V(1, 1, 1)));
  Shape* a = vrdtest::addChild(tree, tree.getRoot());
  addLeaf(tree, tree.getRoot(), box);
  tree.addOcclusionAsker(a->mId);
  IntraOccluder occluder({0, 0, 0, 1, 1, 1});
  EXPECT_EQ(prepareIntraOcclusion(tree, occluder), (std::vector<Shape*>{a}));
  EXPECT_EQ(occluder.getShapes().size(), 1u);
  EXPECT_TRUE(occluder.getExclusions().empty());
}

} // namespace
