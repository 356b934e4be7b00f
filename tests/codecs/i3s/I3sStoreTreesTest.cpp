//===- tests/codecs/i3s/I3sStoreTreesTest.cpp - The stores of a layer's contents
//
// The weighted R-tree and the stores over a fake content with a box, a
// size estimate, a log of unite calls and a number of pieces; the tree
// nodes' setContent and finalize are the recording ones of the link seam.
//
//===----------------------------------------------------------------------===//
#include "codecs/i3s/I3SRTree.h"
#include "codecs/i3s/IMergeableNodeContent.h"
#include "codecs/i3s/Layer.h"
#include "codecs/i3s/MaterialDefinition.h"
#include "codecs/i3s/Store.h"
#include "codecs/i3s/StoreTrees.h"
#include "codecs/i3s/TreeNode.h"

#include "IdentityFrame.h"
#include "RecordingTreeAssembly.h"

#include "vrdx/BoundingBox.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <random>
#include <set>

namespace {

using util::AABBox;
using util::IEntry;

struct UniteCall {
  const void* receiver;
  const void* other;
};

std::vector<UniteCall>& uniteLog() {
  static std::vector<UniteCall> log;
  return log;
}

class FakeContent : public i3s::IMergeableNodeContent {
public:
  FakeContent(uint64_t tag, const AABBox& box, uint64_t size, size_t pieces) : mTag(tag), mSize(size), mPieces(pieces) {
    mBox.add(box.mMin[0], box.mMin[1], box.mMin[2]);
    mBox.add(box.mMax[0], box.mMax[1], box.mMax[2]);
  }
  void unite(const IMergeableNodeContent& other) override { uniteLog().push_back({this, &other}); }
  void getMeshes(std::vector<i3s::NodeMesh>& meshes) override {
    for (size_t i = 0; i < mPieces; ++i) {
      i3s::NodeMesh piece;
      piece.material = std::make_shared<i3s::MaterialDefinition>(std::vector<i3s::FeatureGroup>(), false);
      piece.material->resourceId = mTag * 100 + i;
      meshes.push_back(piece);
    }
  }
  const i3s::ReportTypes& getReportTypes() const override { return mTypes; }
  uint64_t getSizeEstimate() const override { return mSize; }
  const vrdx::BoundingBox& getBoundingBox() const override { return mBox; }

