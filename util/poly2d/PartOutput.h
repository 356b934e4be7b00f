//===- util/poly2d/PartOutput.h - Nested rings into output polygons ------===//
//
// The last stage of an extraction: every ring without a parent becomes a
// polygon, every ring with one a further ring of its parent's polygon, with
// the vertex columns taken from the input-space vertex store. Rings start at
// their smallest input identifier and are ordered by it, so the output does
// not depend on how the graph was traced.
//
//===----------------------------------------------------------------------===//
#ifndef UTIL_POLY2D_PARTOUTPUT_H
#define UTIL_POLY2D_PARTOUTPUT_H

#include "util/poly2d/InputSpaceVertices.h"
#include "util/poly2d/PartRing.h"

namespace util {
namespace poly2d {

/// The vertex of \p ring with the smallest identifier (vertices without a
/// polygon ignored, the first of equal minima); 0 when none qualifies.
uint32_t ringStartVertex(const PartRing& ring, const InputSpaceVertices& vertices);

/// Appends \p ring, from \p start round to the vertex before it, as a new ring
/// of \p polygon; the polygon's first ring registers the store's owned columns.
void appendPolygonRing(Polygon& polygon, const PartRing& ring, uint32_t start, const InputSpaceVertices& vertices);

/// Builds the part; \p sourcePolygons receives the input polygon of each
/// output polygon.
std::unique_ptr<MultiPolygon> emitParts(PartRingList& rings, const InputSpaceVertices& vertices,
                                        std::vector<uint32_t>& sourcePolygons);

} // namespace poly2d
} // namespace util

#endif // UTIL_POLY2D_PARTOUTPUT_H
