//===- util/mesh/MeshTolerances.h - Fixed limits of the mesh kernel -------===//
//
// Every limit the kernel applies itself, with its strictness. Tolerances that
// callers pass are not defaults here: the kernel has none.
//
//===----------------------------------------------------------------------===//
#ifndef UTIL_MESH_MESHTOLERANCES_H
#define UTIL_MESH_MESHTOLERANCES_H

#include "util/math/MathTolerances.h"

namespace util {

/// A trim plane whose edge rises less than this (|d.y| <, strictly) is
/// horizontal; one whose horizontal extent is at most this is vertical.
constexpr double kTrimPlaneFlat = 1e-8;

/// Trim planes steeper than this many degrees from the vertical (strictly
/// below) are vertical; the rest horizontal.
constexpr double kTrimPlaneVerticalDegrees = 50.0;

} // namespace util

#endif // UTIL_MESH_MESHTOLERANCES_H
