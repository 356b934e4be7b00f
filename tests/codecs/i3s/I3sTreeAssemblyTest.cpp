//===- tests/codecs/i3s/I3sTreeAssemblyTest.cpp - The final pass over node trees
//
// Synthetic trees whose nodes hold real node contents (node meshes,
// attribute storages, material definitions) of sizes the tests choose:
// content, merging, the geometry budget, collapsing, inserted levels, the
// metrics, oriented boxes and feature-id sets; and the R-tree store built
// over contents with the real tree operations.
//
//===----------------------------------------------------------------------===//
#include "codecs/i3s/FeatureData.h"
#include "codecs/i3s/I3SRTree.h"
#include "codecs/i3s/Layer.h"
#include "codecs/i3s/OrientedBoxFitting.h"
#include "codecs/i3s/SharedResource.h"
#include "codecs/i3s/StoreTrees.h"
#include "codecs/i3s/TreeNode.h"

#include "IdentityFrame.h"
#include "TreeFixtures.h"

#include "../common/InitializedRuntimeTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace {

using i3stest::FeatureRow;
using i3stest::piece;
using i3stest::PieceContent;

std::set<uint64_t> idsOf(const i3s::I3sMesh& mesh) {
  const std::vector<uint64_t> ids = mesh.getFeatureIds();
  return {ids.begin(), ids.end()};
}

std::vector<uint64_t> storageIds(const i3s::AttributeManager::AttributeStorage& storage) {
  std::vector<uint64_t> ids;
  for (size_t i = 0; i < storage.size(); ++i)
    ids.push_back(storage.getFeatureId(i));
  return ids;
}

// Materials need the runtime.
class I3sTreeAssembly : public vrdtest::InitializedRuntimeTest {
protected:
  explicit I3sTreeAssembly(int32_t maxDepth = 2) : mLayer("a", 0, maxDepth, mFrame) {}
  i3s::Store& store() { return mLayer.getStore(); }
  std::unique_ptr<i3s::TreeNode> node() { return std::make_unique<i3s::TreeNode>(store()); }
  /// A node holding \p rows.
  std::unique_ptr<i3s::TreeNode> leaf(const std::vector<FeatureRow>& rows) {
    auto n = node();
    n->setContent(piece(store(), rows));
    return n;
  }
  /// Attaches \p child under \p parent and answers it.
  static i3s::TreeNode& attach(i3s::TreeNode& parent, std::unique_ptr<i3s::TreeNode> child) {
    i3s::TreeNode& attached = *child;
    parent.addChild(std::move(child));
    return attached;
  }

  vrdtest::IdentityFrame mFrame;
  i3s::Layer mLayer;
};

// Test setContent: the piece's mesh and definition become the node's, the mesh box is filled once
// from the vertices and grows the node's and the ancestors' boxes, the storage is shared, the
// feature data is new and unreduced, and a shared resource is made only when missing.
TEST_F(I3sTreeAssembly, SetContent) {
  i3s::TreeNode root(store());
  i3s::TreeNode& child = attach(root, node());
  const i3s::NodeMesh first = piece(store(), {{1, 3, 10}});
  child.setContent(first);
  EXPECT_EQ(&child, first.mesh->mOwner);
  EXPECT_EQ(&child, first.material->node);
  EXPECT_TRUE(first.mesh->mBoxComputed);
  EXPECT_EQ((std::vector<double>{10, 0, 0}), first.mesh->mBoundingBox.getMin());
  EXPECT_EQ((std::vector<double>{13, 2, 0}), first.mesh->mBoundingBox.getMax());
  EXPECT_EQ((std::vector<double>{13, 2, 0}), child.box.getMax());
  EXPECT_EQ((std::vector<double>{13, 2, 0}), root.box.getMax());
  EXPECT_EQ(first.attributes, child.attributes);
  ASSERT_NE(nullptr, child.featureData);
  EXPECT_EQ(first.mesh, child.featureData->mMesh);
  EXPECT_EQ(&child, child.featureData->mNode);
  EXPECT_FALSE(child.featureData->reduced);
  EXPECT_EQ(0.0, child.featureData->droppedDiameter);
  ASSERT_NE(nullptr, child.sharedResource);
  EXPECT_EQ(&child, child.sharedResource->node);
  EXPECT_EQ(first.material, child.sharedResource->materialDefinition);

  // A second piece: the shared resource stays, its definition is replaced; a mesh whose box is
  // already computed keeps it (here far from its vertices).
  const std::shared_ptr<i3s::SharedResource> resource = child.sharedResource;
  const std::shared_ptr<i3s::FeatureData> features = child.featureData;
  const i3s::NodeMesh second = piece(store(), {{2, 1, 0}});
  second.mesh->mBoxComputed = true;
  second.mesh->mBoundingBox.add(100, 50, -7);
  child.setContent(second);
  EXPECT_EQ(resource, child.sharedResource);
  EXPECT_EQ(second.material, child.sharedResource->materialDefinition);
  EXPECT_NE(features, child.featureData);
  EXPECT_EQ((std::vector<double>{100, 50, 0}), root.box.getMax());
  EXPECT_EQ(-7.0, root.box.getMin()[2]);
}

