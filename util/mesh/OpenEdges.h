//===- util/mesh/OpenEdges.h - Edges used by one face only ----------------===//
//
// Queries of a face list's edge-use map (util::buildEdgeMap: undirected
// keys, larger vertex index in the high 32 bits) for the open edges, the
// sides that only one face uses.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_UTIL_MESH_OPENEDGES_H
#define VRD_UTIL_MESH_OPENEDGES_H

#include "util/MeshEdges.h"
#include "util/MeshFace.h"
#include "util/MeshLazyData.h"

namespace util {

/// True when some side of \p face (corner k to corner k + 1, cyclically) has
/// use count exactly 1 in \p edges; false for a face without corners. A side
/// missing from the map counts as unused, not open.
bool faceHasOpenEdge(const EdgeUseMap& edges, const MeshFace& face);

/// Clears \p boundary (its size is kept: one bit per vertex), then sets both
/// ends of every edge of \p edges whose use count is 1. Ends at or past the
/// bit set's size are skipped.
void markBoundaryVertices(const EdgeUseMap& edges, VertexSelection& boundary);

} // namespace util

#endif // VRD_UTIL_MESH_OPENEDGES_H
