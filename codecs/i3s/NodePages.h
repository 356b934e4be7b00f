//===- codecs/i3s/NodePages.h - The node pages of a scene layer -----------===//
//
// Nodes are listed in pages of 64; a node's id is its place in the pages
// (64 x page + position), so the layout decides every id before any node
// document is written.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_I3S_NODEPAGES_H
#define VRD_CODECS_I3S_NODEPAGES_H

#include "codecs/i3s/JsonWriter.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace i3s {

class Layer;
class TreeNode;

constexpr uint64_t NODES_PER_PAGE = 64;

struct NodePage {
  /// In page order, at most NODES_PER_PAGE.
  std::vector<TreeNode*> nodes;
  /// Always the page's position in the layout.
  uint64_t index = 0;
};

/// The pages of one tree: a node's children share a page, except the root's
/// and those of nodes with more children than a page holds.
class NodePageLayout {
public:
  explicit NodePageLayout(TreeNode& root) : mRoot(&root) {}

  /// Lays the tree out breadth first, packing whole sibling groups.
  void layoutNodePages();
  /// Gives every node its id from its page and position.
  void numberNodes();

  const std::vector<NodePage>& getPages() const { return mPages; }

private:
  void append(TreeNode& node);
  void openPage();

  TreeNode* mRoot;
  std::vector<NodePage> mPages;
};

/// Stores "nodepages/<index>.json" of one page: {"nodes":[…]}.
void writeNodePage(const NodePage& page, Layer& layer, Writer& writer);

} // namespace i3s

#endif // VRD_CODECS_I3S_NODEPAGES_H
