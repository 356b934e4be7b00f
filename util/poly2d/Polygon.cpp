//===- util/poly2d/Polygon.cpp - Polygons and multipolygons with columns -===//
#include "util/poly2d/Polygon.h"

#include "util/poly2d/RingGeometry.h"

#include "util/math/SegmentsIntersect2d.h"

#include <algorithm>
#include <vector>

namespace util {
namespace poly2d {

Polygon::Polygon() {
  mPosition2D = position2D();
}

Polygon::Polygon(const Polygon& other)
    : mRings(other.mRings), sourceId(other.sourceId), sourceSubId(other.sourceSubId) {
  mPoints.addCopiesFrom(other.mPoints);
  mPosition2D = position2D();
}

PositionColumn* Polygon::position2D() {
  if (PropertyData* present = mPoints.column(kPosition2DId)) {
    if (present->elementType() != typeid(Vector2<double>))
      return nullptr;
    return dynamic_cast<PositionColumn*>(present);
  }
  auto column = std::make_unique<PositionColumn>(Vector2<double>(0, 0));
  mPoints.addColumn(column.get(), kPosition2DId, kPosition2DName, true);
  return column.release();
}

MultiPolygon::MultiPolygon(const MultiPolygon& other) {
  mPolygons.reserve(other.mPolygons.size());
  for (const auto& polygon : other.mPolygons)
    mPolygons.push_back(std::make_unique<Polygon>(*polygon));
}

RingView ringView(const Polygon& polygon, size_t ringIndex) {
  if (polygon.mPosition2D == nullptr || ringIndex >= polygon.mRings.size())
    return RingView{&polygon, 0, 0, polygon.mPosition2D};
  const RingRange& range = polygon.mRings[ringIndex];
  return RingView{&polygon, range.first, range.count, polygon.mPosition2D};
}

double ringSignedArea(const Polygon& polygon, size_t ringIndex) {
  const RingView ring = ringView(polygon, ringIndex);
  const size_t n = ring.count;
  if (n < 3)
    return 0;
  double sum = 0;
  for (size_t i = 0; i < n; ++i)
    sum += ring[i].x * (ring[(i + 1) % n].y - ring[(i + n - 1) % n].y);
  return sum / 2;
}

namespace {

/// The crossing test on the \p n points ring[0 .. n - 1], none equal to its
/// successor.
template <typename Points> bool crossesItself(const Points& ring, size_t n) {
  if (n <= 3)
    return false;
  auto at = [&](size_t k) -> const Vector2<double>& { return ring[k % n]; };
  // Index k - 1 and the like, cyclic, for k >= 0.
  auto before = [&](size_t k) -> const Vector2<double>& { return ring[(k + n - 1) % n]; };
  for (size_t i = 2; i - 2 < n - 2; ++i) {
    const Vector2<double>& a = at(i - 2);
    const Vector2<double>& b = at(i - 1);
    const size_t kEnd = std::min(n, i + n - 3);
    for (size_t k = i; k < kEnd; ++k) {
      const Vector2<double>& c = at(k);
      const Vector2<double>& d = at(k + 1);
      const int sc = side(c, a, b), sd = side(d, a, b);
      const int sa = side(a, c, d), sb = side(b, c, d);
      if ((sc == sd && sc != 0) || (sa == sb && sa != 0))
        continue;
      if (((sc == 0 && sd == 0) || (sa == 0 && sb == 0)) && !boxesOverlap(a, b, c, d))
        continue;
      if (!(a == c) && !(a == d) && !(b == c) && !(b == d))
        return true;
      // The ring passes twice through one point: one edge pair decides per pair of passages.
      bool crosses = false;
      if (a == c) {
        if (i == 2 && k == 2)
          crosses = segmentsIntersect2d(before(i - 2), a, b, before(k), at(k + 1));
      } else if (a == d) {
        if (i == 2 || k + 1 == kEnd)
          crosses = segmentsIntersect2d(before(i - 2), a, b, c, at(k + 2));
      } else if (b == c) {
        if (k == i)
          crosses = segmentsIntersect2d(a, b, at(i), before(k), at(k + 1));
      } else {
        crosses = segmentsIntersect2d(a, b, at(i), c, at(k + 2));
      }
      if (crosses)
        return true;
    }
  }
  return false;
}

} // namespace

bool ringSelfIntersects(const RingView& ring) {
  const size_t n = ring.count;
  bool repeats = false;
  for (size_t k = 0; k < n && !repeats; ++k)
    repeats = ring[k] == ring[(k + 1) % n];
  if (!repeats)
    return crossesItself(ring, n);
  // A point equal to its successor is no corner: its zero-length edge would
  // make its neighbours pass through one point at a degenerate corner, which
  // the corner test takes for a crossing.
  std::vector<Vector2<double>> corners;
  corners.reserve(n);
  for (size_t k = 0; k < n; ++k)
    if (!(ring[k] == ring[(k + 1) % n]))
      corners.push_back(ring[k]);
  return crossesItself(corners, corners.size());
}

} // namespace poly2d
} // namespace util
