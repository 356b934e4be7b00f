//===- util/Rectify.h - Straightening nearly axis-parallel edges -----------===//
#ifndef UTIL_RECTIFY_H
#define UTIL_RECTIFY_H

#include "util/MeshFace.h"
#include "util/Vector.h"
#include "vrd/Export.h"

#include <vector>

namespace util {

class MeshEdgeMap;

/// Makes the edges of \p edges that run within \p toleranceDegrees (at most
/// 45; nothing at 0 or less) of an axis of the mesh's dominant plane exactly
/// parallel to it, moving vertices within the plane of the faces' summed
/// stored normal (one face: its normal as stored). Connected edges bound for
/// one axis share one coordinate, their length-weighted mean kept 8e-4 away
/// from the neighbouring edges; edges shorter than 8e-4 stay. Only
/// \p coords changes: the caller recomputes normals and invalidates.
VRD_API void rectifyMesh(std::vector<Vector3<double>>& coords, const std::vector<MeshFace>& faces,
                         const MeshEdgeMap& edges, double toleranceDegrees);

} // namespace util

#endif // UTIL_RECTIFY_H
