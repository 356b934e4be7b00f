//===- core/derivation/InitialShapeSelectors.h - Street-side selection ----===//
//
// Answers which faces of a shape lie on a street side of the initial shape,
// through the style's compiled "streetWidth" attribute function. Only its
// making exists yet.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_DERIVATION_INITIALSHAPESELECTORS_H
#define VRD_CORE_DERIVATION_INITIALSHAPESELECTORS_H

#include "core/rules/SRB.h"

#include <stdexcept>

class Shape;

class InitialShapeSelectors {
public:
  /// Neither argument is owned; both live as long as the derivation context.
  InitialShapeSelectors(const Shape* root, const SRB::Method* method) : mRoot(root), mMethod(method) {}

  /// Throws std::runtime_error "not implemented: InitialShapeSelectors::matches".
  bool matches(const Shape&) const { throw std::runtime_error("not implemented: InitialShapeSelectors::matches"); }

  const Shape* mRoot;
  const SRB::Method* mMethod;
};

#endif // VRD_CORE_DERIVATION_INITIALSHAPESELECTORS_H
