//===- util/poly2d/Polygon.h - Polygons and multipolygons with columns ---===//
//
// A polygon's points carry arbitrary columns; rings are ranges of points,
// closed implicitly, outer boundaries counter-clockwise and holes clockwise.
// Copies are deep.
//
//===----------------------------------------------------------------------===//
#ifndef UTIL_POLY2D_POLYGON_H
#define UTIL_POLY2D_POLYGON_H

#include "util/poly2d/PropertyDataSet.h"
#include "util/poly2d/PropertyDataVector.h"

#include "util/Vector.h"

#include <memory>
#include <vector>

namespace util {
namespace poly2d {

using PositionColumn = PropertyDataVector<Vector2<double>>;

/// The column id and name of the points' 2D positions.
constexpr uint32_t kPosition2DId = 1;
constexpr const char* kPosition2DName = "position 2D";

struct RingRange {
  uint32_t first;
  uint32_t count;
};

class Polygon {
public:
  /// Starts without points, with the "position 2D" column registered.
  Polygon();
  Polygon(const Polygon& other);
  Polygon& operator=(const Polygon&) = delete;

  /// The "position 2D" column (id 1), created when absent; null when id 1
  /// holds a column of another type.
  PositionColumn* position2D();

  PropertyDataSet mPoints;
  std::vector<RingRange> mRings;
  uint64_t sourceId = 0;
  uint32_t sourceSubId = 0;
  PositionColumn* mPosition2D = nullptr;
};

class MultiPolygon {
public:
  MultiPolygon() = default;
  MultiPolygon(const MultiPolygon& other);
  MultiPolygon& operator=(const MultiPolygon&) = delete;

  std::vector<std::unique_ptr<Polygon>> mPolygons;
};

/// A ring of a polygon: vertex k is element first + k of its positions.
struct RingView {
  const Polygon* polygon;
  uint32_t first;
  uint32_t count;
  const PositionColumn* positions;

  const Vector2<double>& operator[](size_t k) const { return positions->mData[first + k]; }
};

/// The view of ring \p ringIndex; empty when the polygon has no position
/// column or no such ring.
RingView ringView(const Polygon& polygon, size_t ringIndex);

/// Signed area of a ring, positive when counter-clockwise; 0 below three points.
double ringSignedArea(const Polygon& polygon, size_t ringIndex);

/// Whether the ring crosses itself; touching itself at a repeated point
/// without crossing is not a crossing, and a point repeated in place (or
/// the first point repeated at the end) is one corner. Coordinates are
/// compared exactly and sides of lines are exact.
bool ringSelfIntersects(const RingView& ring);

} // namespace poly2d
} // namespace util

#endif // UTIL_POLY2D_POLYGON_H