  uint64_t mTag;
  uint64_t mSize;
  size_t mPieces;
  vrdx::BoundingBox mBox;
  i3s::ReportTypes mTypes;
};

std::shared_ptr<FakeContent> content(uint64_t tag, double x0, double x1, uint64_t size, size_t pieces = 1,
                                     double y0 = 0, double y1 = 1, double z0 = 0, double z1 = 1) {
  return std::make_shared<FakeContent>(tag, AABBox(x0, y0, z0, x1, y1, z1), size, pieces);
}

std::unique_ptr<IEntry> entry(uint64_t weight, double x0, double x1) {
  return std::make_unique<i3s::RTreeEntry>(AABBox(x0, 0, 0, x1, 1, 1), nullptr, weight);
}

/// The tree with its root reachable.
class TestTree : public i3s::I3SRTree {
public:
  using i3s::I3SRTree::mRoot;
};

const i3s::RTreeEntry& entryAt(const i3s::RTreeNode& node, size_t i) {
  return static_cast<const i3s::RTreeEntry&>(*node.children().at(i));
}

i3s::RTreeNode& nodeAt(const i3s::RTreeNode& node, size_t i) {
  return static_cast<i3s::RTreeNode&>(*node.children().at(i)->asNode());
}

class I3sStoreTrees : public ::testing::Test {
protected:
  I3sStoreTrees() : mLayer("a", 0, 2, mFrame) {
    vrdtest::assemblyLog().clear();
    uniteLog().clear();
  }
  i3s::Store& store() { return mLayer.getStore(); }
  vrdtest::IdentityFrame mFrame;
  i3s::Layer mLayer;
};

// Test the weights: entries capped at 1,398,101 so three of 5,000,000 fit one leaf (4,194,303) and
// a fourth splits it under a new root; leaves of sum 4,194,304 weigh 1,048,576, four fit a parent
// and a fifth splits it; an entry that splits a full leaf under a full parent splits the parent
// too and the tree grows a level.
TEST_F(I3sStoreTrees, Weights) {
  i3s::StoreTreeRTree tree(store());
  for (uint64_t i = 0; i < 3; ++i)
    tree.add(content(i, double(i), double(i) + 1, 5000000));
  const i3s::RTreeNode& root = tree.getRTree().getRootNode();
  EXPECT_EQ(1u, root.height());
  EXPECT_EQ(3u, root.children().size());
  EXPECT_EQ(4194303u, root.weightSum());
  EXPECT_EQ(i3s::RTREE_ENTRY_WEIGHT_CAP, entryAt(root, 0).weight());
  tree.add(content(3, 3, 4, 5000000));
  const i3s::RTreeNode& grown = tree.getRTree().getRootNode();
  EXPECT_EQ(2u, grown.height());
  EXPECT_EQ(2u, grown.children().size());

  const auto fullLeaf = [](double x) {
    auto leaf = std::make_unique<i3s::RTreeNode>();
    for (int i = 0; i < 4; ++i)
      leaf->addChild(entry(1048576, x, x + 1));
    return leaf;
  };
  TestTree parent;
  for (int i = 0; i < 4; ++i)
    parent.mRoot->addChild(fullLeaf(10.0 * i));
  EXPECT_EQ(1048576u, nodeAt(*parent.mRoot, 0).weight());
  EXPECT_EQ(4194304u, parent.mRoot->weightSum());
  EXPECT_EQ(2u, parent.mRoot->height());
  parent.insert(fullLeaf(50), 1);
  EXPECT_EQ(3u, parent.mRoot->height());
  EXPECT_EQ(2u, parent.mRoot->children().size());

  TestTree recursive;
  for (int i = 0; i < 4; ++i)
    recursive.mRoot->addChild(fullLeaf(10.0 * i));
  recursive.insert(entry(1000, 0.5, 0.6), 0);
  EXPECT_EQ(3u, recursive.mRoot->height());
  for (size_t i = 0; i < recursive.mRoot->children().size(); ++i)
    EXPECT_LE(nodeAt(*recursive.mRoot, i).weightSum(), i3s::RTREE_MAXIMUM_WEIGHT);
}

// Test the choices: chooseNode descends into the earlier child on equal enlargement; boxes that
// differ only in y waste nothing, so the seeds are (0, 1); pick-next keeps the first of equal
// differences.
TEST_F(I3sStoreTrees, TiesGoToTheFirst) {
  TestTree tree;
  auto left = std::make_unique<i3s::RTreeNode>();
  left->addChild(entry(1, 0, 2));
  auto right = std::make_unique<i3s::RTreeNode>();
  right->addChild(entry(1, 0, 2));
  const i3s::RTreeNode* first = left.get();
  tree.mRoot->addChild(std::move(left));
  tree.mRoot->addChild(std::move(right));
  EXPECT_EQ(first, tree.chooseNode(*entry(1, 0.5, 1), 1));
  EXPECT_EQ(first, tree.chooseNode(*entry(1, 5, 6), 1)); // equal growth outside both

  std::vector<std::unique_ptr<IEntry>> heights;
  for (double y : {0.0, 5.0, 10.0})
    heights.push_back(std::make_unique<i3s::RTreeEntry>(AABBox(0, y, 0, 1, y + 1, 1), nullptr, 1));
  EXPECT_EQ((std::pair<size_t, size_t>{0, 1}), TestTree::pickSeeds(heights));
  EXPECT_EQ(0.0, heights[0]->getBox().enlargement(heights[2]->getBox()));

  i3s::RTreeNode n, n2;
  n.addChild(entry(1, 0, 1));
  n2.addChild(entry(1, 10, 11));
  std::vector<std::unique_ptr<IEntry>> rest;
  rest.push_back(entry(1, 5, 5.5)); // grows n by 4.5, n2 by 5: difference 0.5
  rest.push_back(entry(1, 5.5, 6)); // grows n by 5, n2 by 4.5: difference 0.5
  EXPECT_EQ((std::pair<size_t, bool>{0, true}), TestTree::pickNext(rest, n, n2));
}

// Test the distribution stop: once the node or its sibling plus what is left falls below the
// minimum weight, the picked element stays and the rest goes to the node with the smaller sum (the
// sibling on equal sums), also against its preference.
TEST_F(I3sStoreTrees, DistributionStop) {
  TestTree tree;
  tree.mRoot->addChild(entry(1398101, 0, 1));
  tree.mRoot->addChild(entry(10, 100, 101));
  tree.mRoot->addChild(entry(1398101, 1, 2));
  tree.insert(entry(1398101, 2, 3), 0); // 4,194,313 > 4,194,304: split
  ASSERT_EQ(2u, tree.mRoot->children().size());
  const i3s::RTreeNode& kept = nodeAt(*tree.mRoot, 0);
  const i3s::RTreeNode& sibling = nodeAt(*tree.mRoot, 1);
  // x 2..3 prefers the first node, but the sibling (10) could no longer reach the minimum.
  ASSERT_EQ(2u, kept.children().size());
  EXPECT_EQ(0.0, entryAt(kept, 0).getBox().mMin[0]);
  EXPECT_EQ(1.0, entryAt(kept, 1).getBox().mMin[0]);
  ASSERT_EQ(2u, sibling.children().size());
  EXPECT_EQ(100.0, entryAt(sibling, 0).getBox().mMin[0]);
  EXPECT_EQ(2.0, entryAt(sibling, 1).getBox().mMin[0]);

  TestTree equal;
  equal.mRoot->addChild(entry(5, 0, 1));
  equal.mRoot->addChild(entry(5, 100, 101));
  equal.split(*equal.mRoot, entry(7, 1, 2));
  ASSERT_EQ(2u, equal.mRoot->children().size());
  EXPECT_EQ(1u, nodeAt(*equal.mRoot, 0).children().size());
  EXPECT_EQ(2u, nodeAt(*equal.mRoot, 1).children().size()); // equal sums: the sibling
}

// Test the conversion and build: the first content is the accumulator and the others are united
// into it in order; 0, 1 and 3 pieces give an empty node, the node itself and three children; the
// root is finalised once (its own pass visits the children first); a root without children is
// wrapped; build answers the same root twice and a later content does not reach it; an empty
// store gives a root over one empty node.
TEST_F(I3sStoreTrees, ConversionAndBuild) {
  for (const size_t pieces : {0, 1, 3}) {
    SCOPED_TRACE(pieces);
    vrdtest::assemblyLog().clear();
    uniteLog().clear();
    i3s::StoreTreeRTree tree(store());
    const auto a = content(1, 0, 1, 10, pieces), b = content(2, 1, 2, 10), c = content(3, 2, 3, 10);
    for (const auto& x : {a, b, c})
      tree.add(x);
    i3s::TreeNode* root = tree.build();
    ASSERT_EQ(2u, uniteLog().size());
    EXPECT_EQ(a.get(), uniteLog()[0].receiver);
    EXPECT_EQ(b.get(), uniteLog()[0].other);
    EXPECT_EQ(a.get(), uniteLog()[1].receiver);
    EXPECT_EQ(c.get(), uniteLog()[1].other);
    const auto& log = vrdtest::assemblyLog();
    if (pieces == 3) {
      // The root keeps its three children.
      ASSERT_EQ(3u, root->children.size());
      for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(2u, root->children[i]->level);
        EXPECT_EQ(100 + i, log.at(i).tag);
        EXPECT_EQ(root->children[i].get(), log.at(i).node);
      }
      // One pass from the root: finalize itself visits the children first.
      EXPECT_EQ("finalize", log.at(3).operation);
      EXPECT_EQ(root, log.at(3).node);
      EXPECT_EQ(4u, log.size());
    } else {
      // Wrapped: the converted root is the only child.
      ASSERT_EQ(1u, root->children.size());
      const i3s::TreeNode* converted = root->children[0].get();
      EXPECT_EQ(2u, converted->level);
      EXPECT_TRUE(converted->children.empty());
      size_t at = 0;
      if (pieces == 1) {
        EXPECT_EQ("setContent", log.at(0).operation);
        EXPECT_EQ(converted, log.at(0).node);
        EXPECT_EQ(100u, log.at(0).tag);
        at = 1;
      }
      ASSERT_EQ(at + 1, log.size());
      EXPECT_EQ("finalize", log.at(at).operation);
      EXPECT_EQ(converted, log.at(at).node);
    }
    EXPECT_EQ(root, tree.build());
    tree.add(content(4, 0, 1, 10));
    EXPECT_EQ(root, tree.build());
    EXPECT_EQ(2u, uniteLog().size());
  }

