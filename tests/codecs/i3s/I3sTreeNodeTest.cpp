//===- tests/codecs/i3s/I3sTreeNodeTest.cpp - Node bookkeeping of the tree
//
// Attaching children, levels, boxes up the ancestors, paths, and the
// feature metric.
//
//===----------------------------------------------------------------------===//
#include "codecs/i3s/FeatureData.h"
#include "codecs/i3s/I3SCoordSys.h"
#include "codecs/i3s/I3sMesh.h"
#include "codecs/i3s/IMergeableNodeContent.h"
#include "codecs/i3s/Layer.h"
#include "codecs/i3s/Store.h"
#include "codecs/i3s/TreeNode.h"

#include "IdentityFrame.h"


#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using FlatFrame = vrdtest::IdentityFrame;

// Test addChild: the child's subtree is levelled below its new parent, its box extends every
// ancestor's, children keep insertion order; relevel renumbers a whole subtree; paths and identity.
TEST(I3sTreeNode, Bookkeeping) {
  FlatFrame frame;
  i3s::Layer layer("a", 0, 2, frame);
  i3s::Store& store = layer.getStore();
  i3s::TreeNode root(store);
  auto middle = std::make_unique<i3s::TreeNode>(store);
  auto leaf = std::make_unique<i3s::TreeNode>(store);
  leaf->box.add(5, 6, 7);
  i3s::TreeNode* leafNode = leaf.get();
  i3s::TreeNode* middleNode = middle.get();
  middle->addChild(std::move(leaf));
  EXPECT_EQ(2u, leafNode->level);
  EXPECT_EQ((std::vector<double>{5, 6, 7}), middleNode->box.getMax());
  root.box.add(-1, 0, 0);
  root.addChild(std::move(middle));
  auto second = std::make_unique<i3s::TreeNode>(store);
  i3s::TreeNode* secondNode = second.get();
  root.addChild(std::move(second));
  EXPECT_EQ(1u, root.level);
  EXPECT_EQ(2u, middleNode->level);
  EXPECT_EQ(3u, leafNode->level);
  EXPECT_EQ(middleNode, leafNode->parent);
  EXPECT_EQ(&root, middleNode->parent);
  ASSERT_EQ(2u, root.children.size());
  EXPECT_EQ(secondNode, root.children[1].get());
  EXPECT_EQ((std::vector<double>{-1, 0, 0}), root.box.getMin());
  EXPECT_EQ((std::vector<double>{5, 6, 7}), root.box.getMax());

  vrdx::BoundingBox far;
  far.add(0, 0, 40);
  leafNode->extendAncestors(far);
  EXPECT_EQ(40.0, leafNode->box.getMax()[2]);
  EXPECT_EQ(40.0, middleNode->box.getMax()[2]);
  EXPECT_EQ(40.0, root.box.getMax()[2]);
  EXPECT_EQ(0.0, secondNode->box.isModified() ? secondNode->box.getMax()[2] : 0.0);

  middleNode->relevel(7);
  EXPECT_EQ(7u, middleNode->level);
  EXPECT_EQ(8u, leafNode->level);
  EXPECT_EQ(1u, root.level);

  leafNode->id = 12;
  EXPECT_EQ(L"nodes/12/", leafNode->getPath());
  EXPECT_EQ(L"3dNodeIndexDocument.json", leafNode->getFileName());
  EXPECT_TRUE(leafNode->isSame(*leafNode));
  EXPECT_FALSE(leafNode->isSame(root));
  EXPECT_EQ(&store, leafNode->store);
  EXPECT_EQ(-1.0, leafNode->textureMetric);
  EXPECT_FALSE(leafNode->obbValid);

  i3s::I3sMesh mesh({}, {}, store);
  EXPECT_THROW(mesh.getGeometryPath(), std::logic_error);
  mesh.mOwner = leafNode;
  EXPECT_EQ(L"nodes/12/geometries/", mesh.getGeometryPath());
}

// Test the feature metric: the largest of the dropped diameter over 45, the children's metrics and the
// node's own minimum, through every level.
TEST(I3sTreeNode, FeatureMetric) {
  FlatFrame frame;
  i3s::Layer layer("a", 0, 2, frame);
  i3s::TreeNode root(layer.getStore());
  EXPECT_EQ(0.0, root.getFeatureMetric());
  root.featureData = std::make_shared<i3s::FeatureData>(root, nullptr);
  root.featureData->droppedDiameter = 90.0;
  EXPECT_EQ(2.0, root.getFeatureMetric());
  auto child = std::make_unique<i3s::TreeNode>(layer.getStore());
  auto grandchild = std::make_unique<i3s::TreeNode>(layer.getStore());
  grandchild->featureData = std::make_shared<i3s::FeatureData>(*grandchild, nullptr);
  grandchild->featureData->droppedDiameter = 450.0;
  i3s::TreeNode* childNode = child.get();
  child->addChild(std::move(grandchild));
  root.addChild(std::move(child));
  EXPECT_EQ(10.0, root.getFeatureMetric());
  childNode->minimumFeatureMetric = 12.5;
  EXPECT_EQ(12.5, root.getFeatureMetric());
  EXPECT_EQ(12.5, childNode->getFeatureMetric());
}

// Test that a content piece without mesh or material definition is refused, not half applied.
TEST(I3sTreeNode, SetContentNeedsMeshAndMaterial) {
  FlatFrame frame;
  i3s::Layer layer("a", 0, 2, frame);
  i3s::TreeNode node(layer.getStore());
  EXPECT_THROW(node.setContent(i3s::NodeMesh()), std::invalid_argument);
  EXPECT_EQ(nullptr, node.featureData);
  EXPECT_EQ(nullptr, node.sharedResource);
}

} // namespace
