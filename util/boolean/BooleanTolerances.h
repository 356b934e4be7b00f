//===- util/boolean/BooleanTolerances.h - Fixed limits of the booleans ----===//
//
// Every limit the mesh boolean engine applies itself, with its strictness.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_UTIL_BOOLEAN_BOOLEANTOLERANCES_H
#define VRD_UTIL_BOOLEAN_BOOLEANTOLERANCES_H

namespace util {

/// Each operand's box grows by this on every side before the box test; and
/// the whole input is flat when its extent along the first face normal is
/// at most this (strictly greater is not flat).
constexpr double kBooleanBoxGrowth = 0.0008;
constexpr double kBooleanFlatExtent = 0.0008;

/// cos(0.01): two faces around a segment are coplanar when the dot product
/// of their normals is strictly above this (or strictly below its negative).
/// Written out so that it holds before any start-up code runs; a test checks
/// it against std::cos(0.01).
constexpr double kBooleanCoplanarCosine = 0.9999500004166653;

/// A solid-angle sum strictly above 3.9 pi puts a point inside.
constexpr double kBooleanInsideWinding = 12.252211349000193;
/// A sum whose magnitude is strictly below 0.1 pi puts it outside (unless
/// the other operand is an inverted closed surface).
constexpr double kBooleanOutsideWinding = 0.3141592653589793;

/// The result clean-up: edges up to this length collapse.
constexpr double kBooleanShortEdge = 0.0008;
/// The result clean-up: thin corners below this many degrees whose height is
/// within kBooleanZeroAngleHeight (0.0008 times the square root of one
/// half) go.
constexpr double kBooleanZeroAngleDegrees = 45.0;
constexpr double kBooleanZeroAngleHeight = 0.000565685424949238;

} // namespace util

#endif // VRD_UTIL_BOOLEAN_BOOLEANTOLERANCES_H
