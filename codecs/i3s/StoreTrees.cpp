//===- codecs/i3s/StoreTrees.cpp - The spatial stores of a layer's contents ===//
#include "codecs/i3s/StoreTrees.h"

#include "codecs/i3s/IMergeableNodeContent.h"
#include "codecs/i3s/TreeNode.h"

namespace i3s {

void fillFromContent(TreeNode& node, IMergeableNodeContent& content, Store& store) {
  std::vector<NodeMesh> pieces;
  content.getMeshes(pieces);
  if (pieces.size() == 1) {
    node.setContent(pieces.front());
    return;
  }
  for (const NodeMesh& piece : pieces) {
    auto child = std::make_unique<TreeNode>(store);
    child->setContent(piece);
    node.addChild(std::move(child));
  }
}

StoreTreeList::StoreTreeList(Store& store) : mStore(store), mRoot(std::make_unique<TreeNode>(store)) {}

StoreTreeList::~StoreTreeList() = default;

void StoreTreeList::add(const std::shared_ptr<IMergeableNodeContent>& content) {
  std::vector<NodeMesh> pieces;
  content->getMeshes(pieces);
  for (const NodeMesh& piece : pieces) {
    auto child = std::make_unique<TreeNode>(mStore);
    child->setContent(piece);
    mRoot->addChild(std::move(child));
  }
}

StoreTreeRTree::StoreTreeRTree(Store& store) : mStore(store) {}

StoreTreeRTree::~StoreTreeRTree() = default;

void StoreTreeRTree::add(const std::shared_ptr<IMergeableNodeContent>& content) {
  mContents.push_back(content);
  mTree.insert(std::make_unique<RTreeEntry>(content), 0);
}

std::unique_ptr<TreeNode> StoreTreeRTree::convert(const RTreeNode& node) {
  auto tree = std::make_unique<TreeNode>(mStore);
  std::shared_ptr<IMergeableNodeContent> accumulator;
  for (const std::unique_ptr<util::IEntry>& child : node.children()) {
    if (const util::INode* inner = child->asNode()) {
      tree->addChild(convert(static_cast<const RTreeNode&>(*inner)));
      continue;
    }
    const std::shared_ptr<IMergeableNodeContent>& content = static_cast<const RTreeEntry&>(*child).mContent;
    // The first content collects the others in place: contents are shared, never copied.
    if (accumulator == nullptr)
      accumulator = content;
    else
      accumulator->unite(*content);
  }
  if (accumulator != nullptr)
    fillFromContent(*tree, *accumulator, mStore);
  return tree;
}

TreeNode* StoreTreeRTree::build() {
  if (mBuilt)
    return mRoot.get();
  mRoot = convert(mTree.getRootNode());
  for (const std::unique_ptr<TreeNode>& child : mRoot->children)
    child->finalize();
  mRoot->finalize();
  if (mRoot->children.empty()) {
    auto wrapper = std::make_unique<TreeNode>(mStore);
    wrapper->addChild(std::move(mRoot));
    mRoot = std::move(wrapper);
  }
  mBuilt = true;
  return mRoot.get();
}

} // namespace i3s
