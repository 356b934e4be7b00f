//===- codecs/i3s/StoreTrees.h - The spatial stores of a layer's contents -===//
#ifndef VRD_CODECS_I3S_STORETREES_H
#define VRD_CODECS_I3S_STORETREES_H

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
  virtual TreeNode& build() = 0;
};

/// The store tree of every layer: a weighted R-tree over the contents'
/// boxes in the x-z plane.
class StoreTreeRTree : public StoreTree {
public:
  explicit StoreTreeRTree(Store& store);
  ~StoreTreeRTree() override;

  void add(const std::shared_ptr<IMergeableNodeContent>& content) override;
  TreeNode& build() override;

  /// The contents added so far, in order.
  const std::vector<std::shared_ptr<IMergeableNodeContent>>& getContents() const { return mContents; }

private:
  Store& mStore;
  std::vector<std::shared_ptr<IMergeableNodeContent>> mContents;
};

} // namespace i3s

#endif // VRD_CODECS_I3S_STORETREES_H
