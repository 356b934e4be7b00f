//===- core/massing/PlaneRoofs.h - Roofs over the highest face ------------===//
#ifndef VRD_CORE_MASSING_PLANEROOFS_H
#define VRD_CORE_MASSING_PLANEROOFS_H

#include <cstddef>
#include <cstdint>

class Shape;

namespace massing {

/// Where the face a plane roof is built over lies.
struct RoofBaseFace {
  size_t mMesh = 0;
  uint32_t mFace = 0;
};

/// The highest face of \p shape's geometry that faces up (its normal's y
/// positive and not smaller in size than x or z, in the proxy's placement),
/// by the mean y of its corners; of equally high faces the first. Without
/// such a face the first outer face. False when there is no outer face or
/// the chosen face has fewer than three corners.
bool findRoofBaseFace(const Shape& shape, RoofBaseFace& out);

/// roofPyramid(RoofValueType, float) and roofPyramid(float).
void installPlaneRoofRows();

} // namespace massing

#endif // VRD_CORE_MASSING_PLANEROOFS_H
