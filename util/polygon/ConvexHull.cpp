//===- util/polygon/ConvexHull.cpp - Hull corners and rectangle direction --===//
#include "util/polygon/ConvexHull.h"

#include "util/polygon/PolygonTolerances.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace util {

namespace {

// Marks the strict hull corners of a point set and finds the long-side direction of the smallest
// edge-aligned rectangle around a ring. The two entry points share no state, only small numeric
// helpers. Hull flags follow the input order, while the sort and the chain work on indices into
// the points.
bool isFinite(const Vector2<double>& p) {
  return std::isfinite(p.x) && std::isfinite(p.y);
}

// Positive when o, a, b turn left: (0,0), (1,0), (0,1) gives 1. Zero means collinear or repeated
// points.
double cross(const Vector2<double>& o, const Vector2<double>& a, const Vector2<double>& b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

/// |a - b| > tolerance · max(|a|, |b|).
bool differRelatively(double a, double b) {
  return std::fabs(a - b) > kRectangleRelativeTolerance * std::max(std::fabs(a), std::fabs(b));
}

} // namespace

void markConvexHullCorners(const std::vector<Vector2<double>>& points, std::vector<bool>& flags) {
  const size_t n = points.size();
  flags.assign(n, false);
  if (n <= 3) {
    for (size_t i = 0; i < n; ++i)
      flags[i] = isFinite(points[i]);
    return;
  }
  // A NaN would break the sort's strict weak order.
  std::vector<uint32_t> order;
  order.reserve(n);
  for (size_t i = 0; i < n; ++i)
    if (isFinite(points[i]))
      order.push_back(static_cast<uint32_t>(i));
  std::sort(order.begin(), order.end(), [&points](uint32_t a, uint32_t b) {
    return points[a].x < points[b].x || (points[a].x == points[b].x && points[a].y < points[b].y);
  });
  if (order.empty())
    return;

  std::vector<uint32_t> chain;
  chain.reserve(order.size() + 1);
  // Needs two chain entries, so callers test the size first. After (0,0), (1,1), the point (2,0)
  // gives -2 and (1,1) stays; with (1,-1) in the middle it gives 2 and that point goes.
  auto dropsLast = [&](uint32_t next) {
    return cross(points[chain[chain.size() - 2]], points[chain.back()], points[next]) >= 0.0;
  };
  // Upper chain, left to right: only strict clockwise turns stay.
  for (uint32_t index : order) {
    while (chain.size() >= 2 && dropsLast(index))
      chain.pop_back();
    chain.push_back(index);
  }
  // Lower chain, right to left, ending at the first sorted point again.
  const size_t upperLength = chain.size();
  // Starts at the second to last sorted point, as the last one already ends the upper chain.
  for (size_t k = order.size() - 1; k-- > 0;) {
    // The size bound keeps the finished upper chain from being popped; its last point is the pivot
    // of the lower one.
    while (chain.size() >= upperLength + 1 && dropsLast(order[k]))
      chain.pop_back();
    chain.push_back(order[k]);
  }
  // The final entry repeats the first sorted point and is skipped.
  for (size_t k = 0; k + 1 < chain.size(); ++k)
    flags[chain[k]] = true;
}

void minAreaRectangleDirection(const std::vector<Vector2<double>>& ring, Vector2<double>& direction) {
  double bestArea = std::numeric_limits<double>::max();
  const size_t n = ring.size();
  for (size_t i = 0; i < n; ++i) {
    const Vector2<double> edge = ring[(i + 1) % n] - ring[i];
    const double length = std::sqrt(edge.x * edge.x + edge.y * edge.y);
    // Written as a negation so that a NaN length is skipped too.
    if (!(length > kPolygonZeroLength))
      continue;
    const Vector2<double> u = {edge.x / length, edge.y / length};
    // u turned a quarter to the left, so dot products with both give the ring's extents along and
    // across the edge.
    const Vector2<double> v = {-u.y, u.x};
    double minU = std::numeric_limits<double>::max(), maxU = std::numeric_limits<double>::lowest();
    double minV = minU, maxV = maxU;
    for (const Vector2<double>& p : ring) {
      const double alongU = p.x * u.x + p.y * u.y, alongV = p.x * v.x + p.y * v.y;
      minU = std::min(minU, alongU);
      maxU = std::max(maxU, alongU);
      minV = std::min(minV, alongV);
      maxV = std::max(maxV, alongV);
    }
    const double extentU = maxU - minU, extentV = maxV - minV;
    const double area = extentU * extentV;
    // With a best area of 100, an area of 99.9995 is within the tolerance and the earlier edge
    // stays.
    if (area < bestArea && differRelatively(area, bestArea)) {
      bestArea = area;
      // Nearly equal extents keep the edge's own direction, so rounding cannot flip the result of
      // a square.
      direction = differRelatively(extentU, extentV) && extentV > extentU ? v : u;
    }
  }
}

} // namespace util
