//===- core/massing/SkeletonRoofs.h - Straight-skeleton roofs over faces --===//
#ifndef VRD_CORE_MASSING_SKELETONROOFS_H
#define VRD_CORE_MASSING_SKELETONROOFS_H

#include <cstdint>

class Processor;

namespace massing {

/// Values of the rule language's RoofValueType enumeration.
enum RoofValueType : int32_t { ROOF_BY_ANGLE = 0, ROOF_BY_HEIGHT = 1 };

/// Replaces the current shape's geometry by a skeleton roof over every
/// face, each face kept as the roof's reversed bottom. \p mode 0 hip, 1 hip
/// with levelled ridges, 2 gable, 3 gable with levelled ridges; \p value the
/// slope in degrees, or the height with \p byHeight. Answers false, after a
/// warning and with the shape untouched, for a refused mode, value or face.
bool Roof2(Processor& processor, int32_t mode, double value, bool byHeight, double eaveOverhang, double gableOverhang);

/// roofGable and roofHip in their fourteen skeleton forms.
void installSkeletonRoofRows();

} // namespace massing

#endif // VRD_CORE_MASSING_SKELETONROOFS_H
