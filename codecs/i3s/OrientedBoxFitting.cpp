//===- codecs/i3s/OrientedBoxFitting.cpp - Tight oriented boxes of node points
//
// Fourteen extreme points along seven fixed directions span a large base
// triangle and the two tetrahedra above and below it; every edge of those
// triangles proposes an axis triple, judged by half the surface of the box
// it gives. Each choice replaces the current one only when strictly better,
// so the earliest candidate wins every tie.
//
//===----------------------------------------------------------------------===//
#include "codecs/i3s/OrientedBoxFitting.h"

#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace i3s {

namespace {

using Vec = std::array<double, 3>;

/// The single-precision 1e-6, widened.
constexpr double EPSILON = static_cast<double>(1e-6f);
constexpr int DIRECTION_COUNT = 7;
constexpr Vec DIRECTIONS[DIRECTION_COUNT] = {{1, 0, 0},  {0, 1, 0},  {0, 0, 1},  {1, 1, 1},
                                             {1, 1, -1}, {1, -1, 1}, {1, -1, -1}};
/// Up to this many points are used as they are; above, their extremes.
constexpr int32_t DIRECT_POINT_LIMIT = 14;

double dot(const Vec& a, const Vec& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

Vec sub(const Vec& a, const Vec& b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

Vec cross(const Vec& a, const Vec& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

Vec normalise(const Vec& v) {
  const double length = std::sqrt(dot(v, v));
  // A zero vector stays zero rather than turning into NaNs.
  if (!(length > 0.0))
    return v;
  return {v[0] / length, v[1] / length, v[2] / length};
}

double quality(const Vec& extents) {
  return extents[0] * extents[1] + extents[0] * extents[2] + extents[1] * extents[2];
}

Vec pointAt(const double* xyz, int32_t i) {
  return {xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]};
}

struct Axes {
  Vec axis[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
};

/// The extents of the points along the three axes.
Vec extentsOf(const std::vector<Vec>& points, const Axes& axes) {
  Vec extents{};
  for (int k = 0; k < 3; ++k) {
    double lo = std::numeric_limits<double>::infinity(), hi = -std::numeric_limits<double>::infinity();
    for (const Vec& p : points) {
      const double d = dot(p, axes.axis[k]);
      lo = std::min(lo, d);
      hi = std::max(hi, d);
    }
    extents[k] = hi - lo;
  }
  return extents;
}

util::OBB<double> makeBox(const Vec axes[3], const Vec& lo, const Vec& hi) {
  util::OBB<double> box{util::Matrix<double>()};
  Vec center{0, 0, 0};
  for (int k = 0; k < 3; ++k) {
    box.mAxes[k] = {axes[k][0], axes[k][1], axes[k][2]};
    box.mHalfExtents[k] = (hi[k] - lo[k]) / 2;
    const double middle = (lo[k] + hi[k]) / 2;
    for (int c = 0; c < 3; ++c)
      center[c] += axes[k][c] * middle;
  }
  box.mCenter = {center[0], center[1], center[2]};
  return box;
}

/// The box of every input point along \p axes.
util::OBB<double> projectAll(const double* xyz, int32_t count, const Vec axes[3]) {
  Vec lo, hi;
  for (int k = 0; k < 3; ++k) {
    lo[k] = std::numeric_limits<double>::infinity();
    hi[k] = -std::numeric_limits<double>::infinity();
  }
  for (int32_t i = 0; i < count; ++i) {
    const Vec p = pointAt(xyz, i);
    for (int k = 0; k < 3; ++k) {
      const double d = dot(p, axes[k]);
      lo[k] = std::min(lo[k], d);
      hi[k] = std::max(hi[k], d);
    }
  }
  return makeBox(axes, lo, hi);
}

class Fitter {
public:
  Fitter(std::vector<Vec> points, double bestQuality) : mPoints(std::move(points)), mBestQuality(bestQuality) {}

  /// The triples (v, n, v × n) for v = a, b, c.
  void tryTriangle(const Vec& n, const Vec& a, const Vec& b, const Vec& c) {
    // A normal of parallel edges is zero: its triple would have quality 0
    // and win with axes that span nothing.
    if (!(dot(n, n) > 0.0))
      return;
    for (const Vec* v : {&a, &b, &c}) {
      if (!(dot(*v, *v) > 0.0))
        continue;
      Axes candidate;
      candidate.axis[0] = *v;
      candidate.axis[1] = n;
      candidate.axis[2] = cross(*v, n);
      const double q = quality(extentsOf(mPoints, candidate));
      if (q < mBestQuality) {
        mBest = candidate;
        mBestQuality = q;
      }
    }
  }

  const std::vector<Vec>& points() const { return mPoints; }
  const Axes& best() const { return mBest; }

private:
  std::vector<Vec> mPoints;
  Axes mBest;
  double mBestQuality;
};

} // namespace

util::OBB<double> fitOrientedBoundingBox(const double* xyz, int32_t count) {
  const Vec identity[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  if (count <= 0 || xyz == nullptr)
    return makeBox(identity, {0, 0, 0}, {0, 0, 0});

  double minProjection[DIRECTION_COUNT], maxProjection[DIRECTION_COUNT];
  int32_t minPoint[DIRECTION_COUNT], maxPoint[DIRECTION_COUNT];
  {
    const Vec p = pointAt(xyz, 0);
    for (int k = 0; k < DIRECTION_COUNT; ++k) {
      minProjection[k] = maxProjection[k] = dot(p, DIRECTIONS[k]);
      minPoint[k] = maxPoint[k] = 0;
    }
  }
  for (int32_t i = 1; i < count; ++i) {
    const Vec p = pointAt(xyz, i);
    for (int k = 0; k < DIRECTION_COUNT; ++k) {
      const double d = dot(p, DIRECTIONS[k]);
      if (d < minProjection[k]) {
        minProjection[k] = d;
        minPoint[k] = i;
      }
      if (d > maxProjection[k]) {
        maxProjection[k] = d;
        maxPoint[k] = i;
      }
    }
  }
  const Vec aabbLo = {minProjection[0], minProjection[1], minProjection[2]};
  const Vec aabbHi = {maxProjection[0], maxProjection[1], maxProjection[2]};
  const double aabbQuality = quality(sub(aabbHi, aabbLo));
  const auto axisAligned = [&] { return makeBox(identity, aabbLo, aabbHi); };

  std::vector<Vec> working;
  if (count <= DIRECT_POINT_LIMIT) {
    for (int32_t i = 0; i < count; ++i)
      working.push_back(pointAt(xyz, i));
  } else {
    for (int k = 0; k < DIRECTION_COUNT; ++k)
      working.push_back(pointAt(xyz, minPoint[k]));
    for (int k = 0; k < DIRECTION_COUNT; ++k)
      working.push_back(pointAt(xyz, maxPoint[k]));
  }

  // The base triangle's first edge: the farthest pair of extremes.
  int farthest = 0;
  double farthestDistance = -1.0;
  for (int k = 0; k < DIRECTION_COUNT; ++k) {
    const Vec d = sub(pointAt(xyz, maxPoint[k]), pointAt(xyz, minPoint[k]));
    const double distance = dot(d, d);
    if (distance > farthestDistance) {
      farthestDistance = distance;
      farthest = k;
    }
  }
  if (!(farthestDistance >= EPSILON))
    return axisAligned();
  const Vec p0 = pointAt(xyz, minPoint[farthest]);
  const Vec p1 = pointAt(xyz, maxPoint[farthest]);
  const Vec e0 = normalise(sub(p0, p1));

  // The third point: the farthest from the line through p0 along e0.
  size_t third = 0;
  double thirdDistance = -std::numeric_limits<double>::infinity();
  const double e0Length2 = dot(e0, e0);
  for (size_t i = 0; i < working.size(); ++i) {
    const Vec u = sub(working[i], p0);
    const double along = dot(u, e0);
    const double distance = dot(u, u) - along * along / e0Length2;
    if (distance > thirdDistance) {
      thirdDistance = distance;
      third = i;
    }
  }
  if (!(thirdDistance >= EPSILON)) {
    // All points near a line: a box along it.
    const Vec u = e0;
    Vec r = u;
    if (std::fabs(u[0]) > std::fabs(u[1]) && std::fabs(u[0]) > std::fabs(u[2]))
      r[0] = 0;
    else if (std::fabs(u[1]) > std::fabs(u[2]))
      r[1] = 0;
    else
      r[2] = 0;
    if (dot(r, r) < EPSILON)
      r = {1, 1, 1};
    const Vec v = normalise(cross(u, r));
    const Vec w = normalise(cross(u, v));
    const Vec axes[3] = {u, v, w};
    return projectAll(xyz, count, axes);
  }
  const Vec p2 = working[third];
  const Vec e1 = normalise(sub(p1, p2));
  const Vec e2 = normalise(sub(p2, p0));
  const Vec n = normalise(cross(e1, e0));

  Fitter fitter(std::move(working), aabbQuality);
  fitter.tryTriangle(n, e0, e1, e2);

  // The tetrahedra above and below the base triangle.
  double lowest = std::numeric_limits<double>::infinity(), highest = -std::numeric_limits<double>::infinity();
  size_t lowIndex = 0, highIndex = 0;
  for (size_t i = 0; i < fitter.points().size(); ++i) {
    const double d = dot(fitter.points()[i], n);
    if (d < lowest) {
      lowest = d;
      lowIndex = i;
    }
    if (d > highest) {
      highest = d;
      highIndex = i;
    }
  }
  const double t = dot(p0, n);
  const auto tryTetrahedron = [&](const Vec& q) {
    const Vec f0 = normalise(sub(q, p0));
    const Vec f1 = normalise(sub(q, p1));
    const Vec f2 = normalise(sub(q, p2));
    const Vec m0 = normalise(cross(f1, e0));
    const Vec m1 = normalise(cross(f2, e1));
    const Vec m2 = normalise(cross(f0, e2));
    fitter.tryTriangle(m0, e0, f1, f0);
    fitter.tryTriangle(m1, e1, f2, f1);
    fitter.tryTriangle(m2, e2, f0, f2);
  };
  // Copies: the fitter's points stay in place, but the lambda reads them by value.
  const Vec qHigh = fitter.points()[highIndex];
  const Vec qLow = fitter.points()[lowIndex];
  if (t < highest - EPSILON)
    tryTetrahedron(qHigh);
  if (t > lowest + EPSILON)
    tryTetrahedron(qLow);

  // The final box holds every input point, not only the extremes.
  const util::OBB<double> box = projectAll(xyz, count, fitter.best().axis);
  const Vec extents = {2 * box.mHalfExtents[0], 2 * box.mHalfExtents[1], 2 * box.mHalfExtents[2]};
  if (quality(extents) < aabbQuality)
    return box;
  return axisAligned();
}

} // namespace i3s