// Test mergeChildren: nothing for a node with feature data or without children; otherwise the
// definition is cloned from the largest-volume child (the first of equal volumes) with the counter
// after increment, materials and meshes appended, alphaBlend ORed; the first child's mesh copied
// (owner the node, no shape indices), later ones merged; storages cloned, then merged.
TEST_F(I3sTreeAssembly, MergeChildren) {
  i3s::TreeNode lonely(store());
  lonely.mergeChildren();
  EXPECT_EQ(nullptr, lonely.featureData);

  i3s::TreeNode parent(store());
  std::vector<i3s::TreeNode*> kids;
  for (uint64_t i = 0; i < 3; ++i) {
    auto kid = node();
    i3s::NodeMesh content = piece(store(), {{i + 1, 2, 0}}, {40 + i});
    content.material->definitionId = static_cast<int64_t>(20 + i);
    content.material->alphaBlend = i == 2;
    kid->setContent(content);
    // Rows 2 x 2 x 0: boxes of volume 4, 27 and 27; the second is the first of the largest.
    const double side = i == 0 ? 1.0 : 3.0;
    kid->box.add(0, 0, 0);
    kid->box.add(side, side, side);
    kids.push_back(&attach(parent, std::move(kid)));
  }
  store().resourceCounter = 5;
  parent.mergeChildren();
  ASSERT_NE(nullptr, parent.sharedResource);
  const i3s::MaterialDefinition& merged = *parent.sharedResource->materialDefinition;
  EXPECT_EQ(21, merged.definitionId);
  EXPECT_EQ(6u, merged.resourceId);
  EXPECT_EQ(6u, store().resourceCounter);
  EXPECT_EQ(&parent, merged.node);
  EXPECT_EQ(3u, merged.materials.size());
  EXPECT_EQ(3u, merged.meshes.size());
  EXPECT_TRUE(merged.alphaBlend);
  EXPECT_EQ(1, merged.opacityMapKind);
  EXPECT_EQ(nullptr, merged.texture);
  ASSERT_NE(nullptr, parent.featureData);
  const i3s::I3sMesh& mesh = *parent.featureData->mMesh;
  EXPECT_NE(kids[0]->featureData->mMesh.get(), &mesh);
  EXPECT_EQ(&parent, mesh.mOwner);
  EXPECT_TRUE(mesh.getShapeIndices().empty());
  EXPECT_EQ((std::set<uint64_t>{1, 2, 3}), idsOf(mesh));
  EXPECT_EQ((std::set<uint64_t>{1}), idsOf(*kids[0]->featureData->mMesh));
  EXPECT_FALSE(parent.featureData->reduced);
  ASSERT_NE(nullptr, parent.attributes);
  EXPECT_NE(kids[0]->attributes, parent.attributes);
  EXPECT_EQ((std::vector<uint64_t>{1, 2, 3}), storageIds(*parent.attributes));
  EXPECT_EQ(1u, kids[0]->attributes->size());

  // With feature data already: nothing changes, the counter included.
  const auto before = parent.sharedResource;
  parent.mergeChildren();
  EXPECT_EQ(before, parent.sharedResource);
  EXPECT_EQ(6u, store().resourceCounter);
}

