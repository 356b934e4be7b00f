//===- codecs/i3s/I3SRTree.h - The weighted R-tree of a layer's contents --===//
#ifndef VRD_CODECS_I3S_I3SRTREE_H
#define VRD_CODECS_I3S_I3SRTREE_H

#include "util/AABBox.h"
#include "util/RTree.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace i3s {

class IMergeableNodeContent;

/// The heaviest an entry may be: three of them always fit one node.
constexpr uint64_t RTREE_ENTRY_WEIGHT_CAP = 1398101;
constexpr uint64_t RTREE_MINIMUM_WEIGHT = 1048576;
constexpr uint64_t RTREE_MAXIMUM_WEIGHT = 4194304;

/// One content with its box and its capped size estimate.
class RTreeEntry : public util::SimpleEntry<util::AABBox>, public util::IEntry {
public:
  explicit RTreeEntry(std::shared_ptr<IMergeableNodeContent> content);
  RTreeEntry(const util::AABBox& box, std::shared_ptr<IMergeableNodeContent> content, uint64_t weight)
      : util::SimpleEntry<util::AABBox>(box), mContent(std::move(content)), mWeight(weight) {}

  void setParent(util::INode*) override {}
  uint64_t height() const override { return 0; }
  uint64_t weight() const override { return mWeight; }
  const util::AABBox& getBox() const override { return mBox; }

  std::shared_ptr<IMergeableNodeContent> mContent;
  uint64_t mWeight;
};

class RTreeNode : public util::SimpleNode<util::AABBox>, public util::INode, public util::IEntry {
public:
  void setParent(util::INode* node) override {
    mParent = node;
    onParentSet();
  }
  /// 1 without children, else the first child's height + 1 (cached with
  /// the box: chooseNode asks at every level).
  uint64_t height() const override {
    refresh();
    return mCachedHeight;
  }
  /// A quarter of the weight sum.
  uint64_t weight() const override { return weightSum() >> 2; }
  const util::AABBox& getBox() const override {
    refresh();
    return mCachedBox;
  }
  util::INode* asNode() override { return this; }

  void addChild(std::unique_ptr<util::IEntry> element) override {
    element->setParent(this);
    mChildren.push_back(std::move(element));
    markDirty();
  }
  void removeChild(const util::IEntry& element) override;
  const std::vector<std::unique_ptr<util::IEntry>>& children() const override { return mChildren; }
  std::vector<util::IEntry*> childList() const override;
  uint64_t weightSum() const override {
    refresh();
    return mCachedWeightSum;
  }

  RTreeNode* parentNode() const { return static_cast<RTreeNode*>(mParent); }
  /// Every child, the node left empty.
  std::vector<std::unique_ptr<util::IEntry>> takeChildren();
  /// This node and its ancestors recompute their boxes and sums on next use.
  void markDirty();
  /// The box of the children, computed ignoring the cache (for checks).
  util::AABBox recomputeBox() const;

private:
  void refresh() const;

  mutable uint64_t mCachedHeight = 1;
};

class I3SRTree : public util::RTree<RTreeNode, RTreeEntry, util::AABBox> {
public:
  I3SRTree() { mRoot = createNode(); }
  uint64_t minimumWeight() const override { return RTREE_MINIMUM_WEIGHT; }
  uint64_t maximumWeight() const override { return RTREE_MAXIMUM_WEIGHT; }
};

} // namespace i3s

#endif // VRD_CODECS_I3S_I3SRTREE_H
