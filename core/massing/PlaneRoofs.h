//===- core/massing/PlaneRoofs.h - Roofs over the highest face ------------===//
#ifndef VRD_CORE_MASSING_PLANEROOFS_H
#define VRD_CORE_MASSING_PLANEROOFS_H

#include <cstddef>
#include <cstdint>

class Processor;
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

/// The gable index that selects no gable end, whatever the edge count.
constexpr int32_t kNoGableEnd = INT32_MIN;

/// Roofs the highest upward face of the current shape by plane cuts: type
/// 0 pyramid, 1 hip, 2 gable. With \p checkIndex the gable index applies
/// only to a single convex face without holes; otherwise, and when a gable
/// cut empties a face, the skeleton gable roof answers instead. True when
/// the geometry was replaced.
bool planeRoof(Processor& processor, int32_t type, double value, bool byHeight, double eaveOverhang,
               double gableOverhang, int32_t gableIndex, bool checkIndex);

/// roof(RoofType, float), roof(RoofTypeGable, float, float), the indexed
/// roofGable and roofPyramid(RoofValueType, float) and roofPyramid(float).
void installPlaneRoofRows();

} // namespace massing

#endif // VRD_CORE_MASSING_PLANEROOFS_H
