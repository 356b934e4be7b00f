//===- core/components/ComponentShapes.h - Successor shapes of edges -----===//
#ifndef VRD_CORE_COMPONENTS_COMPONENTSHAPES_H
#define VRD_CORE_COMPONENTS_COMPONENTSHAPES_H

#include "core/components/FaceEdgeRef.h"

#include <memory>

class Shape;

/// A new child shape of \p parent holding face edge \p edge as a line mesh
/// "from setback": its two corners, the normal pointing out of the face
/// across the edge ((0, 1, 0) for a degenerate edge), the scope fitted
/// around it and no trim planes. The caller owns the shape.
std::unique_ptr<Shape> createSetbackEdgeShape(const FaceEdgeRef& edge, Shape& parent);

#endif // VRD_CORE_COMPONENTS_COMPONENTSHAPES_H
