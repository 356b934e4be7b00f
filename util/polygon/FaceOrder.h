//===- util/polygon/FaceOrder.h - Faces of a flat mesh along a polygon -----===//
#ifndef UTIL_POLYGON_FACEORDER_H
#define UTIL_POLYGON_FACEORDER_H

#include "util/Mesh.h"
#include "util/MeshFace.h"
#include "util/Vector.h"

#include <memory>
#include <vector>

namespace util {

namespace Polygon2DUtils {

/// A copy of \p mesh (read in 2D as (x, y)) whose faces are ordered, and
/// rotated so that the edge that earned a face its place comes first:
///  1. faces with an edge on a selected polygon edge (matched in ascending
///     edge order), by edge, then by the edge midpoint's position along it;
///  2. the other faces by their squared distance from the polygon's first
///     edge (a vertex on that edge sorts with distance 0, ahead of group 1
///     when tied);
///  3. hole faces with an edge on a hole ring's edge, last.
/// Ties go by face index. The hole list is remapped to the new positions;
/// name, arrays, material and tag sets are kept. A selected index beyond
/// the polygon matches nothing; with fewer than 2 polygon points an
/// unmatched face sorts last, unrotated. The caller owns the answer.
std::unique_ptr<Mesh> orderFacesAlongPolygon(const Mesh& mesh, const std::vector<Vector2<double>>& polygon,
                                             const IndexList* selection,
                                             const std::vector<std::vector<Vector2<double>>>& holes);

} // namespace Polygon2DUtils

} // namespace util

#endif // UTIL_POLYGON_FACEORDER_H
