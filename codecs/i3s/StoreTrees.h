//===- codecs/i3s/StoreTrees.h - The spatial stores of a layer's contents -===//
#ifndef VRD_CODECS_I3S_STORETREES_H
#define VRD_CODECS_I3S_STORETREES_H

#include "codecs/i3s/I3SRTree.h"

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

/// Gives \p node the pieces of \p content: one piece fills the node itself,
/// several fill one new child each, in piece order.
void fillFromContent(TreeNode& node, IMergeableNodeContent& content, Store& store);

} // namespace i3s

#endif // VRD_CODECS_I3S_STORETREES_H
