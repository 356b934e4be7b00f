//===- core/tracking/GTNode.h - Nodes of the geometry-tracking tree -------===//
//
// While an inline sub-derivation tracks geometry, every shape points at its
// current node of this tree; operations append nodes as they change the
// geometry, and afterwards the inline operation asks every node, from the
// leaves up, to restore its geometry from its children's results.
//
// Nodes are held by shared pointers (by the shapes whose node they are and
// by the parent's child list) and never removed from a child list. They
// carry no lock: a node's child list is appended to only by the operations
// of the shape that owns it, on that shape's thread.
//
// The operations that take a shape are defined with the shape record
// (core/shapes/ShapeTracking.cpp), which this component cannot see.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_TRACKING_GTNODE_H
#define VRD_CORE_TRACKING_GTNODE_H

#include "core/tracking/MeshTracker.h"

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

class Shape;

/// A plain tracking step: the node's shape has its parent's meshes, perhaps
/// changed in place; several children are branches of copies of the shape.
class GTNode {
public:
  /// What restore hands upwards: the restored shape (null for no geometry;
  /// not owned: the inline operation that drives restore owns the shapes it
  /// makes) and the tracker that ties its meshes to the root geometry.
  struct Result {
    Shape* mShape = nullptr;
    MeshTrackerPtr mMeshTracker;
  };

  GTNode() = default;
  /// A node holding \p tracker (one more count), without children.
  explicit GTNode(MeshTrackerPtr tracker) : mMeshTracker(std::move(tracker)) {}
  GTNode(const GTNode&) = delete;
  GTNode& operator=(const GTNode&) = delete;
  /// Releases the children and one count of the tracker.
  virtual ~GTNode();

  /// Rebuilds the node's geometry from \p childResults into \p out, whose
  /// shape is the template shape on entry, for the inline collapse
  /// \p strategy; answers whether out's shape was made by this call and puts
  /// a warning for the rule into \p warning. Defined with the shapes it
  /// makes, in core/tracking_restore.
  virtual bool restore(int strategy, const std::vector<Result>& childResults, Result& out, std::wstring& warning);
  /// Whether the node and its subtree are consistent; each problem is
  /// written to \p out as an indented line, then a closing line naming the
  /// failing class. The descent stops at the first failing child.
  virtual bool check(std::ostream& out) const;

  /// Whether the node's geometry is tracked vertex by vertex: its tracker's
  /// first mesh info carries a component tracker.
  bool hasComponentTracker() const { return mMeshTracker && mMeshTracker->hasComponentTrackers(); }

  /// When \p parent exists: a child node sharing the parent's tracker is
  /// appended to it and becomes \p shape's node (a shape copied into a new
  /// branch); nothing otherwise.
  static void addChildNode(const std::shared_ptr<GTNode>& parent, Shape& shape);
  /// When \p parent exists: a node holding \p tracker is appended to it and
  /// becomes \p shape's node. Without per-vertex tracking (\p tracker null,
  /// without mesh infos or without component trackers) the shape's tracking
  /// layers are stripped; otherwise the world positions of the shape's
  /// vertices are written into the node's own copy of the tracker.
  static void createForShape(const std::shared_ptr<GTNode>& parent, Shape& shape, const MeshTrackerPtr& tracker);

  /// Null when the node's geometry is not tracked.
  MeshTrackerPtr mMeshTracker;
  /// In the order the children were added.
  std::vector<std::shared_ptr<GTNode>> mChildren;

protected:
  /// The check of this node's tracker, when it has one.
  bool checkTracker(std::ostream& out) const;
  /// Checks the non-null children in order until one fails.
  bool checkChildren(std::ostream& out) const;

private:
  /// The parent/child comparison of this node's tracker with \p child's.
  bool checkChildTracker(const GTNode& child, std::ostream& out) const;
};

/// The end of a tracking branch: the shape became a leaf or, with mIsNIL,
/// stands for a shape the NIL operation deleted. Has no children.
class GTNLeaf : public GTNode {
public:
  explicit GTNLeaf(MeshTrackerPtr tracker, bool isNIL = false) : GTNode(std::move(tracker)), mIsNIL(isNIL) {}
  ~GTNLeaf() override;

  bool restore(int strategy, const std::vector<Result>& childResults, Result& out, std::wstring& warning) override;
  bool check(std::ostream& out) const override;

  bool mIsNIL = false;
};

/// The names of the mesh types of util::Mesh::getMeshType: "faces" (1),
/// "edges" (2), "vertices" (3), the empty text for anything else.
const wchar_t* meshTypeName(int meshType);

#endif // VRD_CORE_TRACKING_GTNODE_H
