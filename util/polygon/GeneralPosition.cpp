//===- util/polygon/GeneralPosition.cpp - Shared coordinates and parallels -===//
#include "util/GeometryUtils.h"
#include "util/polygon/Polygon2d.h"
#include "util/polygon/PolygonRandom.h"
#include "util/polygon/PolygonTolerances.h"

#include <algorithm>
#include <cmath>

namespace util {

namespace {

/// Vertices closer than this in x or in y share a coordinate.
constexpr double kDistinctCoordinate = 0.001;
/// Edge directions within this many degrees (or of its supplement) are parallel.
constexpr double kParallelDegrees = 0.1;

// Values near zero are returned as they are, which avoids dividing 0 by 0 and makes the resulting
// step vanish.
double signOrSelf(double d) {
  return std::abs(d) > kPolygonZeroLength ? d / std::abs(d) : d;
}

} // namespace

// Retries an outside point after moving it towards the mean of the vertices by the given share:
// with factor 0.01 and the mean at (0,0), (10,0) becomes (9.9,0). On failure the point keeps its
// value.
bool Polygon2d::pullInside(Vector2<double>& point, double factor) const {
  if (pointInPolygon2d(point, *this))
    return true;
  if (mPoints.empty())
    return false;
  Vector2<double> c{0.0, 0.0};
  for (const Vector2<double>& p : mPoints)
    c = c + p;
  c = c * (1.0 / static_cast<double>(mPoints.size()));
  const Vector2<double> moved = c + (point - c) * (1.0 - factor);
  // The mean of a non-convex polygon's vertices may lie outside it, so the moved point has to be
  // tested again.
  if (!pointInPolygon2d(moved, *this))
    return false;
  point = moved;
  return true;
}

// Compares every pair of vertices, not just neighbours; x values of 1.0 and 1.0005 already fail.
bool Polygon2d::hasDistinctCoordinates() const {
  const size_t n = mPoints.size();
  for (size_t i = 0; i < n; ++i)
    for (size_t j = i + 1; j < n; ++j)
      if (std::abs(mPoints[i].x - mPoints[j].x) < kDistinctCoordinate ||
          std::abs(mPoints[i].y - mPoints[j].y) < kDistinctCoordinate)
        return false;
  return true;
}

bool Polygon2d::hasNoParallelEdges() const {
  const size_t n = mPoints.size();
  std::vector<Vector3<double>> directions;
  directions.reserve(n);
  for (size_t k = 0; k < n; ++k) {
    Vector2<double> d = mPoints[(k + 1) % n] - mPoints[k];
    double length = 0.0;
    normalizeSafe2d(d, length);
    directions.push_back({d.x, d.y, 0.0});
  }
  for (size_t i = 0; i < n; ++i)
    for (size_t j = i + 1; j < n; ++j) {
      const double e = angleBetweenUnitVectors(directions[i], directions[j]) * kRadiansToDegrees;
      // Folds opposite directions together: 179.95 degrees becomes 0.05 and counts as parallel.
      if (std::min(e, 180.0 - e) < kParallelDegrees)
        return false;
    }
  return true;
}

void Polygon2d::jitterTowardsCentre(PolygonRandom& random, double amplitude) {
  if (mPoints.empty())
    return;
  // The mean and the extents are taken before any vertex moves, so every vertex is shifted against
  // the same frame.
  double cx = 0.0, cy = 0.0;
  double xmin = mPoints[0].x, xmax = xmin, ymin = mPoints[0].y, ymax = ymin;
  for (const Vector2<double>& p : mPoints) {
    cx += p.x, cy += p.y;
    xmin = std::min(xmin, p.x), xmax = std::max(xmax, p.x);
    ymin = std::min(ymin, p.y), ymax = std::max(ymax, p.y);
  }
  cx /= static_cast<double>(mPoints.size());
  cy /= static_cast<double>(mPoints.size());
  const double width = xmax - xmin;
  const double height = ymax - ymin;
  for (Vector2<double>& p : mPoints) {
    const double u = random.fraction();
    const double v = random.fraction();
    // Each axis moves by a random share of amplitude times the polygon's extent, whatever the
    // distance to the centre. With amplitude 0.001, width 200 and u = 0.5, x shifts by 0.1.
    p = {p.x + signOrSelf(cx - p.x) * u * amplitude * width, p.y + signOrSelf(cy - p.y) * v * amplitude * height};
  }
}

} // namespace util
