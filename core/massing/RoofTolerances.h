//===- core/massing/RoofTolerances.h - Fixed values the roofs share -------===//
#ifndef VRD_CORE_MASSING_ROOFTOLERANCES_H
#define VRD_CORE_MASSING_ROOFTOLERANCES_H

#include <cstdint>

namespace massing {

constexpr double kDegreesToRadians = 0.017453292519943295;

/// The cleaning's duplicate rule for welded roof pieces: faces repeating
/// another's corner cycle in the same order go.
constexpr uint32_t kSameOrientation = 1;

} // namespace massing

#endif // VRD_CORE_MASSING_ROOFTOLERANCES_H
