//===- util/polygon/InnerRectangleSearch.cpp - Rectangles by boundary contact ===//
#include "util/polygon/InnerRectangleSearch.h"

#include <algorithm>
#include <cmath>

namespace util {

namespace {

constexpr double kContact = AxisRectangle2d::kContactTolerance;
/// Two edges closer than 0.25 degrees in direction count as parallel.
constexpr double kParallelEdgesRadians = 0.004363323129985824;

/// Side bit of side number s (0 bottom, 1 right, 2 top, 3 left).
uint8_t sideBit(int s) {
  return static_cast<uint8_t>(1u << (s & 3));
}
/// Bottom and top sides carry a y coordinate, left and right an x.
bool isYSide(int s) {
  return (s & 1) == 0;
}
double sideCoordinate(const Vector2<double>& p, int s) {
  return isYSide(s) ? p.y : p.x;
}

/// The corner point of two adjacent sides with the given coordinates.
Vector2<double> cornerPoint(int sideA, double valueA, double valueB) {
  return isYSide(sideA) ? Vector2<double>{valueB, valueA} : Vector2<double>{valueA, valueB};
}

/// Where a rectangle with the fixed corner \p p and its opposite corner on
/// the edge's line is largest, clamped into the edge's box.
Vector2<double> areaLargestPoint(const PolygonEdge2d& e, const Vector2<double>& p) {
  const double x = (p.y + e.slope * p.x - e.intercept) / (2.0 * e.slope);
  const double y = e.slope * x + e.intercept;
  return {std::min(std::max(x, e.xmin), e.xmax), std::min(std::max(y, e.ymin), e.ymax)};
}

} // namespace

InnerRectangleSearch::InnerRectangleSearch(const Polygon2DUtils::Polygon2dWithHoles& region) {
  if (!region.mOuter) {
    mHasNullRing = true;
    return;
  }
  mCounterClockwise = !(region.mOuter->signedArea() < 0.0);
  mCentroid = region.mOuter->centroid();
  mOuter = std::make_shared<Polygon2d>(region.mOuter->mPoints);
  for (const std::shared_ptr<Polygon2d>& hole : region.mHoles) {
    if (!hole) {
      mHasNullRing = true;
      continue;
    }
    mHoles.push_back(std::make_shared<Polygon2d>(hole->mPoints));
  }
  auto frame = [&](Polygon2d& ring) {
    if (!mCounterClockwise)
      std::reverse(ring.mPoints.begin(), ring.mPoints.end());
    for (Vector2<double>& p : ring.mPoints)
      p = {p.x - mCentroid.x, p.y - mCentroid.y};
  };
  frame(*mOuter);
  for (const std::shared_ptr<Polygon2d>& hole : mHoles)
    frame(*hole);
}

void InnerRectangleSearch::addRing(const Polygon2d& ring) {
  const std::vector<Vector2<double>>& points = ring.mPoints;
  const size_t n = points.size();
  for (size_t b = 0; b < n; ++b) {
    const size_t a = (b + n - 1) % n;
    const size_t c = (b + 1) % n;
    mVertices.emplace_back(points[a], points[b], points[c]);
    mEdges.emplace_back(points[b], points[c]);
  }
}

bool InnerRectangleSearch::offer(const AxisRectangle2d& candidate) {
  if (!mOuter || mBest.isBetterThan(candidate))
    return false;
  if (!candidate.isClearOfRing(*mOuter))
    return false;
  for (const std::shared_ptr<Polygon2d>& hole : mHoles)
    if (!candidate.isClearOfRing(*hole))
      return false;
  const Vector2<double> centre{(candidate.xmin + candidate.xmax) / 2.0, (candidate.ymin + candidate.ymax) / 2.0};
  if (!pointInPolygon2d(centre, *mOuter))
    return false;
  for (const std::shared_ptr<Polygon2d>& hole : mHoles)
    if (pointInPolygon2d(centre, *hole))
      return false;
  mBest = candidate;
  return true;
}

void InnerRectangleSearch::tryPair(size_t i, size_t j) {
  const PolygonEdge2d& ei = mEdges[i];
  const PolygonEdge2d& ej = mEdges[j];
  for (int c = 0; c < 4; ++c) {
    const uint8_t near = sideBit(c) | sideBit(c + 1);
    const uint8_t far = sideBit(c + 2) | sideBit(c + 3);
    if (ei.corner != near || ej.corner != far)
      continue;
    if (std::abs(std::atan(ei.slope) - std::atan(ej.slope)) > kParallelEdgesRadians) {
      for (const Vector2<double>* p : {ei.first, ei.second}) {
        const Vector2<double> q = areaLargestPoint(ej, *p);
        const AxisRectangle2d candidate(*p, q);
        if (candidate.hasSides(*p, near) && candidate.hasSides(q, far))
          offer(candidate);
      }
    } else if (c < 2) {
      // Nearly parallel edges facing opposite corners: a largest corner
      // point would slide off to an end, so take the middle of the strip.
      const double m = (ei.slope + ej.slope) / 2.0;
      const double xi = -ei.intercept / (ei.slope + 1.0 / m);
      const double xj = -ej.intercept / (ej.slope + 1.0 / m);
      const Vector2<double> mid{(xi + xj) / 2.0, (-xi / m - xj / m) / 2.0};
      auto onEdge = [&](const PolygonEdge2d& e) {
        const double x = (m * mid.x + mid.y - e.intercept) / (e.slope + m);
        const double y = e.slope * x + e.intercept;
        return Vector2<double>{std::min(std::max(x, e.xmin), e.xmax), std::min(std::max(y, e.ymin), e.ymax)};
      };
      const Vector2<double> qi = onEdge(ei);
      const Vector2<double> qj = onEdge(ej);
      const AxisRectangle2d candidate(qi, qj);
      if (candidate.hasSides(qi, near) && candidate.hasSides(qj, far))
        offer(candidate);
    }
  }
}

void InnerRectangleSearch::tryTriple(size_t i, size_t j, size_t k) {
  const PolygonVertex2d& vi = mVertices[i];
  const PolygonVertex2d& vj = mVertices[j];
  const PolygonEdge2d& ek = mEdges[k];
  for (int c = 0; c < 4; ++c) {
    const int s0 = c, s1 = c + 1;
    const uint8_t far = sideBit(c + 2) | sideBit(c + 3);
    if ((vi.sides & sideBit(s0)) == 0 || (vj.sides & sideBit(s1)) == 0 || ek.corner != far)
      continue;
    const Vector2<double> p = cornerPoint(s0, sideCoordinate(*vi.point, s0), sideCoordinate(*vj.point, s1));
    const Vector2<double> q = areaLargestPoint(ek, p);
    const AxisRectangle2d candidate(p, q);
    if (candidate.bothHaveSides(*vi.point, sideBit(s0), *vj.point, sideBit(s1)) && candidate.hasSides(q, far))
      offer(candidate);
  }
}

void InnerRectangleSearch::tryQuadruple(size_t i, size_t j, size_t k, size_t l) {
  const PolygonVertex2d& top = mVertices[i];
  const PolygonVertex2d& left = mVertices[j];
  const PolygonVertex2d& bottom = mVertices[k];
  const PolygonVertex2d& right = mVertices[l];
  if ((top.sides & 4) && (left.sides & 8) && (bottom.sides & 1) && (right.sides & 2)) {
    const AxisRectangle2d candidate({left.point->x, bottom.point->y}, {right.point->x, top.point->y});
    if (candidate.allHaveSides(*top.point, 4, *left.point, 8, *bottom.point, 1) &&
        right.point->x >= candidate.xmax - kContact)
      offer(candidate);
  }
}

bool InnerRectangleSearch::run() {
  if (mHasNullRing || !mOuter)
    return false;
  size_t n = mOuter->mPoints.size();
  for (const std::shared_ptr<Polygon2d>& hole : mHoles)
    n += hole->mPoints.size();
  mEdges.clear();
  mVertices.clear();
  mEdges.reserve(n);
  mVertices.reserve(n);
  addRing(*mOuter);
  for (const std::shared_ptr<Polygon2d>& hole : mHoles)
    addRing(*hole);
  for (size_t i = 0; i < n; ++i)
    for (size_t j = 0; j < n; ++j) {
      if (j == i)
        continue;
      tryPair(i, j);
      for (size_t k = 0; k < n; ++k) {
        if (k == i || k == j)
          continue;
        tryTriple(i, j, k);
        for (size_t l = 0; l < n; ++l)
          if (l != i && l != j && l != k)
            tryQuadruple(i, j, k, l);
      }
    }
  mEdges.clear();
  mVertices.clear();
  return mBest.area >= 0.0;
}

Polygon2d InnerRectangleSearch::resultPolygon() const {
  if (mBest.area < 0.0)
    return Polygon2d(std::vector<Vector2<double>>(4, Vector2<double>{0.0, 0.0}));
  std::vector<Vector2<double>> corners = {
      {mBest.xmin, mBest.ymin}, {mBest.xmax, mBest.ymin}, {mBest.xmax, mBest.ymax}, {mBest.xmin, mBest.ymax}};
  for (Vector2<double>& p : corners)
    p = {p.x + mCentroid.x, p.y + mCentroid.y};
  if (!mCounterClockwise)
    std::reverse(corners.begin(), corners.end());
  return Polygon2d(std::move(corners));
}

} // namespace util