  i3s::StoreTreeRTree empty(store());
  i3s::TreeNode* root = empty.build();
  ASSERT_NE(nullptr, root);
  EXPECT_EQ(1u, root->level);
  ASSERT_EQ(1u, root->children.size());
  EXPECT_TRUE(root->children[0]->children.empty());
}

// Test the list store: every piece is its own child of the root, also a single one.
TEST_F(I3sStoreTrees, ListStore) {
  i3s::StoreTreeList list(store());
  list.add(content(1, 0, 1, 10, 1));
  list.add(content(2, 0, 1, 10, 2));
  i3s::TreeNode* root = list.build();
  ASSERT_EQ(3u, root->children.size());
  const auto& log = vrdtest::assemblyLog();
  ASSERT_EQ(3u, log.size());
  EXPECT_EQ((std::vector<uint64_t>{100, 200, 201}), (std::vector<uint64_t>{log[0].tag, log[1].tag, log[2].tag}));
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(root->children[i].get(), log[i].node);
    EXPECT_EQ(2u, root->children[i]->level);
  }
  EXPECT_EQ(root, list.build());
}

// Test the octree store: 15 contents give depth 1 and one root with 14 unites, 16 give depth 2; a
// box straddling a centre plane stays where the straddle is found; the first cube is centred at
// y 0; a content outside it regrows the cube and everything is still stored; contents without
// x-z extent and a NaN box finish and are stored; no contents give no root.
TEST_F(I3sStoreTrees, OctreeStore) {
  i3s::StoreTreeOctree fifteen(store());
  std::vector<std::shared_ptr<FakeContent>> contents;
  for (uint64_t i = 0; i < 15; ++i) {
    contents.push_back(content(i, double(i), double(i) + 0.5, 10, 1, 5, 6));
    fifteen.add(contents.back());
  }
  i3s::TreeNode* root = fifteen.build();
  ASSERT_NE(nullptr, root);
  EXPECT_EQ(1u, fifteen.getOctree()->mDepth);
  EXPECT_EQ(0.0, fifteen.getOctree()->mCenter.y);
  EXPECT_EQ(7.25, fifteen.getOctree()->mCenter.x);
  EXPECT_EQ(14u, uniteLog().size());
  EXPECT_EQ(contents[0].get(), uniteLog()[0].receiver);
  EXPECT_EQ(contents[14].get(), uniteLog()[13].other);
  EXPECT_EQ(root, fifteen.build());
  EXPECT_EQ(1u, i3s::StoreTreeOctree::depthFor(15));
  EXPECT_EQ(2u, i3s::StoreTreeOctree::depthFor(16));
  EXPECT_EQ(3u, i3s::StoreTreeOctree::depthFor(64));

  // Depth 2 over x 0 … 16, z 0 … 1 (centre (8, 0, 0.5), half size 8): the box across x = 8 stays
  // in the root, the others go down one level by their octant.
  uniteLog().clear();
  vrdtest::assemblyLog().clear();
  i3s::StoreTreeOctree sixteen(store());
  std::vector<std::shared_ptr<FakeContent>> placed;
  for (uint64_t i = 0; i < 16; ++i) {
    const double x = i < 8 ? double(i) * 0.5 : 8.5 + double(i - 8) * 0.5;
    placed.push_back(content(i, x, x + 0.25, 10, 1, 0.1, 0.2, 0.1, 0.2));
  }
  placed[3] = content(3, 7.5, 8.5, 10, 1, 0.1, 0.2, 0.1, 0.2);  // across x = 8
  placed[15] = content(15, 15.75, 16, 10, 1, 0.1, 0.2, 0.6, 1); // z above 0.5
  for (const auto& c : placed)
    sixteen.add(c);
  root = sixteen.build();
  EXPECT_EQ(2u, sixteen.getOctree()->mDepth);
  const auto& rootEntries = sixteen.getOctree()->findNode(0)->mEntries;
  ASSERT_EQ(1u, rootEntries.size());
  EXPECT_EQ(placed[3], rootEntries[0].mValue);
  // Low x, high y (bit 2), low z: octant 2, node 3; high x: octant 3, node 4; with high z: node 8.
  ASSERT_NE(nullptr, sixteen.getOctree()->findNode(3));
  EXPECT_EQ(7u, sixteen.getOctree()->findNode(3)->mEntries.size());
  EXPECT_EQ(7u, sixteen.getOctree()->findNode(4)->mEntries.size());
  EXPECT_EQ(1u, sixteen.getOctree()->findNode(8)->mEntries.size());
  EXPECT_EQ(3u, root->children.size());
  // One final pass, from the root.
  ASSERT_FALSE(vrdtest::assemblyLog().empty());
  EXPECT_EQ(root, vrdtest::assemblyLog().back().node);

  // Outside the first cube; no x-z extent; NaN.
  uniteLog().clear();
  i3s::StoreTreeOctree odd(store());
  const double nan = std::numeric_limits<double>::quiet_NaN();
  odd.add(content(1, 0, 0, 10, 1, 0, 1, 0, 0));
  odd.add(content(2, 0, 0, 10, 1, 5, 6, 0, 0));
  odd.add(std::make_shared<FakeContent>(3, AABBox(nan, nan, nan, nan, nan, nan), 10, 1));
  // The store's box leaves out the NaN box; a huge box outside the first cube regrows it.
  auto far = content(4, 1e6, 1e6 + 1, 10, 1, 0, 1, 1e6, 1e6 + 1);
  odd.add(far);
  root = odd.build();
  ASSERT_NE(nullptr, root);
  EXPECT_EQ(1u, odd.getOctree()->mDepth);
  EXPECT_EQ(3u, uniteLog().size()); // all four in the one root

  i3s::StoreTreeOctree none(store());
  EXPECT_EQ(nullptr, none.build());
}