// Test limitContent over a table of meshes: within the budget nothing changes and the node may
// collapse; above it the groups sorted by diameter lose the tail from the first that overflows
// (features losing their last group lose their attribute entries), droppedDiameter is the first
// dropped one's; a largest group alone above the budget stays and the rest go; equal diameters
// keep their order; exactly at the budget in groups but over it in the layout nothing is dropped
// and the node is still marked reduced.
TEST_F(I3sTreeAssembly, LimitContent) {
  struct Case {
    const char* name;
    std::vector<FeatureRow> rows;
    std::set<uint64_t> kept;
    double droppedDiameter;
    bool reduced;
  };
  // 128 x (124 x 132 + 16) bytes of groups is the budget; the buffer adds 8 and so exceeds it.
  std::vector<FeatureRow> atBudget;
  std::set<uint64_t> allAtBudget;
  for (uint64_t id = 1; id <= 128; ++id) {
    atBudget.push_back({id, 124, 0, double(id)});
    allAtBudget.insert(id);
  }
  const auto diameter = [](double width) { return std::sqrt(width * width + 4.0); };
  const std::vector<Case> cases = {
      {"within the budget", {{1, 100, 0}, {2, 100, 0}, {3, 100, 0}}, {1, 2, 3}, 0.0, false},
      // List order D, C, A, B; diameter order A, B, C, D: A + B fit, C overflows.
      {"tail dropped", {{1, 10, 0}, {2, 3000, 0}, {3, 9000, 0}, {4, 5000, 0}}, {3, 4}, diameter(3000), true},
      {"largest alone too big", {{1, 16000, 0}, {2, 100, 0}, {3, 50, 0}}, {1}, diameter(100), true},
      {"equal diameters keep order", {{1, 9000, 0}, {2, 9000, 0}}, {1}, diameter(9000), true},
      {"nothing to drop", atBudget, allAtBudget, 0.0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    i3s::TreeNode parent(store());
    attach(parent, node());
    const i3s::NodeMesh content = piece(store(), c.rows);
    parent.setContent(content);
    parent.limitContent();
    const std::set<uint64_t>& kept = c.kept;
    EXPECT_EQ(kept, idsOf(*content.mesh));
    EXPECT_EQ(kept.size(), parent.attributes->size());
    for (const uint64_t id : storageIds(*parent.attributes))
      EXPECT_EQ(1u, kept.count(id)) << id;
    EXPECT_DOUBLE_EQ(c.droppedDiameter, parent.featureData->droppedDiameter);
    EXPECT_EQ(c.reduced, parent.featureData->reduced);
    // Level 1 is below maxDepth 2: no collapse either way.
    EXPECT_EQ(1u, parent.children.size());
  }
}

// Test the collapse in the final pass: with maxDepth 2 and small content the level-2 nodes become
// leaves with their subtrees' content and the root keeps them; a reduced node below stops it.
TEST_F(I3sTreeAssembly, CollapseFromMaxDepth) {
  for (const bool reducedLeaf : {false, true}) {
    SCOPED_TRACE(reducedLeaf);
    i3s::TreeNode root(store());
    std::vector<i3s::TreeNode*> inner;
    uint64_t id = 1;
    for (int i = 0; i < 2; ++i) {
      i3s::TreeNode& middle = attach(root, node());
      inner.push_back(&middle);
      for (int j = 0; j < 2; ++j, ++id)
        attach(middle, leaf({{id, 2, 10.0 * double(id)}}));
    }
    if (reducedLeaf)
      inner[0]->children[0]->featureData->reduced = true;
    root.finalize();
    ASSERT_EQ(2u, root.children.size());
    EXPECT_EQ(reducedLeaf ? 2u : 0u, inner[0]->children.size());
    EXPECT_EQ(0u, inner[1]->children.size());
    EXPECT_EQ((std::set<uint64_t>{1, 2}), idsOf(*inner[0]->featureData->mMesh));
    EXPECT_EQ((std::set<uint64_t>{3, 4}), idsOf(*inner[1]->featureData->mMesh));
    EXPECT_EQ((std::set<uint64_t>{1, 2, 3, 4}), idsOf(*root.featureData->mMesh));
    EXPECT_EQ(reducedLeaf ? 5u : 3u, root.countNodes());
  }
}

class I3sTreeAssemblyDepth1 : public I3sTreeAssembly {
protected:
  I3sTreeAssemblyDepth1() : I3sTreeAssembly(1) {}
};

// Test maxDepth 1: the root collapses into a leaf; built by the R-tree store over real contents, a
// new empty root is placed above it, at level 1 with the old root at level 2.
TEST_F(I3sTreeAssemblyDepth1, RootCollapses) {
  i3s::TreeNode root(store());
  attach(root, leaf({{1, 2, 0}}));
  attach(root, leaf({{2, 2, 10}}));
  root.finalize();
  EXPECT_TRUE(root.children.empty());
  EXPECT_EQ((std::set<uint64_t>{1, 2}), idsOf(*root.featureData->mMesh));
}

// Test the R-tree store over the real tree operations: one leaf of contents collapses at maxDepth 1
// and is wrapped by an empty root; at maxDepth 2 a split tree keeps the root's children, which
// hold their leaves' content and whose subtrees collapsed.
TEST_F(I3sTreeAssemblyDepth1, RTreeStoreOverRealNodes) {
  i3s::StoreTreeRTree single(store());
  single.add(std::make_shared<PieceContent>(store(), std::vector<std::vector<FeatureRow>>{{{1, 2, 0}}}, 0));
  single.add(std::make_shared<PieceContent>(store(), std::vector<std::vector<FeatureRow>>{{{2, 2, 5}}}, 5));
  i3s::TreeNode* root = single.build();
  ASSERT_EQ(1u, root->children.size());
  EXPECT_EQ(nullptr, root->featureData);
  EXPECT_EQ(1u, root->level);
  const i3s::TreeNode& only = *root->children[0];
  EXPECT_EQ(2u, only.level);
  EXPECT_TRUE(only.children.empty());
  EXPECT_EQ((std::set<uint64_t>{1, 2}), idsOf(*only.featureData->mMesh));
}

TEST_F(I3sTreeAssembly, RTreeStoreOverRealNodes) {
  // Entries of 1,398,101 weigh: three per leaf, so nine contents split the tree.
  i3s::StoreTreeRTree tree(store());
  for (uint64_t i = 0; i < 9; ++i)
    tree.add(std::make_shared<PieceContent>(store(), std::vector<std::vector<FeatureRow>>{{{i + 1, 2, 10.0 * i}}},
                                            10.0 * double(i)));
  i3s::TreeNode* root = tree.build();
  ASSERT_GE(root->children.size(), 2u);
  std::set<uint64_t> all;
  for (const auto& child : root->children) {
    EXPECT_EQ(2u, child->level);
    EXPECT_TRUE(child->children.empty()); // level 2 = maxDepth: collapsed
    const std::set<uint64_t> ids = idsOf(*child->featureData->mMesh);
    all.insert(ids.begin(), ids.end());
  }
  EXPECT_EQ((std::set<uint64_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}), all);
  EXPECT_EQ(all, idsOf(*root->featureData->mMesh));
  EXPECT_EQ(all, root->collectFeatureIds());
}

