//===- vrdx/ShapeIterator.h - Walks over the shapes of an initial shape ---===//
#ifndef VRDX_SHAPEITERATOR_H
#define VRDX_SHAPEITERATOR_H

#include "vrd/Export.h"

#include <cstddef>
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
