//===- codecs/i3s/StoreTrees.cpp - The spatial stores of a layer's contents ===//
#include "codecs/i3s/StoreTrees.h"

#include "codecs/i3s/IMergeableNodeContent.h"
#include "codecs/i3s/TreeNode.h"

#include <algorithm>
#include <map>

namespace i3s {

// Turns the collected contents of a layer into tree nodes, either as a flat list, through an
// R-tree or through an octree. The two spatial trees only collect in add; build then unites the
// contents that share an index node, hands the union to this function and finalizes the result
// from the root. Uniting changes the shared contents in place, so build does its work once and
// later calls return the same root. The list creates its nodes directly in add and skips finalize.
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
  // The list and the tree entry share one object, so what convert unites into a content is also
  // visible through getContents.
  mContents.push_back(content);
  mTree.insert(std::make_unique<RTreeEntry>(content), 0);
}

// Recurses into inner nodes, while all entries directly below this node become one united content.
// The cast to RTreeEntry relies on add inserting no other kind of entry.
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
  // Runs after the loop because a union of several pieces appends further children behind the
  // converted ones.
  if (accumulator != nullptr)
    fillFromContent(*tree, *accumulator, mStore);
  return tree;
}

TreeNode* StoreTreeRTree::build() {
  if (mBuilt)
    return mRoot.get();
  mRoot = convert(mTree.getRootNode());
  // Children first, then the root itself: the post-order of finalize.
  mRoot->finalize();
  // A root without children, such as one holding a single piece, is placed below a new root. That
  // wrapper comes after finalize, so it gets no merged content from it.
  if (mRoot->children.empty()) {
    auto wrapper = std::make_unique<TreeNode>(mStore);
    wrapper->addChild(std::move(mRoot));
    mRoot = std::move(wrapper);
  }
  mBuilt = true;
  return mRoot.get();
}

namespace {

util::BoundingBox octreeBox(const vrdx::BoundingBox& box) {
  const std::vector<double>& lo = box.getMin();
  const std::vector<double>& hi = box.getMax();
  return {lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]};
}

/// The first content holds the union of all; null without contents.
std::shared_ptr<IMergeableNodeContent> uniteAll(const std::vector<StoreTreeOctree::Octree::Entry>& entries) {
  std::shared_ptr<IMergeableNodeContent> accumulator;
  for (const StoreTreeOctree::Octree::Entry& entry : entries) {
    if (accumulator == nullptr)
      accumulator = entry.mValue;
    else
      accumulator->unite(*entry.mValue);
  }
  return accumulator;
}

} // namespace

StoreTreeOctree::StoreTreeOctree(Store& store) : mStore(store) {}

StoreTreeOctree::~StoreTreeOctree() = default;

void StoreTreeOctree::add(const std::shared_ptr<IMergeableNodeContent>& content) {
  mContents.push_back(content);
  mBox.add(content->getBoundingBox());
}

uint32_t StoreTreeOctree::depthFor(uint64_t count) {
  // The largest d with 4^d <= count, in integers: a logarithm quotient can
  // fall just below a whole number at the powers of 4.
  uint32_t depth = 0;
  // The shifted value is 4^(depth + 1). A count of 63 passes 4 and 16 but not 64, giving depth 2;
  // 64 gives 3. Counts below 4 leave 0, which the return raises to 1.
  while (depth < OCTREE_STORE_MAXIMUM_DEPTH && count >= (uint64_t(4) << (2 * depth)))
    ++depth;
  return std::max<uint32_t>(depth, 1);
}

TreeNode* StoreTreeOctree::build() {
  if (mBuilt)
    return mRoot.get();
  // Set before the empty check, so a build without contents also counts as the one build and later
  // calls keep returning null.
  mBuilt = true;
  if (mContents.empty())
    return nullptr;
  const std::vector<double>& lo = mBox.getMin();
  const std::vector<double> center = mBox.getCenter();
  // Half the larger of the x and z extents: 100 by 40 gives 50. The y extent plays no part, and
  // ensureContains is called for each box before it is added.
  const double halfSize = std::max(center[0] - lo[0], center[2] - lo[2]);
  mOctree =
      std::make_unique<Octree>(depthFor(mContents.size()), util::Vector3<double>(center[0], 0.0, center[2]), halfSize);
  for (const std::shared_ptr<IMergeableNodeContent>& content : mContents) {
    const util::BoundingBox box = octreeBox(content->getBoundingBox());
    mOctree->ensureContains(box);
    mOctree->add(box, content);
  }

  std::vector<uint64_t> indices;
  mOctree->collectNonEmptyNodes(indices);
  std::map<uint64_t, TreeNode*> nodes;
  // Parents must precede their children in indices, since at() throws for a parent not yet
  // recorded. The children of slot i are 8i + 1 to 8i + 8, so index 10 belongs below (10 - 1) / 8
  // = 1.
  for (const uint64_t index : indices) {
    auto tree = std::make_unique<TreeNode>(mStore);
    TreeNode* made = tree.get();
    if (const std::shared_ptr<IMergeableNodeContent> united = uniteAll(mOctree->getNode(index).mEntries))
      fillFromContent(*tree, *united, mStore);
    if (index == 0)
      mRoot = std::move(tree);
    else
      nodes.at((index - 1) / 8)->addChild(std::move(tree));
    // The raw pointer stays valid: moving the unique_ptr into its parent transfers ownership but
    // leaves the node where it is.
    nodes[index] = made;
  }
  mRoot->finalize();
  return mRoot.get();
}

} // namespace i3s
