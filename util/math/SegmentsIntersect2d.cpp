//===- util/math/SegmentsIntersect2d.cpp - Crossing at a shared vertex ---===//
#include "util/math/SegmentsIntersect2d.h"

namespace util {

// Decides from the signs of five cross products whether the second passage changes sides at the
// corner x-v-y.
static int crossSign(const Vector2<double>& a, const Vector2<double>& b) {
  const double c = a.x * b.y - a.y * b.x;
  return c > 0 ? 1 : (c < 0 ? -1 : 0);
}

bool segmentsIntersect2d(const Vector2<double>& x, const Vector2<double>& v, const Vector2<double>& y,
                         const Vector2<double>& p, const Vector2<double>& n) {
  const int g = crossSign(y - v, x - v);
  const int m = crossSign(p - v, x - v);
  const int r = crossSign(n - v, x - v);
  const int u = crossSign(p - y, v - y);
  const int w = crossSign(n - y, v - y);
  if (g == 0) // the first passage runs straight through v
    return !(m == r && m != 0);
  // Inside means within the corner's angle below 180 degrees: with v at the origin, x = (1, 0) and
  // y = (0, 1), g is -1 and p = (1, 1) gives m = u = -1.
  const bool pInside = m == g && u == g;
  const bool nInside = r == g && w == g;
  if (pInside != nInside)
    return true;
  if (pInside)
    return false;
  // Neither end is strictly inside; one lying along an arm counts as crossing.
  const int ng = -g;
  if (!(m != 0 && (u != 0 || m == ng)) && !(m == 0 && u == ng))
    return true;
  if (r != 0)
    return w != 0 ? false : r != ng;
  return w != ng;
}

} // namespace util
