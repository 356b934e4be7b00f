//===- util/polygon/RingRayHits.h - How a ray meets the edges of a ring ---===//
//
// The edge test and the choice of the edge-extension casts, shared by the
// plain cast (one pass over every edge) and the convex decomposition's
// cached casts, which keep a cast's best hits from pass to pass and test
// only the edges a cut made. Both must compute bit for bit alike.
//
// A cast's answer depends only on two hits: the best proper hit (smallest
// ray parameter, the first edge among equal ones) and the best near hit in
// front of it (likewise, among the hits just beyond an edge's end whose
// parameter is smaller than the proper hit's). A proper hit that does not
// win is never nearer than the winner, so it cannot be the near hit that
// decides.
//
//===----------------------------------------------------------------------===//
#ifndef UTIL_POLYGON_RINGRAYHITS_H
#define UTIL_POLYGON_RINGRAYHITS_H

#include "util/Vector.h"
#include "util/polygon/PolygonTolerances.h"

#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

namespace util {
namespace detail {

/// The start value of both ray parameters: the largest float.
constexpr double kNoHitParameter = static_cast<double>(std::numeric_limits<float>::max());

struct RayHit {
  double r = kNoHitParameter;
  int edge = -1;
  Vector2<double> point;
};

enum class EdgeMeeting { None, Proper, Near };

/// How the ray from \p o along \p d meets edge \p i of \p points: on the
/// edge (Proper), up to 8e-4 beyond one of its ends (Near), or not (None:
/// also when the edge ends at \p skipA or \p skipB, does not face \p o
/// with \p facing, is parallel, or the ray parameter \p r is not above
/// \p minParameter).
inline EdgeMeeting meetEdge(const std::vector<Vector2<double>>& points, size_t i, const Vector2<double>& o,
                            const Vector2<double>& d, size_t skipA, size_t skipB, bool facing, double minParameter,
                            double& r) {
  const size_t j = i + 1 == points.size() ? 0 : i + 1;
  if (i == skipA || j == skipA || i == skipB || j == skipB)
    return EdgeMeeting::None;
  const Vector2<double>& p = points[i];
  const Vector2<double> e = points[j] - p;
  const double length = std::sqrt(e.x * e.x + e.y * e.y);
  if (facing) {
    const double nx = -e.y / length, ny = e.x / length;
    // Written so that a NaN distance skips the edge as well.
    if (!((o.x - p.x) * nx + (o.y - p.y) * ny >= kPolygonPointTolerance))
      return EdgeMeeting::None;
  }
  const double endTolerance = length >= kPolygonPointTolerance ? kPolygonPointTolerance / length : 0.0;
  // The two denominators differ in sign, as do the two numerators: s is
  // the edge parameter, r the ray parameter.
  const double den = e.x * d.y - e.y * d.x;
  if (std::fabs(den) < kPolygonZeroLength)
    return EdgeMeeting::None;
  const double s = ((p.y - o.y) * d.x - (p.x - o.x) * d.y) / den;
  const bool isProper = s >= 0.0 && s <= 1.0;
  const bool isNear = (-endTolerance < s && s < 0.0) || (1.0 < s && s < 1.0 + endTolerance);
  if (!isProper && !isNear)
    return EdgeMeeting::None;
  const double rDen = d.x * e.y - d.y * e.x;
  if (std::fabs(rDen) < kPolygonZeroLength)
    return EdgeMeeting::None;
  r = ((o.y - p.y) * e.x - (o.x - p.x) * e.y) / rDen;
  if (!(r > minParameter))
    return EdgeMeeting::None;
  return isProper ? EdgeMeeting::Proper : EdgeMeeting::Near;
}

/// False only when meetEdge is certain to answer None because the ray's
/// line passes farther than 8e-4 (with a margin for rounding) beyond both
/// ends of the edge; costs no root. Edges it keeps still need meetEdge.
inline bool mayMeetEdge(const std::vector<Vector2<double>>& points, size_t i, const Vector2<double>& o,
                        const Vector2<double>& d) {
  const Vector2<double>& p = points[i];
  const Vector2<double> e = points[i + 1 == points.size() ? 0 : i + 1] - p;
  const double den = e.x * d.y - e.y * d.x;
  if (!(std::fabs(den) >= kPolygonZeroLength))
    return std::isnan(den); // parallel: None; NaN: let meetEdge decide
  const double numerator = (p.y - o.y) * d.x - (p.x - o.x) * d.y;
  // At least 4 in magnitude (or not a number): beyond the widened range,
  // whose near part reaches at most 1 past either end.
  if (!(std::fabs(numerator) < 4.0 * std::fabs(den)))
    return false;
  const double s = numerator / den;
  if (s >= 0.0 && s <= 1.0)
    return true;
  // Beyond an end by more than 8e-4 of length: |s| L (or |s - 1| L) exceeds
  // the tolerance, so s lies outside the widened range meetEdge tests. The
  // relative margin covers the rounding of the root and the quotient, the
  // least distance that of 1 + tolerance.
  const double beyond = s < 0.0 ? -s : s - 1.0;
  const double squaredLength = e.x * e.x + e.y * e.y;
  return !(beyond > 1e-9 && beyond * beyond * squaredLength > kPolygonPointToleranceSquared * (1.0 + 1e-6));
}

/// Whether edges \p i and \p j have an end at one position. A ring that
/// bridges a hole visits the bridge's corners twice, so edges that meet
/// there are neighbours without being next to each other in the ring.
inline bool edgesShareCorner(const std::vector<Vector2<double>>& points, size_t i, size_t j) {
  const size_t n = points.size();
  const Vector2<double>& a0 = points[i];
  const Vector2<double>& a1 = points[(i + 1) % n];
  const Vector2<double>& b0 = points[j];
  const Vector2<double>& b1 = points[(j + 1) % n];
  return a0 == b0 || a0 == b1 || a1 == b0 || a1 == b1;
}

/// A cast's answer from its best proper hit and its best near hit (in
/// front of the proper one, or none): the near hit, unless a proper hit on
/// a neighbouring edge lies within 0.0016 of it. \p hitPoint is written
/// only when an edge is hit.
inline void chooseRayHit(const std::vector<Vector2<double>>& points, const RayHit& proper, const RayHit& near,
                         Vector2<double>& hitPoint, int& hitEdge) {
  // A near hit loses to a proper hit on a neighbouring edge closer than this.
  constexpr double kNeighbourHitDistance = 0.0016;
  const size_t n = points.size();
  const RayHit* answer = &proper;
  if (near.edge >= 0 && near.r < proper.r) {
    answer = &near;
    if (proper.edge >= 0) {
      const Vector2<double> gap = proper.point - near.point;
      const size_t nearEdge = static_cast<size_t>(near.edge), properEdge = static_cast<size_t>(proper.edge);
      const bool neighbours = (nearEdge + 1) % n == properEdge || (properEdge + 1) % n == nearEdge ||
                              edgesShareCorner(points, nearEdge, properEdge);
      if (neighbours && gap.x * gap.x + gap.y * gap.y < kNeighbourHitDistance * kNeighbourHitDistance)
        answer = &proper;
    }
  }
  hitEdge = answer->edge;
  if (answer->edge >= 0)
    hitPoint = answer->point;
}

} // namespace detail
} // namespace util

#endif // UTIL_POLYGON_RINGRAYHITS_H
