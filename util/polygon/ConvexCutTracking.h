//===- util/polygon/ConvexCutTracking.h - Mesh data through convex cuts ---===//
//
// What the convex decomposition does to the source faces of its rings when
// the caller passes a tracking store.
//
//===----------------------------------------------------------------------===//
#ifndef UTIL_POLYGON_CONVEXCUTTRACKING_H
#define UTIL_POLYGON_CONVEXCUTTRACKING_H

#include "util/polygon/ConvexDecomposition.h"

namespace util {

namespace Polygon2DUtils {

namespace detail {

/// Whether every ring of \p region has a source face with one corner per
/// point whose vertex, normal and uv indices lie within \p store's lists.
bool isTrackable(const Polygon2dWithHoles& region, const TrackingStore& store);

/// Appends to \p face the corner of cut point \p k on edge \p a of \p ring:
/// a corner of the edge when k lies within 8e-4 of it, else a vertex on the
/// mesh edge (an earlier one at the same place, or a new one registered
/// with the store's tracker) with interpolated normal and uvs.
void appendCutCorner(TrackingStore& store, MeshFace& face, const Polygon2d& ring, size_t a, const Vector2<double>& k);

/// Removes corner \p i of \p face, measuring its edges in the store.
void removeFaceCorner(TrackingStore& store, MeshFace& face, size_t i);

} // namespace detail

} // namespace Polygon2DUtils

} // namespace util

#endif // UTIL_POLYGON_CONVEXCUTTRACKING_H