// Test insertLevels: a child whose metric is 4, 8, 2.5 or 2^40 times its parent's gets 1, 2, 0
// or 31 (the cap of 32 levels) intermediate nodes, each one level below the parent, with the
// geometric step as its minimum metric, a copy of the child's content and no limiting.
TEST_F(I3sTreeAssembly, InsertLevels) {
  struct Case {
    double ratio;
    uint32_t inserted;
  };
  for (const Case& c : {Case{4, 1}, Case{8, 2}, Case{2.5, 0}, Case{std::ldexp(1.0, 40), 31}}) {
    SCOPED_TRACE(c.ratio);
    i3s::TreeNode parent(store());
    parent.minimumFeatureMetric = 1.0;
    i3s::TreeNode& child = attach(parent, leaf({{1, 2, 0}, {2, 1, 4}}));
    child.minimumFeatureMetric = 1.0 / c.ratio;
    parent.insertLevels();
    const uint32_t k = c.inserted + 1;
    const double g = std::pow(c.ratio, 1.0 / k);
    // From the child up: the j-th inserted node has minimum metric g^j / ratio.
    std::vector<i3s::TreeNode*> chain;
    for (i3s::TreeNode* n = parent.children[0].get(); n != &child; n = n->children[0].get()) {
      chain.push_back(n);
      ASSERT_EQ(1u, n->children.size());
    }
    ASSERT_EQ(c.inserted, chain.size());
    EXPECT_EQ(2u + c.inserted, child.level);
    for (size_t j = 0; j < chain.size(); ++j) {
      i3s::TreeNode& inserted = *chain[chain.size() - 1 - j];
      EXPECT_NEAR(std::pow(g, double(j + 1)) / c.ratio, inserted.minimumFeatureMetric,
                  1e-9 * inserted.minimumFeatureMetric);
      EXPECT_EQ(2u + chain.size() - 1 - j, inserted.level);
      ASSERT_NE(nullptr, inserted.featureData);
      EXPECT_NE(child.featureData->mMesh, inserted.featureData->mMesh);
      EXPECT_EQ((std::set<uint64_t>{1, 2}), idsOf(*inserted.featureData->mMesh));
      EXPECT_FALSE(inserted.featureData->reduced);
      EXPECT_EQ(&parent, chain[0]->parent);
    }
  }
}

