//===- core/massing/RoofAutoTags.h - The roof and taper auto-tags ---------===//
#ifndef VRD_CORE_MASSING_ROOFAUTOTAGS_H
#define VRD_CORE_MASSING_ROOFAUTOTAGS_H

#include <cstddef>

namespace massing {

/// The AutoTag values of taper's family and the roof family. The family
/// tags ("taper", "roof") are removed from a footprint's faces before the
/// operation tags them anew.
constexpr size_t kAutoTagTaper = 5;
constexpr size_t kAutoTagTaperBottom = 6;
constexpr size_t kAutoTagTaperSide = 7;
constexpr size_t kAutoTagRoof = 8;
constexpr size_t kAutoTagRoofBottom = 9;
constexpr size_t kAutoTagRoofSide = 10;
constexpr size_t kAutoTagRoofSideOuter = 11;
constexpr size_t kAutoTagRoofSideInner = 12;
constexpr size_t kAutoTagRoofTop = 13;

} // namespace massing

#endif // VRD_CORE_MASSING_ROOFAUTOTAGS_H
