//===- core/splits/SplitNode.cpp - Nodes of split patterns ----------------===//
#include "core/splits/SplitNode.h"

#include <stdexcept>
#include <unordered_set>

namespace GC {

namespace {

const std::vector<SplitNodePtr> kNoChildren;

/// Whether \p target is \p from or lies below it. The walk keeps a visited
/// set: a node under two parents is met more than once.
bool reaches(const SplitNode* from, const SplitNode* target) {
  std::unordered_set<const SplitNode*> visited;
  std::vector<const SplitNode*> pending{from};
  while (!pending.empty()) {
    const SplitNode* node = pending.back();
    pending.pop_back();
    if (node == target)
      return true;
    if (!visited.insert(node).second)
      continue;
    for (const SplitNodePtr& child : childrenOf(*node))
      pending.push_back(child.get());
  }
  return false;
}

/// Appends \p child below \p parent. A child from which the parent can be
/// reached would make a cycle of shared pointers: the pattern would never be
/// freed and every walk over it would recurse without end.
void link(SplitNode& parent, std::vector<SplitNodePtr>& children, const SplitNodePtr& child) {
  if (reaches(child.get(), &parent))
    throw std::runtime_error("SplitNode: adding this child would make a cycle");
  child->mParent = &parent;
  children.push_back(child);
}

} // namespace

SplitNode::~SplitNode() = default;

CSplitNode::~CSplitNode() = default;

void CSplitNode::addChild(const SplitNodePtr& child) {
  link(*this, mChildren, child);
}

SSplitNode::~SSplitNode() = default;

void SSplitNode::addChild(const SplitNodePtr& child) {
  link(*this, mChildren, child);
}

SNLeaf::~SNLeaf() = default;

const std::vector<SplitNodePtr>& childrenOf(const SplitNode& node) {
  if (const auto* component = dynamic_cast<const CSplitNode*>(&node))
    return component->mChildren;
  if (const auto* sized = dynamic_cast<const SSplitNode*>(&node))
    return sized->mChildren;
  return kNoChildren;
}

} // namespace GC
