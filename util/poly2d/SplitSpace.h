//===- util/poly2d/SplitSpace.h - Coordinates along a split direction ----===//
//
// Split space: x' = p.d - minX grows along the split direction d and
// y' = p.n - minY across it (n = (-d.y, d.x)), so every input point has
// x', y' >= 0. The offset-free form finds minX and minY.
//
//===----------------------------------------------------------------------===//
#ifndef UTIL_POLY2D_SPLITSPACE_H
#define UTIL_POLY2D_SPLITSPACE_H

#include "util/poly2d/PolygonPointTransformer.h"

namespace util {
namespace poly2d {

/// (p.d, p.n). A polygon without a "position 2D" column maps to NaN.
class TransformToSplitSpace0 : public PolygonPointTransformer {
public:
  explicit TransformToSplitSpace0(const Vector2<double>& direction)
      : mDirection(direction), mNormal(-direction.y, direction.x) {}

  void setPolygon(const Polygon& polygon) override { mPolygon = &polygon; }
  Vector2<double> transform(uint32_t index) override;

protected:
  const Polygon* mPolygon = nullptr;
  Vector2<double> mDirection;
  Vector2<double> mNormal;
};

/// (p.d - minX, p.n - minY).
class TransformToSplitSpace : public TransformToSplitSpace0 {
public:
  TransformToSplitSpace(const Vector2<double>& direction, const Vector2<double>& offset)
      : TransformToSplitSpace0(direction), mOffset(offset) {}

  Vector2<double> transform(uint32_t index) override;

private:
  Vector2<double> mOffset;
};

} // namespace poly2d
} // namespace util

#endif // UTIL_POLY2D_SPLITSPACE_H
