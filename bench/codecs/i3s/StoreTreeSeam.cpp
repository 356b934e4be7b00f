//===- bench/codecs/i3s/StoreTreeSeam.cpp - Tree operations left out of the store benchmark
#include "codecs/i3s/IMergeableNodeContent.h"
#include "codecs/i3s/TreeNode.h"

namespace i3s {

// The store's own work is measured: filling and finalising nodes are not.
void TreeNode::setContent(const NodeMesh&) {}
void TreeNode::finalize() {}

} // namespace i3s
