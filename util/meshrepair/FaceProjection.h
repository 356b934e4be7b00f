//===- util/meshrepair/FaceProjection.h - Faces as planar rings -----------===//
//
// The containment tests of the hole repair and the clean-up work in 2D: a
// face is projected along the dominant axis of its stored normal, x dropped
// giving (z, y), y dropped (x, z), z dropped (x, y).
//
//===----------------------------------------------------------------------===//
#ifndef UTIL_MESHREPAIR_FACEPROJECTION_H
#define UTIL_MESHREPAIR_FACEPROJECTION_H

#include "util/polygon/Polygon2d.h"

#include "util/MeshFace.h"
#include "util/Vector.h"

#include <vector>

namespace util {

inline Vector2<double> projectAlongAxis(const Vector3<double>& p, int axis) {
  switch (axis) {
  case 0: return {p.z, p.y};
  case 1: return {p.x, p.z};
  default: return {p.x, p.y};
  }
}

/// The face's corners projected along its dominant axis (written to
/// \p axis), in corner order, without a source face.
Polygon2d projectFaceToDominantPlane(const std::vector<Vector3<double>>& coords, const MeshFace& face, int& axis);

/// Whether \p point, projected along the face's dominant axis, lies inside
/// the face's projected outline.
bool isPointInFace(const std::vector<Vector3<double>>& coords, const MeshFace& face, const Vector3<double>& point);

} // namespace util

#endif // UTIL_MESHREPAIR_FACEPROJECTION_H
