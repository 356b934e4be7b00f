//===- CoreToolbox/PolygonOps.h - Polygon help for hosts without rules ----===//
//
// Plain functions over flat float arrays. Each result is a vector the core
// allocates; hand it back to deleteVector, never to your own allocator.
// No state is kept between calls, and any thread may call them.
//
// Nothing is caught: a count whose coordinates exceed a vector's maximum
// size raises std::length_error, allocation failure std::bad_alloc, and
// convexify raises std::runtime_error "splitToConvexPolygons() failed." when
// its splitter gives up after 500 passes.
//
//===----------------------------------------------------------------------===//
#ifndef CORETOOLBOX_POLYGONOPS_H
#define CORETOOLBOX_POLYGONOPS_H

#include "vrd/Export.h"

#include <cstdint>
#include <vector>

namespace CoreToolbox {
namespace PolygonOps {

/// The polygon \p distance inside a ring of \p count points (x, y, z) lying
/// at constant height y, counter-clockwise in (x, z): a straight-skeleton
/// offset. Answers (x, mean y, z) per point of the offset polygon, the one
/// of largest signed area when the offset splits the ring (the first on
/// ties). Empty when nothing is left, when the ring has fewer than 3 points,
/// is not simple or has a non-finite coordinate, and when the distance is
/// not a positive finite number.
VRD_API const std::vector<float>* computeOffset(float distance, const float* points, uint64_t count);

/// The faces of the straight skeleton of a ring of \p count points (x, y, z)
/// at constant height y, given clockwise in (x, z). Each face is a list of
/// (x, mean y, z) triples, from the source corner of its contour edge
/// backwards around the face, closed by one +infinity. Empty when the ring
/// has fewer than 3 points, is not simple, has a non-finite coordinate, or
/// no skeleton can be built (a counter-clockwise ring among others).
VRD_API const std::vector<float>* computeSkeleton(const float* points, uint64_t count);

/// The largest convex part of a ring of \p count points (x, y) of either
/// orientation, as (x, y) pairs in the ring's own coordinates. Null when the
/// ring has fewer than 3 points or a non-finite coordinate, or the split
/// fails. \p points is only read.
VRD_API const std::vector<float>* convexify(float* points, uint64_t count);

/// Frees a result of the functions above; null is ignored.
VRD_API void deleteVector(const std::vector<float>* result);

} // namespace PolygonOps
} // namespace CoreToolbox

#endif // CORETOOLBOX_POLYGONOPS_H
