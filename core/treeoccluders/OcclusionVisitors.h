//===- core/treeoccluders/OcclusionVisitors.h - Shapes an occluder takes --===//
#ifndef VRD_CORE_TREEOCCLUDERS_OCCLUSIONVISITORS_H
#define VRD_CORE_TREEOCCLUDERS_OCCLUSIONVISITORS_H

#include "core/derivation/ShapeVisitor.h"

#include <utility>
#include <vector>

class Shape;
class ShapeTree;

/// Collects the shapes of one walk; the builder takes the list over after
/// each walk.
class OcclusionShapesVisitor : public ShapeVisitor {
public:
  void visit(const Shape* shape) override { mShapes.push_back(shape); }
  /// The shapes visited since the last call, in visit order.
  std::vector<const Shape*> takeShapes() { return std::exchange(mShapes, {}); }

  /// Visits the tree's leaves in leaf order.
  void visitLeaves(const ShapeTree& tree);
  /// Visits the tree's labelled copies in the order the tree took them over.
  void visitLabelledCopies(const ShapeTree& tree);

private:
  std::vector<const Shape*> mShapes;
};

/// The shapes registered in an occlusion set: leaves, then labelled copies.
class PrepareInterOcclusionVisitor final : public OcclusionShapesVisitor {};

/// The shapes of the intra-shape occluder: the asking shapes first, then
/// leaves and labelled copies.
class PrepareIntraOcclusionVisitor final : public OcclusionShapesVisitor {};

#endif // VRD_CORE_TREEOCCLUDERS_OCCLUSIONVISITORS_H
