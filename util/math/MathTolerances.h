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

/// Signed plane distances (unnormalised, N·U + d) below this in magnitude
/// (strictly) count as 0 in the triangle/triangle test.
constexpr double kTrianglePlaneZeroDistance = 1e-7;

/// Ray hits of the point-in-mesh test closer than this along the ray count
/// as one crossing.
constexpr double kHitDistanceQuantum = 1e-10;

/// Quantised hit distances from this (2^62) upwards are no longer formed as
/// integers: they are kept as the doubles themselves.
constexpr double kLargestHitKey = 4611686018427387904.0;

/// Simplex features of the distance search whose squared size (segment
/// length, normal length, determinant) is below this (strictly) are
/// degenerate.
constexpr double kDistanceSearchDegenerate = 1e-12;

/// The distance search ends when its bounds lie this close, and answers 0
/// below this distance.
constexpr double kDistanceSearchTolerance = 1e-4;

/// The distance search gives up (answering -1) after this many steps.
constexpr int kDistanceSearchMaxIterations = 50;

/// A box axis whose squared length is at most this is degenerate (length
/// about 1.1e-5).
constexpr double kBoxDegenerateAxisSquared = 1.2099999994445536e-10;

/// An angle-weighted normal sum shorter than this (strictly) has cancelled
/// out; the vertex takes the direction away from its edges instead.
constexpr double kOffsetCancelledNormalLength = 0.01;

/// Offset directions are turned until every incident face sees them at a
/// cosine of at least this.
constexpr double kOffsetMinFaceCosine = 0.05;

} // namespace util

#endif // UTIL_MATH_MATHTOLERANCES_H
