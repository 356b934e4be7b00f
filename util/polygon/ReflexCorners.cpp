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
#include "util/polygon/RingRayHits.h"

#include <cmath>
#include <limits>

namespace util {

namespace {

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

/// The cast shared by both queries. Edges that end at \p skipA or \p skipB
/// are skipped (pass n or more for none); a hit counts when its ray
/// parameter exceeds \p minParameter.
void castAgainstRing(const std::vector<Vector2<double>>& points, const Vector2<double>& o, const Vector2<double>& d,
                     size_t skipA, size_t skipB, bool facing, double minParameter, Vector2<double>& hitPoint,
                     int& hitEdge) {
  const size_t n = points.size();
  detail::RayHit proper, near;
  for (size_t i = 0; i < n; ++i) {
    double r = 0.0;
    const detail::EdgeMeeting meeting = detail::meetEdge(points, i, o, d, skipA, skipB, facing, minParameter, r);
    if (meeting == detail::EdgeMeeting::None)
      continue;
    if (meeting == detail::EdgeMeeting::Proper && r < proper.r) {
      proper = {r, static_cast<int>(i), o + d * r};
    } else if (r < near.r) {
      near = {r, static_cast<int>(i), o + d * r};
    }
  }
  detail::chooseRayHit(points, proper, near, hitPoint, hitEdge);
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