// Test the cap of the octree depth: 10^6 contents build an octree of depth 8, whose slot array
// holds (8^8 - 1) / 7 pointers rather than the 1.2·10^9 that depth 10 would ask for.
TEST_F(I3sStoreTrees, OctreeDepthCap) {
  i3s::StoreTreeOctree many(store());
  const auto one = content(1, 0, 1, 10, 0);
  for (int i = 0; i < 1000000; ++i)
    many.add(one);
  ASSERT_NE(nullptr, many.build());
  EXPECT_EQ(8u, many.getOctree()->mDepth);
  EXPECT_EQ(2396745u, many.getOctree()->mNodeCount);
  EXPECT_EQ(8u, i3s::StoreTreeOctree::depthFor(262143));
  EXPECT_EQ(8u, i3s::StoreTreeOctree::depthFor(uint64_t(1) << 44));
}

struct TreeFacts {
  std::set<uint64_t> leafHeights;
  std::map<const void*, int> contentLeaves;
  size_t leavesWithEntries = 0;
};

void check(const i3s::RTreeNode& node, uint64_t depth, TreeFacts& facts) {
  // A split hands what is left to the preferred node without a capacity
  // check, so a leaf may exceed the maximum by up to one capped entry; inner
  // sums also grow with their children's weights, unchecked.
  if (node.height() == 1) {
    EXPECT_LE(node.weightSum(), i3s::RTREE_MAXIMUM_WEIGHT + i3s::RTREE_ENTRY_WEIGHT_CAP);
  }
  const AABBox recomputed = node.recomputeBox();
  EXPECT_TRUE(node.getBox().equals(recomputed));
  size_t entries = 0, nodes = 0;
  for (const auto& child : node.children()) {
    EXPECT_TRUE(node.getBox().contains(child->getBox()));
    if (child->asNode() != nullptr) {
      ++nodes;
      check(static_cast<const i3s::RTreeNode&>(*child->asNode()), depth + 1, facts);
    } else {
      ++entries;
      ++facts.contentLeaves[static_cast<const i3s::RTreeEntry&>(*child).mContent.get()];
    }
  }
  EXPECT_TRUE(entries == 0 || nodes == 0) << "a node mixes entries and nodes";
  if (nodes == 0) {
    facts.leafHeights.insert(depth);
    facts.leavesWithEntries += entries > 0;
  }
}

