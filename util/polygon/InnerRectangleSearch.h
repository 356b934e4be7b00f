//===- util/polygon/InnerRectangleSearch.h - Rectangles by boundary contact -===//
//
// Finds a large axis-parallel rectangle inside a polygon with holes by
// enumerating the ways its sides and corners can rest on boundary vertices
// and edges, keeping the best admissible candidate. Every offered candidate
// costs a pass over all rings and the enumeration visits all ordered
// quadruples of boundary points: suited to small polygons only.
//
//===----------------------------------------------------------------------===//
#ifndef UTIL_POLYGON_INNERRECTANGLESEARCH_H
#define UTIL_POLYGON_INNERRECTANGLESEARCH_H

#include "util/polygon/AxisRectangle2d.h"
#include "util/polygon/Polygon2d.h"
#include "util/polygon/PolygonEdge2d.h"
#include "util/polygon/PolygonVertex2d.h"

#include <memory>
#include <vector>

namespace util {

class InnerRectangleSearch {
public:
  /// Copies of the rings, counter-clockwise and centred on the outer
  /// ring's centroid; the region is only read.
  explicit InnerRectangleSearch(const Polygon2DUtils::Polygon2dWithHoles& region);

  /// Runs the enumeration once; answers whether a rectangle was found. A
  /// region whose outer ring or a hole is null finds nothing.
  bool run();
  /// The best rectangle's corners in the input's frame and orientation, or
  /// four points at the origin when nothing was found.
  Polygon2d resultPolygon() const;

  /// Takes \p candidate as the best one when nothing better is known, it is
  /// clear of every ring and its centre lies in the region. A candidate that
  /// ties the best replaces it. Answers whether it was taken.
  bool offer(const AxisRectangle2d& candidate);

  const AxisRectangle2d& best() const { return mBest; }

private:
  struct SideRoles;

  void addRing(const Polygon2d& ring);
  void tryPair(size_t i, size_t j);
  void tryTriple(size_t i, size_t j, size_t k);
  void tryQuadruple(size_t i, size_t j, size_t k, size_t l);
  /// A corner sliding along \p slide, dragging a corner on \p dragged and,
  /// with \p lead, one on that edge; side S0 from \p vertex otherwise.
  void trySliding(const PolygonVertex2d* vertex, const PolygonEdge2d* lead, const PolygonEdge2d& slide,
                  const PolygonEdge2d& dragged, const SideRoles& s);
  void tryFourEdges(size_t i, size_t j, size_t k, size_t l);
  void tryFollowing(const size_t (&index)[4]);

  std::shared_ptr<Polygon2d> mOuter;
  std::vector<std::shared_ptr<Polygon2d>> mHoles;
  AxisRectangle2d mBest;
  bool mCounterClockwise = true;
  Vector2<double> mCentroid{0.0, 0.0};
  bool mHasNullRing = false;
  std::vector<PolygonEdge2d> mEdges;
  std::vector<PolygonVertex2d> mVertices;
};

} // namespace util

#endif // UTIL_POLYGON_INNERRECTANGLESEARCH_H
