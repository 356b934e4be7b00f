//===- util/cdt/ConstrainedTriangulator.h - Planar constrained CDT --------===//
//
// The constrained Delaunay triangulation of a planar arrangement of corners
// and constraint edges, with the outer triangles (and the holes) removed.
// No header of the triangulation library shows here.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_UTIL_CDT_CONSTRAINEDTRIANGULATOR_H
#define VRD_UTIL_CDT_CONSTRAINEDTRIANGULATOR_H

#include "util/Vector.h"

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace util {

/// Triangulates one planar arrangement at a time; stateless, so one object
/// may serve any number of calls (one thread at a time).
class ConstrainedTriangulator {
public:
  using Triangle = std::array<uint32_t, 3>;

  /// Triangulates \p points (every one a vertex) with every edge of
  /// \p constraintEdges (pairs of point positions) fixed, then removes the
  /// triangles outside the constraints: with \p withHoles every triangle
  /// separated from the outside by an even number of constraint edges
  /// (holes included), else only those reachable from the outside without
  /// crossing one. \p triangles receives the rest as point positions in
  /// counter-clockwise order. Answers false, with \p triangles empty, when
  /// two points share a position, when a point is not finite, when
  /// constraint edges cross or overlap, or when an edge names no point or
  /// one point twice; true otherwise (also with no triangle left).
  bool triangulate(const std::vector<Vector2<double>>& points,
                   const std::vector<std::pair<uint32_t, uint32_t>>& constraintEdges, bool withHoles,
                   std::vector<Triangle>& triangles) const;
};

} // namespace util

#endif // VRD_UTIL_CDT_CONSTRAINEDTRIANGULATOR_H
