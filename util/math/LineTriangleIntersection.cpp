//===- util/math/LineTriangleIntersection.cpp - Line against triangle -----===//
#include "util/GeometryUtils.h"
#include "util/math/MathTolerances.h"

#include <cmath>

namespace util {

// Solves origin + t * direction = v0 + u * e1 + v * e2 by Cramer's rule, returning false as soon
// as the determinant, u or v rules out a hit.
bool intersectLineTriangle(const Vector3<double>& origin, const Vector3<double>& direction, const Vector3<double>& v0,
                           const Vector3<double>& v1, const Vector3<double>& v2, double& u, double& v, double& t) {
  const Vector3<double> e1 = v1 - v0, e2 = v2 - v0;
  const Vector3<double> q = direction.cross(e2);
  const double det = e1.dot(q);
  // Negated so that a NaN determinant also counts as a miss.
  if (!(std::fabs(det) >= kLineTriangleMinDeterminant))
    return false;
  const Vector3<double> s = origin - v0;
  u = s.dot(q) / det;
  if (u < 0.0 || u > 1.0)
    return false;
  const Vector3<double> r = s.cross(e1);
  v = direction.dot(r) / det;
  if (v < 0.0 || u + v > 1.0)
    return false;
  // t may be negative: hits behind origin count too.
  t = e2.dot(r) / det;
  return true;
}

} // namespace util
