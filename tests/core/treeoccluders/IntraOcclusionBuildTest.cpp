//===- tests/core/treeoccluders/IntraOcclusionBuildTest.cpp - Build from tree ===//
#include "core/treeoccluders/IntraOcclusionBuild.h"

#include "core/derivation/ShapeTreeFixtures.h"
#include "support/MeshFixtures.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using V = util::Vector3<double>;

// Test that the occluder is centred on the root's geometry in world space:
// pivot, scope placement and size count, the root's children do not.
TEST(IntraOcclusionBuild, OccluderCentredOnTheRootsWorldBox) {
  auto context = vrdtest::makeDerivationContext();
  Shape& initial = *context->mRootShape;
  initial.setGeometryProxy(
      GeometryAssetProxyRef(new GeometryAssetProxy("b", new util::Mesh(vrdtest::boxMesh(V(0, 0, 0), V(1, 1, 1))))));
  // The geometry fills the scope.
  initial.mScopeSize = V(4, 1, 2);
  initial.mPivotPosition = V(10, 0, 0);
  initial.mScopePosition = V(0, 5, 0);
  ShapeTree tree(context);
  Shape* child = vrdtest::addChild(tree, tree.getRoot());
  child->mScopePosition = V(100, 100, 100);

  const std::unique_ptr<IntraOccluder> occluder = createIntraOccluder(tree);
  EXPECT_DOUBLE_EQ(occluder->getCenter().x, 12.0);
  EXPECT_DOUBLE_EQ(occluder->getCenter().y, 5.5);
  EXPECT_DOUBLE_EQ(occluder->getCenter().z, 1.0);
  EXPECT_DOUBLE_EQ(occluder->getHalfSize(), 2.2);
}

// Test that the build answers the askers by ascending id, whatever order
// they were recorded in, and registers nothing yet; a tree without askers
// answers none.
TEST(IntraOcclusionBuild, AskersByAscendingId) {
  ShapeTree tree(vrdtest::makeDerivationContext());
  Shape* root = tree.getRoot();
  Shape* a = vrdtest::addChild(tree, root);
  Shape* b = vrdtest::addChild(tree, root);
  Shape* c = vrdtest::addChild(tree, a);
  IntraOccluder occluder({0, 0, 0, 1, 1, 1});
  EXPECT_TRUE(prepareIntraOcclusion(tree, occluder).empty());

  tree.addOcclusionAsker(c->mId);
  tree.addOcclusionAsker(b->mId);
  tree.addOcclusionAsker(root->mId);
  EXPECT_EQ(prepareIntraOcclusion(tree, occluder), (std::vector<Shape*>{root, b, c}));
  EXPECT_TRUE(occluder.getShapes().empty());
  EXPECT_TRUE(occluder.getExclusions().empty());
}

} // namespace
