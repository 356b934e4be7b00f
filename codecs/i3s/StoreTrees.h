//===- codecs/i3s/StoreTrees.h - The spatial stores of a layer's contents -===//
#ifndef VRD_CODECS_I3S_STORETREES_H
#define VRD_CODECS_I3S_STORETREES_H

#include "codecs/i3s/I3SRTree.h"

#include "util/BBoxOctree.h"
#include "vrdx/BoundingBox.h"

#include <memory>
#include <vector>

namespace i3s {

class IMergeableNodeContent;
class Store;
class TreeNode;

/// Collects the contents of a layer one by one and builds the node tree
/// from them at the end.
class StoreTree {
public:
  virtual ~StoreTree() = default;
  virtual void add(const std::shared_ptr<IMergeableNodeContent>& content) = 0;
  /// The root of the tree, owned by the store; every call answers the same.
  virtual TreeNode* build() = 0;
};

/// Every piece of every content is a child of the root.
class StoreTreeList : public StoreTree {
public:
  explicit StoreTreeList(Store& store);
  ~StoreTreeList() override;

  void add(const std::shared_ptr<IMergeableNodeContent>& content) override;
  TreeNode* build() override { return mRoot.get(); }

private:
  Store& mStore;
  std::unique_ptr<TreeNode> mRoot;
};

/// The store tree of every layer: a weighted R-tree over the contents'
/// boxes in the x-z plane.
class StoreTreeRTree : public StoreTree {
public:
  explicit StoreTreeRTree(Store& store);
  ~StoreTreeRTree() override;

  void add(const std::shared_ptr<IMergeableNodeContent>& content) override;
  /// Converts the R-tree into tree nodes and finalises them, once.
  TreeNode* build() override;

  /// The contents added so far, in order.
  const std::vector<std::shared_ptr<IMergeableNodeContent>>& getContents() const { return mContents; }
  I3SRTree& getRTree() { return mTree; }

private:
  std::unique_ptr<TreeNode> convert(const RTreeNode& node);

  Store& mStore;
  I3SRTree mTree;
  std::vector<std::shared_ptr<IMergeableNodeContent>> mContents;
  std::unique_ptr<TreeNode> mRoot;
  bool mBuilt = false;
};

/// The deepest octree of the octree store: 8^8 slots (about 19 MB of
/// pointers) from 4^8 contents on.
constexpr uint32_t OCTREE_STORE_MAXIMUM_DEPTH = 8;

/// The contents in a box octree of depth log4 of their count (at least 1,
/// at most OCTREE_STORE_MAXIMUM_DEPTH); each node of the octree that holds
/// contents in its subtree becomes a tree node with their union.
class StoreTreeOctree : public StoreTree {
public:
  using Octree = util::BBoxOctree<std::shared_ptr<IMergeableNodeContent>, double>;

  explicit StoreTreeOctree(Store& store);
  ~StoreTreeOctree() override;

  void add(const std::shared_ptr<IMergeableNodeContent>& content) override;
  /// Null without contents.
  TreeNode* build() override;

  /// The octree of the first build; null before.
  const Octree* getOctree() const { return mOctree.get(); }
  /// The octree depth for \p count contents.
  static uint32_t depthFor(uint64_t count);

private:
  Store& mStore;
  std::vector<std::shared_ptr<IMergeableNodeContent>> mContents;
  vrdx::BoundingBox mBox;
  std::unique_ptr<Octree> mOctree;
  std::unique_ptr<TreeNode> mRoot;
  bool mBuilt = false;
};

/// Gives \p node the pieces of \p content: one piece fills the node itself,
/// several fill one new child each, in piece order.
void fillFromContent(TreeNode& node, IMergeableNodeContent& content, Store& store);

} // namespace i3s

#endif // VRD_CODECS_I3S_STORETREES_H
