//===- util/math/MathTolerances.h - Fixed limits of the arithmetic --------===//
//
// The limits the vector and frame routines apply themselves. Directions of
// length at most util::kDegenerateLength (1e-25, util/Vector.h) are never
// divided by their length.
//
//===----------------------------------------------------------------------===//
#ifndef UTIL_MATH_MATHTOLERANCES_H
#define UTIL_MATH_MATHTOLERANCES_H

namespace util {

/// A projected reference axis shorter than this (strictly) switches to the
/// fallback world axis in the frame routines.
constexpr double kReferenceAxisMinLength = 8e-4;

/// Lines whose |e x d|² is below this (strictly) count as parallel.
constexpr double kParallelCrossSquared = 1e-8;

/// Closest points farther apart than this squared distance (strictly) mean
/// the lines miss each other.
constexpr double kLinesMeetDistanceSquared = 1e-6;

/// A matrix whose determinant is smaller than this in magnitude (strictly)
/// counts as singular: it is not inverted, and normals are carried by its
/// undivided cofactor matrix instead.
constexpr double kSingularDeterminant = 1e-25;

/// Frames whose z axis has |z.z| below this (strictly) are near the
/// singular case of the closed-form Euler angles and get checked.
constexpr double kEulerCheckZ = 1e-4;

/// A closed-form frame off the given axes by more than this summed length
/// (strictly) is retried on turned axes.
constexpr double kEulerRetryError = 0.1;

/// The turn (degrees about each axis) of the retry.
constexpr double kEulerRetryTurnDegrees = 0.1;

/// Angle components below this magnitude (strictly) count as zero when
/// choosing among equivalent triples.
constexpr double kEulerZeroAngle = 1e-8;

/// A line misses a triangle whose determinant (its doubled area projected
/// along the line) is below this in magnitude (strictly).
constexpr double kLineTriangleMinDeterminant = 1e-5;

} // namespace util

#endif // UTIL_MATH_MATHTOLERANCES_H
