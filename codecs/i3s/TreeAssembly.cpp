//===- codecs/i3s/TreeAssembly.cpp - Filling the nodes of a layer's tree --===//
#include "codecs/i3s/IMergeableNodeContent.h"
#include "codecs/i3s/NotImplemented.h"
#include "codecs/i3s/TreeNode.h"

namespace i3s {

void TreeNode::setContent(const NodeMesh&) {
  throwNotImplemented("TreeNode::setContent");
}

void TreeNode::finalize() {
  throwNotImplemented("TreeNode::finalize");
}

} // namespace i3s
