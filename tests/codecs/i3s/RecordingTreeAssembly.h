//===- tests/codecs/i3s/RecordingTreeAssembly.h - The tree operations the stores call
//
// The store tests link these definitions of TreeNode::setContent and
// TreeNode::finalize in place of the encoder's own: each call is recorded,
// and setContent grows the node's box by the piece mesh's box.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_TESTS_CODECS_I3S_RECORDINGTREEASSEMBLY_H
#define VRD_TESTS_CODECS_I3S_RECORDINGTREEASSEMBLY_H

#include <cstdint>
#include <string>
#include <vector>

namespace i3s {
class TreeNode;
}

namespace vrdtest {

struct AssemblyCall {
  std::string operation; ///< "setContent" or "finalize"
  const i3s::TreeNode* node;
  /// setContent: the piece's tag (its material definition's resource id).
  uint64_t tag;
};

/// Every call in order; tests clear it.
std::vector<AssemblyCall>& assemblyLog();

} // namespace vrdtest

#endif // VRD_TESTS_CODECS_I3S_RECORDINGTREEASSEMBLY_H
