//===- util/poly2d/PolygonPointTransformer.h - Ring points into a graph --===//
//
// Rings enter the edge graph through a transformer that maps a polygon's
// points into the graph's space. The graph never owns one, so it has no
// virtual destructor; deleting through this interface is not allowed.
//
//===----------------------------------------------------------------------===//
#ifndef UTIL_POLY2D_POLYGONPOINTTRANSFORMER_H
#define UTIL_POLY2D_POLYGONPOINTTRANSFORMER_H

#include "util/poly2d/Polygon.h"

#include "util/Vector.h"

namespace util {
namespace poly2d {

class PolygonPointTransformer {
public:
  /// Remembers \p polygon as the one whose points are transformed next.
  virtual void setPolygon(const Polygon& polygon) = 0;
  /// The transformed position of point \p index of that polygon.
  virtual Vector2<double> transform(uint32_t index) = 0;

protected:
  PolygonPointTransformer() = default;
  PolygonPointTransformer(const PolygonPointTransformer&) = default;
  PolygonPointTransformer& operator=(const PolygonPointTransformer&) = default;
  ~PolygonPointTransformer() = default;
};

} // namespace poly2d
} // namespace util

#endif // UTIL_POLY2D_POLYGONPOINTTRANSFORMER_H
