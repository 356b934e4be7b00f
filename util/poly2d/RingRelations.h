//===- util/poly2d/RingRelations.h - Exact relations between two rings ---===//
//
// The input checks of the area split: crossing, touching, nesting and
// overlapping of rings, on the exact vertex coordinates without tolerances.
// Callers pass rings of at least three vertices with outer rings
// counter-clockwise and holes clockwise; empty rings stay in bounds (never
// inside anything, containing and overlapping nothing).
//
//===----------------------------------------------------------------------===//
#ifndef UTIL_POLY2D_RINGRELATIONS_H
#define UTIL_POLY2D_RINGRELATIONS_H

#include "util/poly2d/Polygon.h"

namespace util {
namespace poly2d {

/// Contact classes answered by ringsCross.
enum RingContact : int { kRingsApart = 0, kRingsTouch = 1, kRingsCross = 2 };

/// Whether \p point lies strictly inside \p ring by a ray towards +x (a point
/// on an edge is inside or outside by the ray alone). A point equal to a
/// vertex answers false and sets \p onVertex; otherwise \p onVertex is cleared.
bool pointInRing(const Vector2<double>& point, const RingView& ring, bool& onVertex);

/// 0 when no edges meet; 1 when they meet only at shared vertices where the
/// rings do not cross and \p allowTouch; else 2.
int ringsCross(const RingView& a, const RingView& b, bool allowTouch);

/// Whether \p a lies inside \p b, touching it only at shared vertices; then
/// \p touching tells whether it touches.
bool ringInsideRing(const RingView& a, const RingView& b, bool& touching);

/// Whether the rings share any point of their regions or boundaries.
bool ringsOverlap(const RingView& a, const RingView& b);

} // namespace poly2d
} // namespace util

#endif // UTIL_POLY2D_RINGRELATIONS_H
