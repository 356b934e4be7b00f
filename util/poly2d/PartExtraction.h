//===- util/poly2d/PartExtraction.h - Selected faces as a multipolygon ---===//
//
// Turns a selection of half-edges of the edge graph into a multipolygon: the
// selected half-edges are traced into closed rings around the faces on their
// left (outer boundaries counter-clockwise, holes clockwise), the rings are
// oriented, clockwise rings split at repeated points, nested, touching rings
// merged, and the polygons built with every input column carried.
//
//===----------------------------------------------------------------------===//
#ifndef UTIL_POLY2D_PARTEXTRACTION_H
#define UTIL_POLY2D_PARTEXTRACTION_H

#include "util/poly2d/EdgeGraph.h"
#include "util/poly2d/InputSpaceVertices.h"
#include "util/poly2d/PartRing.h"

namespace util {
namespace poly2d {

/// Traces the selected half-edges into rings, consuming the selection. False
/// (and no rings) when a selected half-edge has no corner bound to a vertex
/// of \p vertices, or a face cannot be closed with selected half-edges.
bool traceRings(const EdgeGraph& graph, const InputSpaceVertices& vertices, PropertyDataBitVector<uint64_t>& selection,
                PartRingList& rings);

/// The faces on the left of the selected half-edges (a bit per half-edge,
/// consumed) as a new multipolygon, with the input polygon of each output
/// polygon in \p sourcePolygons; null when tracing fails or the store has no
/// "position 2D" column of two doubles.
std::unique_ptr<MultiPolygon> traceSelectedFaces(const EdgeGraph& graph, InputSpaceVertices& vertices,
                                                 PropertyDataBitVector<uint64_t>& selection,
                                                 std::vector<uint32_t>& sourcePolygons);

} // namespace poly2d
} // namespace util

#endif // UTIL_POLY2D_PARTEXTRACTION_H