// Test the invariants after 10^4 seeded adds spread in x-z with sizes 1 … 5·10^6: leaf weight sums
// at most the maximum plus one capped entry, leaves at one depth, no mixed node, boxes cover the children and equal a
// fresh computation, every content in exactly one leaf; build unites all but the first of each leaf.
TEST_F(I3sStoreTrees, SeededInvariants) {
  std::mt19937_64 random(424242);
  std::uniform_real_distribution<double> position(0, 10000), extent(0.1, 50), height(-100, 100);
  std::uniform_int_distribution<uint64_t> size(1, 5000000);
  i3s::StoreTreeRTree tree(store());
  std::vector<std::shared_ptr<FakeContent>> contents;
  for (uint64_t i = 0; i < 10000; ++i) {
    const double x = position(random), z = position(random), y = height(random);
    contents.push_back(
        content(i, x, x + extent(random), size(random), 1, y, y + extent(random), z, z + extent(random)));
    tree.add(contents.back());
  }
  TreeFacts facts;
  check(tree.getRTree().getRootNode(), 0, facts);
  EXPECT_EQ(1u, facts.leafHeights.size());
  EXPECT_EQ(contents.size(), facts.contentLeaves.size());
  for (const auto& [c, count] : facts.contentLeaves)
    EXPECT_EQ(1, count);
  tree.build();
  EXPECT_EQ(contents.size() - facts.leavesWithEntries, uniteLog().size());
}

} // namespace