// Test the skipped cases: a child with infinite metric, a parent of metric 0 (infinite feature or
// texture metric) and a parent whose texture metric is NaN get no intermediate node.
TEST_F(I3sTreeAssembly, InsertLevelsSkips) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    double parentFeature, parentTexture, childFeature;
  };
  for (const Case& c : {Case{"infinite child", 1.0, -1.0, 0.0}, Case{"parent metric 0 by F", inf, -1.0, 0.001},
                        Case{"parent metric 0 by T", 1.0, inf, 0.001},
                        Case{"parent NaN texture", 0.0, std::nan(""), 0.001}}) {
    SCOPED_TRACE(c.name);
    i3s::TreeNode parent(store());
    parent.minimumFeatureMetric = c.parentFeature;
    parent.textureMetric = c.parentTexture;
    i3s::TreeNode& child = attach(parent, leaf({{1, 2, 0}}));
    child.minimumFeatureMetric = c.childFeature;
    parent.insertLevels();
    ASSERT_EQ(1u, parent.children.size());
    EXPECT_EQ(&child, parent.children[0].get());
  }
}

// Test the metrics: F from the dropped diameter, T 0 without shared resource and for an untextured
// content (cached), M = min(1/F, 1/T), the threshold min(5e7, D x M), 5e7 with both metrics 0.
TEST_F(I3sTreeAssembly, Metrics) {
  i3s::TreeNode bare(store());
  EXPECT_EQ(0.0, bare.getTextureMetric());
  EXPECT_EQ(0.0, bare.textureMetric);
  EXPECT_EQ(i3s::MAXIMUM_SCREEN_THRESHOLD, bare.getMaxScreenThreshold());

  auto n = leaf({{1, 6, 0}});
  EXPECT_EQ(0.0, n->getTextureMetric());
  n->textureMetric = 0.25; // cached values are returned as they are
  EXPECT_EQ(0.25, n->getTextureMetric());
  n->box = vrdx::BoundingBox();
  n->box.add(0, 0, 0);
  n->box.add(6, 8, 0); // diameter 10
  EXPECT_EQ(4.0, n->getLodMetric());
  EXPECT_EQ(40.0, n->getMaxScreenThreshold());
  n->featureData->droppedDiameter = 90.0; // F = 2
  EXPECT_EQ(0.5, n->getLodMetric());
  EXPECT_EQ(5.0, n->getMaxScreenThreshold());
  n->textureMetric = 0.0;
  n->featureData->droppedDiameter = 1e-9;
  EXPECT_EQ(i3s::MAXIMUM_SCREEN_THRESHOLD, n->getMaxScreenThreshold());
  EXPECT_EQ(0.0, i3s::TreeNode::boxVolume(vrdx::BoundingBox()));
}

