//===- util/cutting/TrimPlaneCut.h - Judging pieces by bounded trim planes ===//
//
// A trim plane is a bounded polygon (the first face of a util::TrimPlane)
// whose normal points into the region to keep. A piece of a trimmed face
// is judged only by the nearest trim polygon that a ray in the piece's own
// plane really meets; a piece no polygon bounds is kept.
//
//===----------------------------------------------------------------------===//
#ifndef UTIL_CUTTING_TRIMPLANECUT_H
#define UTIL_CUTTING_TRIMPLANECUT_H

#include "util/Mesh.h"

#include <vector>

namespace util {

/// Whether the piece (over \p coords) is kept by \p set: the ray from its
/// corners' average across the mean direction of its intersection lines
/// with the planes goes to the nearest trim polygon whose chord it passes
/// strictly inside; kept when there is none, or when the ray runs against
/// that plane's normal.
bool isPieceInsideTrimPlanes(const std::vector<Vector3<double>>& coords, const MeshFace& piece,
                             const TrimPlaneSet& set);

/// \p out := the signed positions along the line through \p point with
/// unit direction \p direction where it crosses the edges of \p face (over
/// \p coords): negative towards point - direction. A crossing within 0.0008
/// of an edge's start counts for that edge, one at its end for the next.
void intersectLineWithPolygon(const std::vector<Vector3<double>>& coords, const MeshFace& face,
                              const Vector3<double>& point, const Vector3<double>& direction, std::vector<double>& out);

} // namespace util

#endif // UTIL_CUTTING_TRIMPLANECUT_H
