//===- codecs/i3s/TreeNode.cpp - One node of a layer's spatial tree -------===//
#include "codecs/i3s/TreeNode.h"

#include "codecs/i3s/NotImplemented.h"

namespace i3s {

TreeNode::TreeNode(Store& store) : store(&store) {}

TreeNode::~TreeNode() = default;

void TreeNode::serialize(JsonWriter&, Writer&, StatisticsRecords&) {
  throwNotImplemented("TreeNode::serialize");
}

std::wstring TreeNode::getPath() const {
  return L"nodes/" + std::to_wstring(id) + L"/";
}

void TreeNode::addChild(std::unique_ptr<TreeNode> child) {
  TreeNode& attached = *child;
  attached.parent = this;
  children.push_back(std::move(child));
  attached.relevel(level + 1);
  extendAncestors(attached.box);
}

void TreeNode::extendAncestors(const vrdx::BoundingBox& added) {
  for (TreeNode* node = this; node != nullptr; node = node->parent)
    node->box.add(added);
}

void TreeNode::relevel(uint64_t newLevel) {
  // Iterative: a degenerate tree may be deeper than the stack allows.
  std::vector<std::pair<TreeNode*, uint64_t>> pending{{this, newLevel}};
  while (!pending.empty()) {
    const auto [node, nodeLevel] = pending.back();
    pending.pop_back();
    node->level = nodeLevel;
    for (const std::unique_ptr<TreeNode>& child : node->children)
      pending.emplace_back(child.get(), nodeLevel + 1);
  }
}

} // namespace i3s
