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
#include "util/Vector.h"

#include <cstdint>

#include <stdexcept>

class Shape;

class InitialShapeSelectors {
public:
  /// Neither argument is owned; both live as long as the derivation context.
  InitialShapeSelectors(const Shape* root, const SRB::Method* method) : mRoot(root), mMethod(method) {}

  /// Whether direction \p d (object frame) points to a street side of kind
  /// \p kind (1 streetSide ... 7 street$side). Throws std::runtime_error
  /// "not implemented: InitialShapeSelectors::matches".
  bool matches(int32_t /*kind*/, const util::Vector3<double>& /*d*/) const {
    throw std::runtime_error("not implemented: InitialShapeSelectors::matches");
  }

  const Shape* mRoot;
  const SRB::Method* mMethod;
};

#endif // VRD_CORE_DERIVATION_INITIALSHAPESELECTORS_H
