//===- core/tracking/GTNode.h - Nodes of the geometry-tracking tree -------===//
//
// While an inline sub-derivation tracks geometry, every shape points at its
// current node of this tree. Only the plain node and the leaf exist yet, with
// their tracker and children; restoring geometry from the tree is still to
// come.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_TRACKING_GTNODE_H
#define VRD_CORE_TRACKING_GTNODE_H

#include "core/tracking/MeshTracker.h"

#include <memory>
#include <vector>

/// A plain tracking step: the node's shape has its parent's meshes, perhaps
/// changed in place. Held by shared pointers (shapes and the parent's child
/// list); never removed from a child list.
class GTNode {
public:
  GTNode() = default;
  /// A node holding \p tracker (one more count), without children.
  explicit GTNode(MeshTrackerPtr tracker) : mMeshTracker(std::move(tracker)) {}
  GTNode(const GTNode&) = delete;
  GTNode& operator=(const GTNode&) = delete;
  /// Releases the children and one count of the tracker.
  virtual ~GTNode();

  /// Whether the node's geometry is tracked vertex by vertex.
  bool hasComponentTracker() const { return mMeshTracker && mMeshTracker->hasComponentTrackers(); }

  /// Null when the node's geometry is not tracked.
  MeshTrackerPtr mMeshTracker;
  /// In the order the children were added.
  std::vector<std::shared_ptr<GTNode>> mChildren;
};

/// The end of a tracking branch: the shape became a leaf (or stands for a
/// deletion, mIsNIL). Has no children.
class GTNLeaf : public GTNode {
public:
  explicit GTNLeaf(MeshTrackerPtr tracker, bool isNIL = false) : GTNode(std::move(tracker)), mIsNIL(isNIL) {}
  ~GTNLeaf() override;

  bool mIsNIL = false;
};

#endif // VRD_CORE_TRACKING_GTNODE_H
