//===- util/FaceListUtils.h - Steepest face, rotated indices, line-plane --===//
#ifndef UTIL_FACELISTUTILS_H
#define UTIL_FACELISTUTILS_H

#include "util/Matrix.h"
#include "util/MeshFace.h"
#include "util/Vector.h"
#include "vrd/Export.h"

#include <vector>

namespace util {

/// The largest inclination from the horizontal, in degrees, of the records'
/// stored normals carried by the cofactor matrix of \p transform, and the
/// horizontal direction of that record's normal. The first record of the
/// largest slope wins; a slope must exceed 0 to count (else 0 and (0, 0, 0)).
VRD_API void findSteepestFace(const Matrix<double>& transform, const std::vector<MeshFace>& records, double& slope,
                              Vector3<double>& direction);

/// Writes \p source rotated by one position (last value first) into the
/// corner buffer of \p face, which already has that many corners.
VRD_API void copyIndicesRotated(const IndexList& source, MeshFace& face);

/// The point where the line through p0 and p1 meets the plane n·x + d = 0,
/// also outside the two points; false (out untouched) when parallel.
VRD_API bool intersectLinePlane(Vector3<double>& out, const Vector3<double>& n, double d, const Vector3<double>& p0,
                                const Vector3<double>& p1);

} // namespace util

#endif // UTIL_FACELISTUTILS_H
