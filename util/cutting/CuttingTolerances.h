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

// The uv insertion (insertMeshAlongUV).
/// uv coordinates closer than this to an integer become it (strictly).
constexpr double kAlongUVSnap = 0.001;
/// Asset vertices with x or z below this or above 1 minus it lie on the
/// border of their cell (strictly).
constexpr double kAlongUVBorder = 0.001;
/// uv corners closer than this to the chord of their neighbours, or with
/// neighbours closer than this to each other, are dropped (strictly).
constexpr double kAlongUVCornerTolerance = 1e-5;
/// Twice-areas of a uv polygon: below the first it has none, above the
/// second it is too large (both strictly).
constexpr double kAlongUVMinTwiceArea = 1e-25;
constexpr double kAlongUVMaxTwiceArea = 20000.0;
/// The cell side tolerance and the plane-distance tolerance of the cuts.
constexpr double kAlongUVCutTolerance = 1e-5;
/// The asset counts as tall when its height extent times the height factor
/// exceeds this in magnitude (strictly); marked vertices closer than it
/// are welded.
constexpr double kAlongUVWeldDistance = 0.0032;
/// A bilinear quadratic coefficient below this in magnitude is solved as
/// linear (strictly).
constexpr double kAlongUVLinearCoefficient = 1e-6;

} // namespace util

#endif // UTIL_CUTTING_CUTTINGTOLERANCES_H
