//===- core/builtins/FaceSelectors.h - Area and orientation selectors as components ===//
#ifndef VRD_CORE_BUILTINS_FACESELECTORS_H
#define VRD_CORE_BUILTINS_FACESELECTORS_H

#include <cstdint>

namespace GC {

/// The component selector value ("all" is 12) that an AreaSelector or
/// OrientationSelector constant names; "all", "surface" and any value out
/// of range give 12.
int32_t componentOfAreaSelector(int32_t areaSelector);
int32_t componentOfOrientationSelector(int32_t orientationSelector);

} // namespace GC

#endif // VRD_CORE_BUILTINS_FACESELECTORS_H
