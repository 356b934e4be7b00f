//===- vrdx/ShapeIterator.h - Walks over the shapes of an initial shape ---===//
#ifndef VRDX_SHAPEITERATOR_H
#define VRDX_SHAPEITERATOR_H

#include "vrd/Export.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace vrdx {

class GenerateContext;
class Shape;
struct AssetError;

/// A single-pass walk over shapes generated for one initial shape. Iterators
/// come from the create functions of the classes below; creating one over a
/// shape tree makes the generate context generate the tree first when it has
/// not done so yet.
class VRD_API ShapeIterator {
public:
  /// The next shape, or an empty pointer once every shape was handed out (and
  /// on every later call).
  virtual std::shared_ptr<Shape> getNext() = 0;

  ShapeIterator(const ShapeIterator&) = default;
  ShapeIterator& operator=(const ShapeIterator&) = default;

protected:
  ShapeIterator() = default;
  virtual ~ShapeIterator();
};

/// Hands out every leaf of the tree, in the order generation made them
/// leaves. The iterator the geometry encoders use.
class VRD_API LeafIterator : public ShapeIterator {
public:
  static std::shared_ptr<LeafIterator> create(GenerateContext& context, size_t initialShapeIndex);
  LeafIterator(const LeafIterator&) = default;
  LeafIterator& operator=(const LeafIterator&) = default;
  ~LeafIterator() override;

protected:
  LeafIterator() = default;
};

/// Hands out every shape of the tree, the root first and then level by level,
/// siblings in their child order.
class VRD_API BreadthFirstIterator : public ShapeIterator {
public:
  static std::shared_ptr<BreadthFirstIterator> create(GenerateContext& context, size_t initialShapeIndex);
  BreadthFirstIterator(const BreadthFirstIterator&) = default;
  BreadthFirstIterator& operator=(const BreadthFirstIterator&) = default;
  ~BreadthFirstIterator() override;

protected:
  BreadthFirstIterator() = default;
};

/// Hands out every shape of the tree, a parent before its children and a
/// whole subtree before the next sibling.
class VRD_API DepthFirstIterator : public ShapeIterator {
public:
  static std::shared_ptr<DepthFirstIterator> create(GenerateContext& context, size_t initialShapeIndex);
  DepthFirstIterator(const DepthFirstIterator&) = default;
  DepthFirstIterator& operator=(const DepthFirstIterator&) = default;
  ~DepthFirstIterator() override;

protected:
  DepthFirstIterator() = default;
};

/// Hands out the shapes named by \p ids in list order: a repeated id hands
/// its shape out again, id 0 is skipped. create throws util::RuntimeErrorST
/// "ShapeTree::visitSelectedShapes : illegal id <id>" for an id that names no
/// shape of the tree.
class VRD_API SelectedShapesIterator : public ShapeIterator {
public:
  static std::shared_ptr<SelectedShapesIterator> create(GenerateContext& context, size_t initialShapeIndex,
                                                        const std::vector<int32_t>& ids);
  SelectedShapesIterator(const SelectedShapesIterator&) = default;
  SelectedShapesIterator& operator=(const SelectedShapesIterator&) = default;
  ~SelectedShapesIterator() override;

protected:
  SelectedShapesIterator() = default;
};

/// Hands out the initial shape's own view once, without generating its tree.
/// That view carries the errors and print text of initialising the rule
/// attributes; its report lists are empty.
class VRD_API InitialShapeIterator : public ShapeIterator {
public:
  static std::shared_ptr<InitialShapeIterator> create(GenerateContext& context, size_t initialShapeIndex);
  InitialShapeIterator(const InitialShapeIterator&) = default;
  InitialShapeIterator& operator=(const InitialShapeIterator&) = default;
  ~InitialShapeIterator() override;

protected:
  InitialShapeIterator() = default;
};

/// Hands out the shapes of the tree that produced print output, by ascending
/// id.
class VRD_API SRLPrintIterator : public ShapeIterator {
public:
  static std::shared_ptr<SRLPrintIterator> create(GenerateContext& context, size_t initialShapeIndex);
  SRLPrintIterator(const SRLPrintIterator&) = default;
  SRLPrintIterator& operator=(const SRLPrintIterator&) = default;
  ~SRLPrintIterator() override;

protected:
  SRLPrintIterator() = default;
};

/// Hands out the shapes of the tree with at least one rule error record, by
/// ascending id, and lists the asset errors of the derivation.
class VRD_API SRLErrorIterator : public ShapeIterator {
public:
  static std::shared_ptr<SRLErrorIterator> create(GenerateContext& context, size_t initialShapeIndex);
  SRLErrorIterator(const SRLErrorIterator&) = default;
  SRLErrorIterator& operator=(const SRLErrorIterator&) = default;
  ~SRLErrorIterator() override;

  /// Replaces the contents of \p errors with the asset errors recorded while
  /// the initial shape was derived.
  virtual void getAssetErrors(std::vector<std::shared_ptr<AssetError>>& errors) = 0;

protected:
  SRLErrorIterator() = default;
};

/// Hands out the shapes of the tree with at least one report, by ascending
/// id, each once.
class VRD_API SRLReportIterator : public ShapeIterator {
public:
  static std::shared_ptr<SRLReportIterator> create(GenerateContext& context, size_t initialShapeIndex);
  SRLReportIterator(const SRLReportIterator&) = default;
  SRLReportIterator& operator=(const SRLReportIterator&) = default;
  ~SRLReportIterator() override;

protected:
  SRLReportIterator() = default;
};

} // namespace vrdx

#endif // VRDX_SHAPEITERATOR_H
