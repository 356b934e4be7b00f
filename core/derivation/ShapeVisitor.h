//===- core/derivation/ShapeVisitor.h - Receivers of shape-tree walks -----===//
#ifndef VRD_CORE_DERIVATION_SHAPEVISITOR_H
#define VRD_CORE_DERIVATION_SHAPEVISITOR_H

#include <vector>

class Shape;

/// Receives the shapes of one walk over a finished ShapeTree, in the walk's
/// order. Walks never change the tree; a visitor must not either.
class ShapeVisitor {
public:
  virtual ~ShapeVisitor();
  /// Called once for every shape the walk reaches.
  virtual void visit(const Shape* shape) = 0;

protected:
  ShapeVisitor() = default;
  ShapeVisitor(const ShapeVisitor&) = default;
  ShapeVisitor& operator=(const ShapeVisitor&) = default;
};

/// Appends every visited shape (again when visited again) to a vector the
/// caller owns. The target may be null only while the visitor is idle; the
/// visitor never frees it.
class CollectShapesVisitor : public ShapeVisitor {
public:
  explicit CollectShapesVisitor(std::vector<const Shape*>* target = nullptr) : mTarget(target) {}
  ~CollectShapesVisitor() override;
  void visit(const Shape* shape) override { mTarget->push_back(shape); }

  std::vector<const Shape*>* mTarget;
};

// The four collectors behave alike; their names say which walk feeds them.
class CollectBFShapesVisitor final : public CollectShapesVisitor {
public:
  using CollectShapesVisitor::CollectShapesVisitor;
};
class CollectDFShapesVisitor final : public CollectShapesVisitor {
public:
  using CollectShapesVisitor::CollectShapesVisitor;
};
class CollectLeafShapesVisitor final : public CollectShapesVisitor {
public:
  using CollectShapesVisitor::CollectShapesVisitor;
};
class CollectSelectedShapesVisitor final : public CollectShapesVisitor {
public:
  using CollectShapesVisitor::CollectShapesVisitor;
};

#endif // VRD_CORE_DERIVATION_SHAPEVISITOR_H
