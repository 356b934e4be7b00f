//===- util/cutting/CuttingTolerances.h - Fixed limits of the cuts --------===//
//
// The limits the cutting kernels apply themselves, with their strictness.
// Distances on the cut are snapped to exactly 0 by the producers of the
// distance fields, not here.
//
//===----------------------------------------------------------------------===//
#ifndef UTIL_CUTTING_CUTTINGTOLERANCES_H
#define UTIL_CUTTING_CUTTINGTOLERANCES_H

namespace util {

/// Split vertices and perimeter positions closer than this to an existing
/// vertex or corner reuse it (strictly below).
constexpr double kCutVertexReuseDistance = 0.0008;

/// The square of kCutVertexReuseDistance as the comparisons use it
/// (strictly below): 0.0008 itself squares to just above it, so a vertex
/// exactly 0.0008 away is not reused.
constexpr double kCutVertexReuseSquared = 6.4e-7;

/// Cap faces smaller than this in area are dropped (strictly below); the
/// faces-from-cycles step of the mesh kernel applies the same limit.
constexpr double kCapFaceMinArea = 1e-6;

} // namespace util

#endif // UTIL_CUTTING_CUTTINGTOLERANCES_H
