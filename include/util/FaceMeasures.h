//===- util/FaceMeasures.h - Normal and area of a face ---------------------===//
#ifndef UTIL_FACEMEASURES_H
#define UTIL_FACEMEASURES_H

#include "util/MeshFace.h"
#include "util/Vector.h"
#include "vrd/Export.h"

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

/// True when no index occurs twice (true for an empty list).
VRD_API bool areIndicesUnique(IndexList indices);

} // namespace util

#endif // UTIL_FACEMEASURES_H
