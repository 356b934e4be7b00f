//===- util/math/OBB.cpp - Oriented boxes and convex distance -------------===//
//
// The search works on the difference set A - B, whose support point along d
// is A.support(d) - B.support(-d), and keeps the closest point v found so far
// with the up to three simplex points it was found from. Each step compares
// every feature it tests against the best squared distance of that step and
// takes a closer point at once, so a later feature must beat an earlier one.
//
//===----------------------------------------------------------------------===//
#include "util/OBB.h"
#include "util/math/MathTolerances.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace util {

namespace {

template <typename T> struct ClosestPoint {
  Vector3<T> v;
  T beta;

  /// Segment (p, w): true when the origin's foot lies strictly inside it;
  /// \p closer tells whether that foot replaced v.
  bool segment(const Vector3<T>& p, const Vector3<T>& w, bool& closer) {
    closer = false;
    const Vector3<T> d = w - p;
    const T length2 = d.lengthSquared();
    if (length2 < T(kDistanceSearchDegenerate))
      return false;
    const T lambda = -p.dot(d) / length2;
    if (!(lambda > T(0) && lambda < T(1)))
      return false;
    take(p * (T(1) - lambda) + w * lambda, closer);
    return true;
  }

  /// Triangle (p, q, w): true when the origin's projection onto its plane
  /// has three barycentric coordinates above 0.
  bool triangle(const Vector3<T>& p, const Vector3<T>& q, const Vector3<T>& w, bool& closer) {
    closer = false;
    const Vector3<T> n = (p - w).cross(q - w);
    const T n2 = n.lengthSquared();
    if (n2 < T(kDistanceSearchDegenerate))
      return false;
    // Signed doubled areas of the projected origin against each edge.
    const T bp = q.cross(w).dot(n) / n2;
    const T bq = w.cross(p).dot(n) / n2;
    const T bw = p.cross(q).dot(n) / n2;
    if (!(bp > T(0) && bq > T(0) && bw > T(0)))
      return false;
    take(p * bp + q * bq + w * bw, closer);
    return true;
  }

  void take(const Vector3<T>& x, bool& closer) {
    const T x2 = x.lengthSquared();
    if (beta > x2) {
      beta = x2;
      v = x;
      closer = true;
    }
  }
};

template <typename T> T det3(const Vector3<T>& a, const Vector3<T>& b, const Vector3<T>& c) {
  return a.dot(b.cross(c));
}

/// True when the origin lies strictly inside the tetrahedron (p, q, r, w).
template <typename T>
bool tetrahedronHoldsOrigin(const Vector3<T>& p, const Vector3<T>& q, const Vector3<T>& r, const Vector3<T>& w) {
  const Vector3<T> a = p - w, b = q - w, c = r - w, o = -w;
  const T det = det3(a, b, c);
  if (!(std::fabs(det) >= T(kDistanceSearchDegenerate)))
    return false;
  const T la = det3(o, b, c) / det, lb = det3(a, o, c) / det, lc = det3(a, b, o) / det;
  return la > T(0) && lb > T(0) && lc > T(0) && T(1) - la - lb - lc > T(0);
}

} // namespace

template <typename T> T GJKConvex<T>::distance(const GJKConvex& other) const {
  const T tolerance = T(kDistanceSearchTolerance);
  Vector3<T> v = center() - other.center();
  T delta = v.length();
  T mu = T(0);
  Vector3<T> W[3];
  int g = 0;
  int iterations = 0;
  if (delta > tolerance) {
    while (true) {
      if (iterations >= kDistanceSearchMaxIterations)
        return T(-1);
      const Vector3<T> w = support(-v) - other.support(v);
      mu = std::max(w.dot(v) / delta, mu);
      if (delta - mu <= tolerance)
        break;

      ClosestPoint<T> best{v, std::numeric_limits<T>::max()};
      bool closerW = false;
      best.take(w, closerW);
      switch (g) {
      case 0:
        W[0] = w;
        g = 1;
        break;
      case 1: {
        bool closer = false;
        if (best.segment(W[0], w, closer) && closer) {
          W[1] = w;
          g = 2;
        } else {
          W[0] = w;
        }
        break;
      }
      case 2: {
        bool closer0 = false, closer1 = false, closerT = false;
        const bool in0 = best.segment(W[0], w, closer0);
        const bool in1 = best.segment(W[1], w, closer1);
        if ((in0 || in1) && best.triangle(W[0], W[1], w, closerT) && closerT) {
          W[2] = w;
          g = 3;
        } else if (closer1) {
          W[0] = w;
        } else if (closer0) {
          W[1] = w;
        } else {
          W[0] = w;
          g = 1;
        }
        break;
      }
      default: {
        bool c2 = false, c1 = false, c0 = false, c01 = false, c02 = false, c12 = false;
        const bool in2 = best.segment(W[2], w, c2);
        const bool in1 = best.segment(W[1], w, c1);
        const bool in0 = best.segment(W[0], w, c0);
        bool faceHit = false;
        if (in1 || in0)
          faceHit |= best.triangle(W[0], W[1], w, c01);
        if (in0 || in2)
          faceHit |= best.triangle(W[0], W[2], w, c02);
        if (in2 || in1)
          faceHit |= best.triangle(W[1], W[2], w, c12);
        if (faceHit && tetrahedronHoldsOrigin(W[0], W[1], W[2], w)) {
          best.beta = T(0);
          best.v = Vector3<T>(T(0), T(0), T(0));
          g = 0;
        } else if (c12) {
          W[0] = w;
        } else if (c02) {
          W[1] = w;
        } else if (c01) {
          W[2] = w;
        } else if (c0) {
          W[1] = w;
          g = 2;
        } else if (c1) {
          W[0] = w;
          g = 2;
        } else if (c2) {
          W[0] = W[2];
          W[1] = w;
          g = 2;
        } else {
          W[0] = w;
          g = 1;
        }
        break;
      }
      }
      v = best.v;
      delta = std::sqrt(best.beta);
      ++iterations;
      if (!(delta > tolerance)) {
        if (iterations >= kDistanceSearchMaxIterations)
          return T(-1);
        break;
      }
    }
  }
  return delta < tolerance ? T(0) : delta;
}

template <typename T> OBB<T>::OBB(const Matrix<T>& m) {
  Vector3<T> halves[3];
  for (int i = 0; i < 3; ++i) {
    const Vector3<T> column(m[4 * i], m[4 * i + 1], m[4 * i + 2]);
    // A degenerate axis is flat: it adds nothing to the centre or the box.
    halves[i] = column.lengthSquared() <= T(kBoxDegenerateAxisSquared) ? Vector3<T>(T(0), T(0), T(0)) : column * T(0.5);
    mHalfExtents[i] = halves[i].length();
    mAxes[i] = halves[i];
    mAxes[i].normalize();
  }
  mCenter = halves[0] + halves[1] + halves[2] + Vector3<T>(m[12], m[13], m[14]);
}

template <typename T> Vector3<T> OBB<T>::support(const Vector3<T>& d) const {
  Vector3<T> p = mCenter;
  for (int i = 0; i < 3; ++i)
    p += mAxes[i].dot(d) >= T(0) ? mAxes[i] * mHalfExtents[i] : mAxes[i] * -mHalfExtents[i];
  return p;
}

template class GJKConvex<double>;
template class OBB<double>;

} // namespace util
