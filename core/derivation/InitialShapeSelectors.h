//===- core/derivation/InitialShapeSelectors.h - Street-side selection ----===//
//
// Classifies every edge of the initial shape by its street widths (front,
// the side edges next to a front edge, back) and answers whether a
// direction in object coordinates points to a street side of a kind.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_DERIVATION_INITIALSHAPESELECTORS_H
#define VRD_CORE_DERIVATION_INITIALSHAPESELECTORS_H

#include "util/Mesh.h"
#include "util/Vector.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class Shape;

/// The street width of an edge of the initial shape, by edge index. The
/// derivation sits below the processor, so the callers supply the compiled
/// width function through this.
using StreetWidthFunction = std::function<double(uint32_t edge)>;

/// One edge of a face of the initial shape.
struct StreetEdge {
  /// 3 front, 4 back, 5 left, 6 right (0 only while classifying).
  uint32_t mStreetClass = 0;
  util::Vector3<double> mOutwardNormal;
};

class InitialShapeSelectors {
public:
  /// Classifies the edges of \p initialShape's geometry (none when null),
  /// asking \p streetWidth once per edge. What the width function throws
  /// leaves the construction.
  InitialShapeSelectors(const Shape* initialShape, const StreetWidthFunction& streetWidth);
  virtual ~InitialShapeSelectors();

  /// Whether direction \p d (object frame) points to a street side of kind
  /// \p kind: 1 streetSide, 2 noStreetSide, 3 street$front, 4 street$back,
  /// 5 street$left, 6 street$right, 7 street$side. Directions within 11.25
  /// degrees of straight up or down (and NaN) match nothing; another kind
  /// throws std::runtime_error "Illegal street selector!".
  bool matches(int32_t kind, const util::Vector3<double>& d) const;

  /// The index the width function is asked for edge \p k of a face whose
  /// first edge has the global index \p firstEdge. Widths number the edges
  /// over all faces, so a per-face count would give every later face the
  /// first face's widths.
  static uint32_t widthIndex(uint32_t firstEdge, uint32_t k) { return firstEdge + k; }

  /// The initial shape's meshes merged, in object coordinates.
  std::unique_ptr<util::Mesh> mObjectMesh;
  /// Per face of mObjectMesh, one record per edge k (corner k to k + 1).
  std::vector<std::vector<StreetEdge>> mFaceEdges;

private:
  bool nearestEdgeHasClass(uint32_t streetClass, const util::Vector3<double>& d) const;
};

#endif // VRD_CORE_DERIVATION_INITIALSHAPESELECTORS_H
