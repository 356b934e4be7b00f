//===- core/builtins/FaceSelectors.cpp - Area and orientation selectors as components ===//
#include "core/builtins/FaceSelectors.h"

#include <cstddef>

namespace GC {

namespace {

constexpr int32_t kAllComponents = 12;

// By constant: all, back, bottom, front, left, noStreetSide, object$back,
// object$bottom, object$front, object$left, object$right, object$side,
// object$top, right, side, streetSide, street$front, street$back,
// street$left, street$right, street$side, surface, top, world$down,
// world$east, world$north, world$side, world$south, world$up, world$west.
constexpr int32_t kAreaComponents[] = {12, 2,  6,  1,  3,  42, 20, 24, 19, 21, 22, 29, 23, 4,  11,
                                       41, 43, 44, 45, 46, 47, 12, 5,  35, 32, 30, 40, 31, 34, 33};
// The same names without "all" and "surface".
constexpr int32_t kOrientationComponents[] = {2,  6,  1,  3,  42, 20, 24, 19, 21, 22, 29, 23, 4,  11,
                                              41, 43, 44, 45, 46, 47, 5,  35, 32, 30, 40, 31, 34, 33};

template <std::size_t N> int32_t lookUp(const int32_t (&table)[N], int32_t value) {
  return value >= 0 && static_cast<std::size_t>(value) < N ? table[value] : kAllComponents;
}

} // namespace

int32_t componentOfAreaSelector(int32_t areaSelector) {
  return lookUp(kAreaComponents, areaSelector);
}

int32_t componentOfOrientationSelector(int32_t orientationSelector) {
  return lookUp(kOrientationComponents, orientationSelector);
}

} // namespace GC
