//===- util/cutting/EdgeCrossings.h - Where a face boundary crosses a cut -===//
//
// The crossings of one face with the cut of a distance field: their points
// ordered along the cut line, and the validation that thins crossings on
// runs of corners lying on the cut and pairs coincident ones, so that the
// boundary walk opens and closes pieces at crossings that really separate
// the face.
//
//===----------------------------------------------------------------------===//
#ifndef UTIL_CUTTING_EDGECROSSINGS_H
#define UTIL_CUTTING_EDGECROSSINGS_H

#include "util/MeshFace.h"
#include "util/Vector.h"

#include <cstdint>
#include <vector>

namespace util {

/// One position along the cut line with the edges crossing there, in edge
/// order.
struct CutLinePosition {
  double mKey = 0.0;
  IndexList mEdges;
};

/// The crossing points of a face sorted along the cut line (ascending keys,
/// one entry per distinct key).
using CutLineOrder = std::vector<CutLinePosition>;

/// The point at \p t along the edge from vertex \p a to vertex \p b,
/// computed from the end with the lower index: both faces of an edge get
/// the same bits whichever way they run along it.
inline Vector3<double> pointOnEdge(const std::vector<Vector3<double>>& coords, uint32_t a, uint32_t b, double t) {
  // The weight of the lower end is the same number from both directions:
  // 1 - t from the lower end, t from the upper one.
  const double lowerWeight = a < b ? 1.0 - t : t;
  const Vector3<double>& lower = coords[a < b ? a : b];
  const Vector3<double>& upper = coords[a < b ? b : a];
  return lower * lowerWeight + upper * (1.0 - lowerWeight);
}

/// Fills \p out with the crossings of edges with a parameter >= 0: keyed by
/// their point's coordinate on the axis of largest extent of those points
/// (the lower axis on ties) less the points' minimum there.
void sortCrossingPoints(const std::vector<Vector3<double>>& coords, const MeshFace& face,
                        const CrossingParameters& crossings, CutLineOrder& out);

/// The crossings in cut-line order, each as the corner it lies at for a
/// parameter >= 1 (the edge's end) and as its edge otherwise.
void orderCrossingEdges(const std::vector<Vector3<double>>& coords, const MeshFace& face,
                        const CrossingParameters& crossings, IndexList& out);

/// Per edge the position of its crossing in cut-line order (kNoIndex
/// without one), for the boundary walk, which pairs positions 2k and 2k + 1.
/// A corner that only touches the cut is crossed twice at one point, by the
/// edge arriving there and the edge leaving it; the arriving edge is placed
/// on the side of the stretch its piece ends on, so that the walk closes
/// that piece there whichever way it runs along the line.
void crossingPositionsAlongCut(const std::vector<Vector3<double>>& coords, const MeshFace& face,
                               const CrossingParameters& crossings, IndexList& out);

/// Thins runs of corners on the cut to their ends, cancels coincident
/// crossings in pairs, counts a run that the boundary crosses along once,
/// and doubles a corner that only touches the cut. Answers whether an even,
/// non-zero number of crossings remains.
bool validateCrossings(const std::vector<Vector3<double>>& coords, const MeshFace& face, const IndexList& corners,
                       const std::vector<double>& distances, CrossingParameters& crossings);

} // namespace util

#endif // UTIL_CUTTING_EDGECROSSINGS_H