// Test the oriented box: the children's eight corners and the node's own vertices fitted, then
// cached; countNodes; collectFeatureIds from the leaves' storages only.
TEST_F(I3sTreeAssembly, OrientedBoxAndFeatureIds) {
  i3s::TreeNode root(store());
  i3s::TreeNode& a = attach(root, leaf({{1, 3, 0}, {2, 2, 5}}));
  i3s::TreeNode& b = attach(root, node());
  attach(b, leaf({{3, 2, 20, 4}}));
  attach(b, leaf({{4, 1, 30, -3}}));
  b.attributes = std::make_shared<i3s::AttributeStorageImpl>(std::vector<i3s::AttributeStorageImpl::Entry>{{99, nullptr}});
  root.setContent(piece(store(), {{5, 2, -10, 1}}));

  std::vector<double> points;
  for (i3s::TreeNode* child : {&a, &b}) {
    const util::OBB<double>& box = child->getOrientedBox();
    for (int corner = 0; corner < 8; ++corner) {
      util::Vector3<double> p = box.mCenter;
      for (int axis = 0; axis < 3; ++axis)
        p += box.mAxes[axis] * (((corner >> axis) & 1) != 0 ? -box.mHalfExtents[axis] : box.mHalfExtents[axis]);
      points.insert(points.end(), {p.x, p.y, p.z});
    }
  }
  root.featureData->mMesh->collectVertexCoords(points);
  const util::OBB<double> expected = i3s::fitOrientedBoundingBox(points.data(), int32_t(points.size() / 3));
  const util::OBB<double>& fitted = root.getOrientedBox();
  EXPECT_TRUE(root.obbValid);
  for (int axis = 0; axis < 3; ++axis)
    EXPECT_EQ(expected.mHalfExtents[axis], fitted.mHalfExtents[axis]);
  EXPECT_EQ(expected.mCenter.x, fitted.mCenter.x);
  EXPECT_EQ(expected.mCenter.z, fitted.mCenter.z);
  root.children.clear(); // cached: no refit
  EXPECT_EQ(&fitted, &root.getOrientedBox());
  EXPECT_EQ(expected.mHalfExtents[0], root.getOrientedBox().mHalfExtents[0]);
}

TEST_F(I3sTreeAssembly, CountsAndFeatureIds) {
  i3s::TreeNode root(store());
  attach(root, leaf({{1, 3, 0}, {2, 2, 5}}));
  i3s::TreeNode& b = attach(root, node());
  attach(b, leaf({{3, 2, 20}}));
  attach(b, leaf({{4, 1, 30}, {1, 1, 40}}));
  b.attributes = std::make_shared<i3s::AttributeStorageImpl>(std::vector<i3s::AttributeStorageImpl::Entry>{{99, nullptr}});
  EXPECT_EQ(5u, root.countNodes());
  EXPECT_EQ((std::set<uint64_t>{3, 4, 1}), b.collectFeatureIds());
  EXPECT_EQ((std::set<uint64_t>{1, 2, 3, 4}), root.collectFeatureIds());

  // The cached count against the plain set on seeded random trees.
  std::mt19937 random(149);
  for (int round = 0; round < 20; ++round) {
    i3s::TreeNode top(store());
    std::vector<i3s::TreeNode*> nodes{&top};
    for (int i = 0; i < 30; ++i) {
      i3s::TreeNode& parent = *nodes[random() % nodes.size()];
      const uint64_t id = random() % 25 + 1;
      nodes.push_back(&attach(parent, random() % 3 == 0 ? node() : leaf({{id, 1, double(id)}})));
    }
    for (i3s::TreeNode* n : nodes)
      EXPECT_EQ(n->collectFeatureIds().size(), n->getFeatureCount());
  }
}

} // namespace
