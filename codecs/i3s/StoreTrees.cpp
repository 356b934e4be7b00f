//===- codecs/i3s/StoreTrees.cpp - The spatial stores of a layer's contents ===//
#include "codecs/i3s/StoreTrees.h"

#include "codecs/i3s/IMergeableNodeContent.h"
#include "codecs/i3s/NotImplemented.h"

namespace i3s {

StoreTreeRTree::StoreTreeRTree(Store& store) : mStore(store) {}

StoreTreeRTree::~StoreTreeRTree() = default;

void StoreTreeRTree::add(const std::shared_ptr<IMergeableNodeContent>& content) {
  mContents.push_back(content);
}

TreeNode& StoreTreeRTree::build() {
  (void)mStore;
  throwNotImplemented("StoreTreeRTree::build");
}

} // namespace i3s
