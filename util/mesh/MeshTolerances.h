//===- util/mesh/MeshTolerances.h - Fixed limits of the mesh kernel -------===//
//
// Every limit the kernel applies itself, with its strictness. Tolerances that
// callers pass are not defaults here: the kernel has none.
//
//===----------------------------------------------------------------------===//
#ifndef UTIL_MESH_MESHTOLERANCES_H
#define UTIL_MESH_MESHTOLERANCES_H

#include "util/math/MathTolerances.h"

#include <limits>

namespace util {

/// A trim plane whose edge rises less than this (|d.y| <, strictly) is
/// horizontal; one whose horizontal extent is at most this is vertical.
constexpr double kTrimPlaneFlat = 1e-8;

/// Trim planes steeper than this many degrees from the vertical (strictly
/// below) are vertical; the rest horizontal.
constexpr double kTrimPlaneVerticalDegrees = 50.0;

/// Corners turning by less than this many degrees are not tested for
/// planarity (nearly straight corners have no reliable turning axis).
constexpr double kPlanarTestMinTurnDegrees = 2.0;

/// A right angle in radians, the rectangularity test's target.
constexpr double kHalfPi = 1.5707963267948966;

/// The chord form of the corner angle gives an exact right angle 1 ulp
/// above pi/2; two ulps of slack keep a tolerance of 0 meaningful.
constexpr double kRightAngleRounding = 4.440892098500626e-16;

/// The start value of uv ranges: the largest single-precision value.
constexpr double kLargestFloat = static_cast<double>(std::numeric_limits<float>::max());

} // namespace util

#endif // UTIL_MESH_MESHTOLERANCES_H
