//===- util/poly2d/RingNesting.h - Orientation and containment of rings --===//
//
// Decides which traced ring directly contains which, in input space (the
// input-space "position 2D" values), so holes find their outer boundary and
// touching rings can be merged. Every ring keeps the smallest containing ring
// of the other orientation as its parent; a counter-clockwise ring that
// touches nothing never gets one and becomes a polygon of its own.
//
//===----------------------------------------------------------------------===//
#ifndef UTIL_POLY2D_RINGNESTING_H
#define UTIL_POLY2D_RINGNESTING_H

#include "util/poly2d/PartRing.h"

namespace util {
namespace poly2d {

/// The state the containment tests of one extraction share.
struct NestingContext {
  explicit NestingContext(const PositionColumn& positions_) : positions(&positions_) {}

  const PositionColumn* positions;
  /// The ring whose shared points are cached, sorted ascending.
  const PartRing* cachedRing = nullptr;
  std::vector<uint32_t> cachedSharedPoints;
  /// Bounds every walk up a parent or container chain (a chain that loops on
  /// degenerate input then ends).
  size_t chainLimit = 0;
};

/// +1 counter-clockwise, -1 clockwise, 0 when undecided (fewer than three
/// vertices, or a degenerate corner at the lowest-x vertex).
int ringOrientation(const PartRing& ring, const PositionColumn& positions);
void orientRings(PartRingList& rings, const PositionColumn& positions);

/// Sets the parent of every ring that lies inside a ring of the other
/// orientation to the smallest such ring.
void nestRings(PartRingList& rings, NestingContext& context);

/// Whether \p outer contains \p inner (boxes must be computed).
bool ringContains(NestingContext& context, PartRing& outer, PartRing& inner);

/// For two rings \p a and \p b that contain a third: whether \p a contains
/// \p b. Updates b's container cache.
bool containerContains(NestingContext& context, PartRing* a, PartRing* b);

/// A point strictly inside \p ring when one is found (false otherwise), for
/// the ring's orientation \p orientation.
bool interiorPointOfRing(const PartRing& ring, int orientation, const PositionColumn& positions,
                         Vector2<double>& point);

} // namespace poly2d
} // namespace util

#endif // UTIL_POLY2D_RINGNESTING_H
