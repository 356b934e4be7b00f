//===- util/poly2d/AreaSweep.h - Measuring and cutting the edge graph ----===//
//
// A sweep line x' = const moves over the graph's points in event order (x,
// then y). The active list holds the edges it crosses, bottom to top, each
// pointing right (the face on its left lies above it), with its crossing at
// the current sweep position, so the interior area between two positions is
// integrated exactly: between two events every interior span's length changes
// linearly. At a cut position the crossed edges are split and the interior
// spans closed along the line, so the faces left of it can be traced.
//
//===----------------------------------------------------------------------===//
#ifndef UTIL_POLY2D_AREASWEEP_H
#define UTIL_POLY2D_AREASWEEP_H

#include "util/poly2d/EdgeGraph.h"
#include "util/poly2d/InputSpaceVertices.h"

#include <vector>

namespace util {
namespace poly2d {

struct ActiveEdge {
  uint32_t halfEdge;
  /// The edge's crossing with the sweep line at the current position.
  double x;
  double y;
};

/// Sum of the signed areas of all interior faces; NaN when a face cannot be
/// closed.
double interiorArea(const EdgeGraph& graph);

/// All point indices ordered by position: x, then y.
std::vector<uint32_t> sweepEventOrder(const EdgeGraph& graph);

/// Processes the event group at \p cursor: drops the edges ending there,
/// inserts the rightward edges leaving its points and moves every crossing to
/// the group's x (\p w); \p groupStart is where the group begins. False, and
/// nothing changed, when no event is left.
bool advanceSweep(const EdgeGraph& graph, const std::vector<uint32_t>& events, size_t& cursor,
                  std::vector<ActiveEdge>& active, double& w, size_t& groupStart);

/// The y of the entry's edge line at \p x; clamped to the edge's y range when
/// \p x lies within its x range.
double edgeOrdinateAt(const EdgeGraph& graph, const ActiveEdge& entry, double x);

/// The interior area between the stored crossings and \p x, with the total
/// interior span length at the stored crossings (\p lengthBefore) and at \p x
/// (\p lengthAt). \p crossings, when given, receives every entry's crossing
/// at \p x.
double areaUpTo(const EdgeGraph& graph, const std::vector<ActiveEdge>& active, double x, double& lengthBefore,
                double& lengthAt, std::vector<Vector2<double>>* crossings = nullptr);

/// Splits \p e (S to T) at \p position (parameter \p lambda from S), with
/// interpolated corners for its interior sides; \p e keeps the right half and
/// the left half is answered.
uint32_t splitAtCut(EdgeGraph& graph, InputSpaceVertices& vertices, uint32_t e, double lambda,
                    const Vector2<double>& position);

/// Joins the cut points of \p lower and \p upper (the edges below and above an
/// interior span, both now starting on the cut line) along the line, through
/// the event points on it (events [\p cursor, \p end), bottom to top) and
/// existing vertical edges; upward half-edges on the line are marked in
/// \p leftOfCut.
void connectAlongCut(EdgeGraph& graph, const std::vector<uint32_t>& events, size_t& cursor, size_t end, uint32_t lower,
                     uint32_t upper, PropertyDataBitVector<uint64_t>& leftOfCut);

} // namespace poly2d
} // namespace util

#endif // UTIL_POLY2D_AREASWEEP_H
