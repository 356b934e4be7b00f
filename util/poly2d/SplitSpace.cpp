//===- util/poly2d/SplitSpace.cpp - Coordinates along a split direction ---===//
#include "util/poly2d/SplitSpace.h"

#include <limits>

namespace util {
namespace poly2d {

// Projects a polygon point onto the split direction and its normal, and the derived form subtracts
// its offset from that result; setPolygon must be called first, and a missing position column
// gives NaN from both forms.
Vector2<double> TransformToSplitSpace0::transform(uint32_t index) {
  if (mPolygon->mPosition2D == nullptr) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    return {nan, nan};
  }
  const Vector2<double>& p = mPolygon->mPosition2D->mData[index];
  return {p.x * mDirection.x + p.y * mDirection.y, p.x * mNormal.x + p.y * mNormal.y};
}

Vector2<double> TransformToSplitSpace::transform(uint32_t index) {
  const Vector2<double> p = TransformToSplitSpace0::transform(index);
  return {p.x - mOffset.x, p.y - mOffset.y};
}

} // namespace poly2d
} // namespace util
