//===- util/polygon/BoundaryChain2d.h - Boundary between extreme vertices -===//
#ifndef UTIL_POLYGON_BOUNDARYCHAIN2D_H
#define UTIL_POLYGON_BOUNDARYCHAIN2D_H

#include "util/polygon/LineSegment2d.h"

#include <vector>

namespace util {

/// The edges between two extreme vertices in vertex order, with the edges
/// just before and after. Its vertices are the edges' start points and the
/// end vertex; an empty chain has one vertex, the end of `before`.
struct BoundaryChain2d {
  LineSegment2d before;
  LineSegment2d after;
  std::vector<LineSegment2d> edges;
  double length = 0.0;

  void addEdge(const Vector2<double>& p, const Vector2<double>& q);

  /// The point at arc-length share \p t in [0, 1]; past the end, the end.
  Vector2<double> pointAt(double t) const;
  /// The arc-length share at which the chain reaches \p x: -1 before the
  /// start's side, 2 beyond the end's, 1 when no edge reaches it, 0 for an
  /// empty chain.
  double paramAtX(double x) const;
  double paramAtY(double y) const;
};

} // namespace util

#endif // UTIL_POLYGON_BOUNDARYCHAIN2D_H
