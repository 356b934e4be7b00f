//===- util/polygon/ReflexCorners.cpp - Reflex corners and extension rays -===//
//
// The queries both convex decompositions cut with. A ray's hit just beyond
// an edge's end (within 8e-4) is second-class: it wins only when no proper
// hit lies before it, so a ray through a corner answers the proper hit on
// one of the two edges there instead of a near miss on a third.
//
//===----------------------------------------------------------------------===//
#include "util/GeometryUtils.h"
#include "util/polygon/Polygon2d.h"
#include "util/polygon/PolygonTolerances.h"

#include <cmath>
#include <limits>

namespace util {

namespace {

/// The start value of both ray parameters: the largest float.
constexpr double kNoHitParameter = static_cast<double>(std::numeric_limits<float>::max());

/// A near hit loses to a proper hit on a neighbouring edge closer than this.
constexpr double kNeighbourHitDistance = 0.0016;

constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr double kDegreesPerRadian = 57.29577951308232;

/// sin²(1°), the squared turn below which a corner counts as straight. A
/// function-local static: initialised once, safely across threads.
double straightTurnSquared() {
  static const double value = [] {
    const double s = std::sin(kRadiansPerDegree);
    return s * s;
  }();
  return value;
}

struct RayHit {
  double r = kNoHitParameter;
  int edge = -1;
  Vector2<double> point;
};

/// Whether edges \p i and \p j have an end at one position. A ring that
/// bridges a hole visits the bridge's corners twice, so edges that meet
/// there are neighbours without being next to each other in the ring.
bool shareCorner(const std::vector<Vector2<double>>& points, size_t i, size_t j) {
  const size_t n = points.size();
  const Vector2<double>& a0 = points[i];
  const Vector2<double>& a1 = points[(i + 1) % n];
  const Vector2<double>& b0 = points[j];
  const Vector2<double>& b1 = points[(j + 1) % n];
  return a0 == b0 || a0 == b1 || a1 == b0 || a1 == b1;
}

/// The cast shared by both queries. Edges that end at \p skipA or \p skipB
/// are skipped (pass n or more for none); a hit counts when its ray
/// parameter exceeds \p minParameter.
void castAgainstRing(const std::vector<Vector2<double>>& points, const Vector2<double>& o, const Vector2<double>& d,
                     size_t skipA, size_t skipB, bool facing, double minParameter, Vector2<double>& hitPoint,
                     int& hitEdge) {
  const size_t n = points.size();
  RayHit proper, near;
  for (size_t i = 0; i < n; ++i) {
    const size_t j = (i + 1) % n;
    if (i == skipA || j == skipA || i == skipB || j == skipB)
      continue;
    const Vector2<double>& p = points[i];
    const Vector2<double> e = points[j] - p;
    const double length = std::sqrt(e.x * e.x + e.y * e.y);
    if (facing) {
      const double nx = -e.y / length, ny = e.x / length;
      // Written so that a NaN distance skips the edge as well.
      if (!((o.x - p.x) * nx + (o.y - p.y) * ny >= kPolygonPointTolerance))
        continue;
    }
    const double endTolerance = length >= kPolygonPointTolerance ? kPolygonPointTolerance / length : 0.0;
    // The two denominators differ in sign, as do the two numerators: s is
    // the edge parameter, r the ray parameter.
    const double den = e.x * d.y - e.y * d.x;
    if (std::fabs(den) < kPolygonZeroLength)
      continue;
    const double s = ((p.y - o.y) * d.x - (p.x - o.x) * d.y) / den;
    const bool isProper = s >= 0.0 && s <= 1.0;
    const bool isNear = (-endTolerance < s && s < 0.0) || (1.0 < s && s < 1.0 + endTolerance);
    if (!isProper && !isNear)
      continue;
    const double rDen = d.x * e.y - d.y * e.x;
    if (std::fabs(rDen) < kPolygonZeroLength)
      continue;
    const double r = ((o.y - p.y) * e.x - (o.x - p.x) * e.y) / rDen;
    if (!(r > minParameter))
      continue;
    if (isProper && r < proper.r) {
      proper = {r, static_cast<int>(i), o + d * r};
    } else if (r < near.r) {
      near = {r, static_cast<int>(i), o + d * r};
    }
  }

  const RayHit* answer = &proper;
  if (near.edge >= 0 && near.r < proper.r) {
    answer = &near;
    if (proper.edge >= 0) {
      const Vector2<double> gap = proper.point - near.point;
      const size_t nearEdge = static_cast<size_t>(near.edge), properEdge = static_cast<size_t>(proper.edge);
      const bool neighbours = (nearEdge + 1) % n == properEdge || (properEdge + 1) % n == nearEdge ||
                              shareCorner(points, nearEdge, properEdge);
      if (neighbours && gap.x * gap.x + gap.y * gap.y < kNeighbourHitDistance * kNeighbourHitDistance)
        answer = &proper;
    }
  }
  hitEdge = answer->edge;
  if (answer->edge >= 0)
    hitPoint = answer->point;
}

} // namespace

bool Polygon2d::isReflexCorner(size_t i) const {
  const size_t n = mPoints.size();
  if (n <= 3 || i >= n)
    return false;
  Vector2<double> in = mPoints[i] - mPoints[(i + n - 1) % n];
  Vector2<double> out = mPoints[(i + 1) % n] - mPoints[i];
  double length = 0.0;
  normalizeSafe2d(in, length);
  normalizeSafe2d(out, length);
  const double c = in.x * out.y - in.y * out.x;
  if (!(c * c >= straightTurnSquared()))
    return false;
  return c < 0.0;
}

void Polygon2d::castEdgeExtension(size_t a, size_t b, Vector2<double>& hitPoint, int& hitEdge, bool facing) const {
  const size_t n = mPoints.size();
  if (a >= n || b >= n) {
    hitEdge = -1;
    return;
  }
  castAgainstRing(mPoints, mPoints[b], mPoints[a] - mPoints[b], a, b, facing, 1.0, hitPoint, hitEdge);
}

void Polygon2d::castRay(const Vector2<double>& start, const Vector2<double>& direction, Vector2<double>& hitPoint,
                        int& hitEdge) const {
  const size_t none = mPoints.size();
  castAgainstRing(mPoints, start, direction, none, none, true, 0.0, hitPoint, hitEdge);
}

double cornerAngleDegrees(const Vector2<double>& a, const Vector2<double>& o, const Vector2<double>& b) {
  Vector2<double> u = a - o, v = b - o;
  double length = 0.0;
  normalizeSafe2d(u, length);
  normalizeSafe2d(v, length);
  return angleBetweenUnitVectors({u.x, u.y, 0.0}, {v.x, v.y, 0.0}) * kDegreesPerRadian;
}

} // namespace util
