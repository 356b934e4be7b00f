//===- core/nested/Collapse.h - One shape from a nested shape tree --------===//
//
// A nested derivation leaves a whole tree; the operation that started it
// wants one shape back. append and unify merge the geometry below every
// branching shape from the deepest up; select, modify and recompose let the
// geometry-tracking nodes rebuild their geometry from the leaves up. The
// collapse owns only the temporaries it makes (id 0): it deletes those a
// later merge consumes and all that are left at its end, except the result
// it hands over. Shapes of the tree are never deleted or changed.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_NESTED_COLLAPSE_H
#define VRD_CORE_NESTED_COLLAPSE_H

#include "core/tracking/GTNode.h"
#include "core/tracking/MeshTracker.h"

#include <map>
#include <memory>
#include <vector>

namespace util {
class Mesh;
}
class Processor;
class Shape;

namespace nested {

/// The collapse strategies as the rule language numbers them.
enum Strategy : int { APPEND = 0, UNIFY = 1, SELECT = 2, MODIFY = 3, RECOMPOSE = 4 };

/// True for select, modify and recompose, which collapse through the
/// tracking nodes.
inline bool isTrackedStrategy(int strategy) { return strategy >= SELECT && strategy <= RECOMPOSE; }

struct CollapseResult {
  Shape* shape = nullptr;
  /// Always null from collapseAppendUnify.
  MeshTrackerPtr tracker;
  /// The shape is a temporary that now belongs to the caller.
  bool owned = false;
};

/// Collapses \p shapes (the tree breadth first, root first) by appending
/// (strategy 0) or uniting (any other); warnings go to \p processor's rule.
CollapseResult collapseAppendUnify(const std::vector<Shape*>& shapes, int strategy, Processor& processor);

/// A new mesh named "merged" holding the meshes of kind \p kind of every
/// shape (null entries skipped) in the frame of the tree; with \p differ
/// each shape's material is carried into its own meshes first.
std::unique_ptr<util::Mesh> appendShapeGeometries(const std::vector<Shape*>& shapes, bool differ, int kind,
                                                  Processor& processor);

/// The union of the face meshes of \p shapes in the frame of the tree; null
/// when no shape has a mesh with faces.
std::unique_ptr<util::Mesh> unifyShapeGeometries(const std::vector<Shape*>& shapes, bool differ, Processor& processor);

/// A temporary copy of \p shape whose geometry is its own united; null (with
/// a warning) when it has no faces.
std::unique_ptr<Shape> unifyShape(Shape& shape, Processor& processor);

/// The entry of one tracking node: the shape that owns it (or the one it
/// hangs below) and its tracker.
using TrackingEntries = std::map<const GTNode*, GTNode::Result>;

/// The tracking nodes below the root's, breadth first (root's first), and
/// every node's entry. The first listed shape wins a node that several share.
std::vector<GTNode*> listTrackingNodes(const std::vector<Shape*>& shapes, TrackingEntries& entries);

/// Collapses \p shapes through their tracking nodes for \p strategy.
CollapseResult collapseTracked(const std::vector<Shape*>& shapes, int strategy, Processor& processor);

} // namespace nested

#endif // VRD_CORE_NESTED_COLLAPSE_H
