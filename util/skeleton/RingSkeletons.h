//===- util/skeleton/RingSkeletons.h - Skeletons of single rings ----------===//
#ifndef UTIL_SKELETON_RINGSKELETONS_H
#define UTIL_SKELETON_RINGSKELETONS_H

#include "util/skeleton/SimpleRing.h"

#include <optional>
#include <vector>

namespace cgal {

/// The polygons at \p offset inside a counter-clockwise ring, from its
/// partial interior skeleton up to that offset (CGAL's
/// create_interior_skeleton_and_offset_polygons_2), in CGAL's order. Empty
/// when the ring is not simple or the offset is not a positive finite
/// number.
std::vector<Ring> computeInteriorOffsetRings(const Ring& ring, double offset);

/// The faces of a counter-clockwise ring's interior skeleton in CGAL's face
/// order, each from the source of its contour edge backwards around the
/// face (every halfedge's source point). Nothing when the ring is not simple
/// or CGAL builds no skeleton.
std::optional<std::vector<Ring>> computeInteriorSkeletonFaces(const Ring& ring);

} // namespace cgal

#endif // UTIL_SKELETON_RINGSKELETONS_H
