//===- codecs/i3s/I3SRTree.cpp - The weighted R-tree of a layer's contents ===//
#include "codecs/i3s/I3SRTree.h"

#include "codecs/i3s/IMergeableNodeContent.h"

#include "vrdx/BoundingBox.h"

#include <algorithm>

namespace i3s {

namespace {

// Reads components 0 to 2 of each corner, so both vectors must hold at least x, y and z.
util::AABBox boxOf(const vrdx::BoundingBox& box) {
  const std::vector<double>& lo = box.getMin();
  const std::vector<double>& hi = box.getMax();
  return util::AABBox(lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]);
}

} // namespace

// The box is read before content moves into mContent, and the weight is taken from mContent
// because the parameter is empty by then. An estimate of 5000000 is stored as 1398101.
RTreeEntry::RTreeEntry(std::shared_ptr<IMergeableNodeContent> content)
    : util::SimpleEntry<util::AABBox>(boxOf(content->getBoundingBox())), mContent(std::move(content)),
      mWeight(std::min<uint64_t>(mContent->getSizeEstimate(), RTREE_ENTRY_WEIGHT_CAP)) {}

void RTreeNode::removeChild(const util::IEntry& element) {
  const auto found = std::find_if(mChildren.begin(), mChildren.end(),
                                  [&](const std::unique_ptr<util::IEntry>& child) { return child->isSame(element); });
  if (found == mChildren.end())
    return;
  // Erasing the unique_ptr destroys the child, so a caller that passed the child itself must not
  // use it afterwards.
  mChildren.erase(found);
  markDirty();
}

std::vector<util::IEntry*> RTreeNode::childList() const {
  std::vector<util::IEntry*> list;
  list.reserve(mChildren.size());
  for (const std::unique_ptr<util::IEntry>& child : mChildren)
    list.push_back(child.get());
  return list;
}

std::vector<std::unique_ptr<util::IEntry>> RTreeNode::takeChildren() {
  std::vector<std::unique_ptr<util::IEntry>> taken = std::move(mChildren);
  mChildren.clear();
  markDirty();
  return taken;
}

// The walk goes on past the starting node even if that one is dirty, since its parent may still be
// clean.
void RTreeNode::markDirty() {
  for (RTreeNode* node = this; node != nullptr; node = node->parentNode()) {
    // An ancestor already dirty has dirty ancestors too.
    if (node->mDirty && node != this)
      break;
    node->mDirty = true;
  }
}

util::AABBox RTreeNode::recomputeBox() const {
  util::AABBox box;
  for (const std::unique_ptr<util::IEntry>& child : mChildren) {
    const util::INode* inner = const_cast<util::IEntry&>(*child).asNode();
    box.extend(inner != nullptr ? static_cast<const RTreeNode*>(inner)->recomputeBox() : child->getBox());
  }
  return box;
}

// Asking each child for its box refreshes dirty inner nodes below first, so a clean node has clean
// descendants. The height follows the first child alone, which relies on all children having the
// same height.
void RTreeNode::refresh() const {
  if (!mDirty)
    return;
  mCachedBox = util::AABBox();
  mCachedWeightSum = 0;
  mCachedHeight = mChildren.empty() ? 1 : mChildren.front()->height() + 1;
  for (const std::unique_ptr<util::IEntry>& child : mChildren) {
    mCachedBox.extend(child->getBox());
    mCachedWeightSum += child->weight();
  }
  mDirty = false;
}

} // namespace i3s
