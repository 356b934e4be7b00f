//===- util/FaceMeasures.h - Normal and area of a face ---------------------===//
#ifndef UTIL_FACEMEASURES_H
#define UTIL_FACEMEASURES_H

#include "util/MeshFace.h"
#include "util/Vector.h"
#include "vrd/Export.h"

#include <cmath>
#include <vector>

namespace util {

/// The unit Newell normal of a face's corners (of \p coords in order when
/// \p face is null), summed relative to the first corner so that large
/// coordinates keep their digits. Corners run counter-clockwise seen from
/// where the normal points. Fewer than 3 corners or a sum of length at most
/// 1e-25: (0, 1, 0) and false.
VRD_API bool computeFaceNormal(const std::vector<Vector3<double>>& coords, const MeshFace* face, Vector3<double>& out);

/// The area of a face, never negative, measured in the plane its normal
/// \p normal picks (the largest component; ties go to the later axis). A
/// normal whose picked component is at most 1e-25 (a record without a
/// normal) is replaced by computeFaceNormal's.
VRD_API double computeFaceArea(const std::vector<Vector3<double>>& coords, const MeshFace& face,
                               const Vector3<double>& normal);

/// The axis a face is projected along: 2 (z) when |n.z| exceeds both other
/// components, else 1 (y) when |n.y| > |n.x|, else 0 (x).
inline int dominantAxis(const Vector3<double>& n) {
  const double ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
  if (az > ax && az > ay)
    return 2;
  return ay > ax ? 1 : 0;
}

/// Whether the segment p0-p1 crosses the segment q0-q1 (points already in
/// one plane): the closest point x on the line p0-p1 to the line through q0
/// along q1 - q0 lies at a distance s from p0 with 0 <= s < |p1 - p0|, and
/// strictly between q0 and q1 (|x - q|^2 < |q1 - q0|^2 for both ends).
/// Lines within the parallel limit of intersectLines never cross.
VRD_API bool segmentCrossesEdge(const Vector3<double>& p0, const Vector3<double>& p1, const Vector3<double>& q0,
                                const Vector3<double>& q1);

/// True when no index occurs twice (true for an empty list).
VRD_API bool areIndicesUnique(IndexList indices);

} // namespace util

#endif // UTIL_FACEMEASURES_H
