//===- tests/codecs/i3s/RecordingTreeAssembly.cpp - The tree operations the stores call
#include "RecordingTreeAssembly.h"

#include "codecs/i3s/I3sMesh.h"
#include "codecs/i3s/IMergeableNodeContent.h"
#include "codecs/i3s/MaterialDefinition.h"
#include "codecs/i3s/TreeNode.h"

namespace vrdtest {

std::vector<AssemblyCall>& assemblyLog() {
  // One log serves both operations and outlives each test, so entries stay until cleared.
  static std::vector<AssemblyCall> log;
  return log;
}

} // namespace vrdtest

namespace i3s {

void TreeNode::setContent(const NodeMesh& content) {
  // A piece without a material is logged with tag 0, as finalize calls are.
  vrdtest::assemblyLog().push_back(
      {"setContent", this, content.material != nullptr ? content.material->resourceId : uint64_t(0)});
  // A piece without a mesh is still logged but leaves the boxes alone.
  if (content.mesh != nullptr)
    extendAncestors(content.mesh->mBoundingBox);
}

void TreeNode::finalize() {
  vrdtest::assemblyLog().push_back({"finalize", this, 0});
}

} // namespace i3s
