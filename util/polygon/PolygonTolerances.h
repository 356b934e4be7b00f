//===- util/polygon/PolygonTolerances.h - Tolerances of the 2D algorithms -===//
//
// Every tolerance of the planar polygon algorithms, with its strictness.
// Each algorithm's comment says whether it compares with < or <=.
//
//===----------------------------------------------------------------------===//
#ifndef UTIL_POLYGON_POLYGONTOLERANCES_H
#define UTIL_POLYGON_POLYGONTOLERANCES_H

namespace util {

/// A length or denominator at or below this counts as zero (normalisation
/// divides only when the length is strictly greater).
constexpr double kPolygonZeroLength = 1e-25;

/// A point this close to a line or another point is on it or the same point.
constexpr double kPolygonPointTolerance = 8e-4;

/// kPolygonPointTolerance squared, for comparisons of squared distances.
constexpr double kPolygonPointToleranceSquared = 6.4e-7;

/// A piece whose area (half its signedArea) is at or below this is dropped.
constexpr double kPolygonMinPieceArea = 1e-6;

/// Two rectangle areas or extents count as different only when they differ
/// by strictly more than this fraction of the larger magnitude.
constexpr double kRectangleRelativeTolerance = 1e-5;

/// 0.1 degree in radians: a face's next edge must turn strictly more than
/// this further from the reference direction to give up the first place.
constexpr double kFaceStartTurnTolerance = 0.0017453292519943296;

} // namespace util

#endif // UTIL_POLYGON_POLYGONTOLERANCES_H
