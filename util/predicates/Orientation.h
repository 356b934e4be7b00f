//===- util/predicates/Orientation.h - Exact orientation tests ------------===//
//
// Orientation of three points in the plane and of four points in space,
// with a sign that is always exact: a cheap floating-point filter decides
// almost every call, and nearly degenerate input goes on through stages of
// growing precision down to exact expansion arithmetic. Only the sign of a
// result means anything; no stage allocates, and any number of threads may
// call them at once.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_UTIL_PREDICATES_ORIENTATION_H
#define VRD_UTIL_PREDICATES_ORIENTATION_H

#include "util/predicates/PredicateConstants.h"

#include "util/Vector.h"

#include <cmath>

namespace util {

/// The later stages of orient2d, for input its filter could not decide;
/// \p detsum is |detleft| + |detright| of the first stage.
double orient2dAdapt(const double* a, const double* b, const double* c, double detsum);

/// The later stages of orient3d; \p permanent is the first stage's bound
/// of the determinant's terms.
double orient3dAdapt(const double* a, const double* b, const double* c, const double* d, double permanent);

/// (ax − cx)(by − cy) − (ay − cy)(bx − cx), or a value of the same sign, for
/// the points a, b, c of two doubles each: positive when they run
/// counter-clockwise, negative when clockwise, exactly 0 when collinear.
inline double orient2d(const double* a, const double* b, const double* c) {
  const double detleft = (a[0] - c[0]) * (b[1] - c[1]);
  const double detright = (a[1] - c[1]) * (b[0] - c[0]);
  const double det = detleft - detright;
  double detsum;
  if (detleft > 0.0) {
    if (detright <= 0.0)
      return det;
    detsum = detleft + detright;
  } else if (detleft < 0.0) {
    if (detright >= 0.0)
      return det;
    detsum = -detleft - detright;
  } else {
    return det;
  }
  const double errbound = predicates::kPredicateConstants.ccwerrboundA * detsum;
  if (det >= errbound || -det >= errbound)
    return det;
  return orient2dAdapt(a, b, c, detsum);
}

/// The determinant of the rows a − d, b − d, c − d, or a value of the same
/// sign, for points of three doubles each: positive when d lies below the
/// plane through a, b, c (the side from which they appear clockwise),
/// negative above it, exactly 0 when the four are coplanar.
inline double orient3d(const double* a, const double* b, const double* c, const double* d) {
  const double adx = a[0] - d[0], bdx = b[0] - d[0], cdx = c[0] - d[0];
  const double ady = a[1] - d[1], bdy = b[1] - d[1], cdy = c[1] - d[1];
  const double adz = a[2] - d[2], bdz = b[2] - d[2], cdz = c[2] - d[2];
  const double bdxcdy = bdx * cdy, cdxbdy = cdx * bdy;
  const double cdxady = cdx * ady, adxcdy = adx * cdy;
  const double adxbdy = adx * bdy, bdxady = bdx * ady;
  const double det = adz * (bdxcdy - cdxbdy) + bdz * (cdxady - adxcdy) + cdz * (adxbdy - bdxady);
  const double permanent = (std::fabs(bdxcdy) + std::fabs(cdxbdy)) * std::fabs(adz) +
                           (std::fabs(cdxady) + std::fabs(adxcdy)) * std::fabs(bdz) +
                           (std::fabs(adxbdy) + std::fabs(bdxady)) * std::fabs(cdz);
  const double errbound = predicates::kPredicateConstants.o3derrboundA * permanent;
  // Strict, unlike orient2d: a determinant exactly at the bound goes on.
  if (det > errbound || -det > errbound)
    return det;
  return orient3dAdapt(a, b, c, d, permanent);
}

/// The exact side of \p c against the line from \p a to \p b: 1 when a, b, c
/// run counter-clockwise, -1 clockwise, 0 collinear.
inline int orientationSign(const Vector2<double>& a, const Vector2<double>& b, const Vector2<double>& c) {
  const double pa[2] = {a.x, a.y};
  const double pb[2] = {b.x, b.y};
  const double pc[2] = {c.x, c.y};
  const double d = orient2d(pa, pb, pc);
  return d > 0 ? 1 : (d < 0 ? -1 : 0);
}

} // namespace util

#endif // VRD_UTIL_PREDICATES_ORIENTATION_H
