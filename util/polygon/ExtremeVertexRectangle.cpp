//===- util/polygon/ExtremeVertexRectangle.cpp - Chain-based inner rectangle ===//
#include "util/polygon/ExtremeVertexRectangle.h"

#include "util/polygon/BoundaryChain2d.h"
#include "util/polygon/LineSegment2d.h"
#include "util/polygon/PolygonRandom.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace util {

namespace {

using Point = Vector2<double>;

Polygon2d originQuadrilateral() {
  return Polygon2d(std::vector<Point>(4, Point{0.0, 0.0}));
}

/// The chain's vertices: its edges' start points, then its end vertex; an
/// empty chain has only the vertex it starts and ends at.
std::vector<Point> chainVertices(const BoundaryChain2d& chain) {
  std::vector<Point> vertices;
  vertices.reserve(chain.edges.size() + 1);
  if (chain.edges.empty()) {
    vertices.push_back({chain.before.x1, chain.before.y1});
    return vertices;
  }
  for (const LineSegment2d& e : chain.edges)
    vertices.push_back({e.x0, e.y0});
  vertices.push_back({chain.after.x0, chain.after.y0});
  return vertices;
}

/// How far inside its own boundary a box is tested, as a share of the size
/// of its coordinates: corners computed on an edge land a few units in the
/// last place off it.
constexpr double kBoxBoundarySlack = 1e-9;

/// Whether the segment from \p a to \p b has a point in the closed box
/// (clipped parametrically against the four sides).
bool segmentMeetsBox(const Point& a, const Point& b, double left, double bottom, double right, double top) {
  double t0 = 0.0, t1 = 1.0;
  const double dx = b.x - a.x, dy = b.y - a.y;
  // Each side: p t <= q keeps the segment on the box's side of it.
  const double ps[4] = {-dx, dx, -dy, dy};
  const double qs[4] = {a.x - left, right - a.x, a.y - bottom, top - a.y};
  for (int k = 0; k < 4; ++k) {
    if (ps[k] == 0.0) {
      if (qs[k] < 0.0)
        return false;
      continue;
    }
    const double t = qs[k] / ps[k];
    if (ps[k] < 0.0)
      t0 = std::max(t0, t);
    else
      t1 = std::min(t1, t);
    if (t0 > t1)
      return false;
  }
  return true;
}

bool isShare(double t) {
  return t >= 0.0 && t <= 1.0;
}

bool between(double v, double a, double b) {
  return (a >= v && v >= b) || (a <= v && v <= b);
}

/// Where two lines y = m x + b meet, on the first one's line.
Point lineCrossing(const LineSegment2d& on, const LineSegment2d& other) {
  const double x = (other.intercept - on.intercept) / (on.slope - other.slope);
  return {x, on.slope * x + on.intercept};
}

/// The point of the segment at \p value on one axis (y when \p atY), by
/// linear interpolation; false when the segment is constant on that axis
/// or the fraction leaves [0, 1].
bool segmentPointAt(const LineSegment2d& e, bool atY, double value, Point& point) {
  const double from = atY ? e.y0 : e.x0;
  const double to = atY ? e.y1 : e.x1;
  if (to == from)
    return false;
  const double f = (value - from) / (to - from);
  if (!isShare(f))
    return false;
  point = {e.x0 + f * (e.x1 - e.x0), e.y0 + f * (e.y1 - e.y0)};
  return true;
}

/// The chain's point at \p value on one axis, when the chain reaches it.
bool chainPointAt(const BoundaryChain2d& chain, bool atY, double value, Point& point) {
  const double t = atY ? chain.paramAtY(value) : chain.paramAtX(value);
  if (!isShare(t))
    return false;
  point = chain.pointAt(t);
  return true;
}

/// One search: the polygon's four chains and the best box so far.
class ChainSearch {
public:
  ChainSearch(const Polygon2d& polygon) : mPolygon(polygon), mBest(originQuadrilateral()) {}

  /// Splits the boundary at its extreme vertices; answers whether the four
  /// chains hold every edge once (extremes in counter-clockwise order).
  bool split() {
    const std::vector<Point>& p = mPolygon.mPoints;
    const size_t n = p.size();
    mLeft = mBottom = mRight = mTop = 0;
    for (size_t i = 1; i < n; ++i) {
      if (p[i].x < p[mLeft].x)
        mLeft = i;
      if (p[i].y < p[mBottom].y)
        mBottom = i;
      if (p[i].x > p[mRight].x)
        mRight = i;
      if (p[i].y > p[mTop].y)
        mTop = i;
    }
    auto build = [&](BoundaryChain2d& chain, size_t from, size_t to) {
      chain.before = LineSegment2d(p[(from + n - 1) % n], p[from]);
      chain.after = LineSegment2d(p[to], p[(to + 1) % n]);
      for (size_t i = from; i != to; i = (i + 1) % n)
        chain.addEdge(p[i], p[(i + 1) % n]);
    };
    build(mChains[0], mLeft, mBottom);
    build(mChains[1], mBottom, mRight);
    build(mChains[2], mRight, mTop);
    build(mChains[3], mTop, mLeft);
    size_t edges = 0;
    for (const BoundaryChain2d& chain : mChains)
      edges += chain.edges.size();
    return edges == n;
  }

  void generate() {
    opposite(mChains[0], mChains[2], 0);
    opposite(mChains[1], mChains[3], 1);
    for (int kind = 0; kind < 4; ++kind)
      adjacent(mChains[kind], mChains[(kind + 1) % 4], mChains[(kind + 2) % 4], kind);
  }

  void sweep() {
    const std::vector<Point>& p = mPolygon.mPoints;
    const BoundaryChain2d& lowerLeft = mChains[0];
    const BoundaryChain2d& lowerRight = mChains[1];
    const BoundaryChain2d& upperRight = mChains[2];
    const BoundaryChain2d& upperLeft = mChains[3];
    const double top = p[mTop].y;
    const double bottom = p[mBottom].y;
    if (!upperRight.edges.empty() && !upperLeft.edges.empty()) {
      const double low = std::max(p[mLeft].y, p[mRight].y);
      const double step = (top - low) / 20.0;
      for (int i = 1; step > 1e-8 && i < 20; ++i) {
        const double y = top - i * step;
        const Point l = upperLeft.pointAt(upperLeft.paramAtY(y));
        const Point r = upperRight.pointAt(upperRight.paramAtY(y));
        Point q, corner;
        if (chainPointAt(lowerLeft, false, l.x, q) && pulled({r.x, q.y}, corner))
          offer(q, corner, r, l);
        else if (chainPointAt(lowerRight, false, r.x, q) && pulled({l.x, q.y}, corner))
          offer(corner, q, r, l);
      }
    }
    if (!lowerLeft.edges.empty() && !lowerRight.edges.empty()) {
      const double high = std::min(p[mRight].y, p[mLeft].y);
      const double step = (high - bottom) / 20.0;
      for (int i = 1; step > 1e-8 && i < 20; ++i) {
        const double y = bottom + i * step;
        const Point l = lowerLeft.pointAt(lowerLeft.paramAtY(y));
        const Point r = lowerRight.pointAt(lowerRight.paramAtY(y));
        Point q, corner;
        if (chainPointAt(upperLeft, false, l.x, q) && pulled({r.x, q.y}, corner))
          offer(l, r, corner, q);
        else if (chainPointAt(upperRight, false, r.x, q) && pulled({l.x, q.y}, corner))
          offer(l, r, q, corner);
      }
    }
  }

  double bestArea() const { return mBestArea; }
  const Polygon2d& best() const { return mBest; }

private:
  bool pulled(Point point, Point& out) const {
    if (!mPolygon.pullInside(point, 0.01))
      return false;
    out = point;
    return true;
  }

  // The box is formed from coordinates of four corners of which only some
  // were tested (and one may have been pulled inward since), and on a
  // non-convex polygon corners inside say nothing about the sides: it must
  // lie inside as a whole.
  void offer(const Point& bl, const Point& br, const Point& tr, const Point& tl) {
    keepLargerInnerBox(mBestArea, mBest, bl, br, tr, tl, &mPolygon);
  }

  /// Offers corners given by role: 0 bottom-left, 1 bottom-right, 2
  /// top-right, 3 top-left.
  void offerRoles(const Point (&byRole)[4]) { offer(byRole[0], byRole[1], byRole[2], byRole[3]); }

  // Kind 0: a point of A bottom-left, of B top-right; kind 1: of A
  // bottom-right, of B top-left.
  void opposite(const BoundaryChain2d& a, const BoundaryChain2d& b, int kind) {
    if (a.edges.empty() || b.edges.empty())
      return;
    const std::vector<Point> va = chainVertices(a);
    const std::vector<Point> vb = chainVertices(b);
    auto offerDiagonal = [&](const Point& p, const Point& q) {
      // p on A, q on B; the remaining corners share one coordinate with each.
      Point first, second;
      if (!pulled({q.x, p.y}, first) || !pulled({p.x, q.y}, second))
        return;
      if (kind == 0)
        offer(p, first, q, second);
      else
        offer(first, p, second, q);
    };
    for (const Point& p : va)
      for (const Point& q : vb)
        if ((kind == 0 ? p.x < q.x : p.x > q.x) && q.y > p.y)
          offerDiagonal(p, q);
    for (const Point& p : va)
      for (const LineSegment2d& e : b.edges) {
        if (kind == 0 ? !(p.x <= e.x0 && p.y <= e.y1) : !(p.x > e.x1 && e.y0 > p.y))
          continue;
        const Point x = e.intersectWithSlope(p, -e.slope);
        if (kind == 0 ? !(x.x >= p.x) : !(p.x > x.x && x.y > p.y))
          continue;
        Point first, second;
        if (!pulled({p.x, x.y}, first) || !pulled({x.x, p.y}, second))
          continue;
        if (kind == 0)
          offer(p, second, x, first);
        else
          offer(second, p, first, x);
      }
    for (const Point& q : vb)
      for (const LineSegment2d& e : a.edges) {
        if (kind == 1 ? !(e.x1 > q.x && q.y > e.y0) : !(q.x > e.x0 && q.y > e.y1))
          continue;
        const Point x = e.intersectWithSlope(q, -e.slope);
        if (kind == 1 ? !(x.x > q.x && q.y > x.y) : !(q.x > x.x))
          continue;
        Point first, second;
        if (!pulled({q.x, x.y}, first) || !pulled({x.x, q.y}, second))
          continue;
        if (kind == 0)
          offer(x, first, q, second);
        else
          offer(first, x, second, q);
      }
  }

  // Corners on A, B and C play the roles kind, kind + 1 and kind + 2; the
  // fourth corner plays kind + 3.
  void adjacent(const BoundaryChain2d& a, const BoundaryChain2d& b, const BoundaryChain2d& c, int kind) {
    if (a.edges.empty() || b.edges.empty() || c.edges.empty())
      return;
    const bool horizontal = kind % 2 == 0;
    auto offerFour = [&](const Point& pa, const Point& pb, const Point& pc, const Point& fourth) {
      Point byRole[4];
      byRole[kind] = pa;
      byRole[(kind + 1) % 4] = pb;
      byRole[(kind + 2) % 4] = pc;
      byRole[(kind + 3) % 4] = fourth;
      offerRoles(byRole);
    };
    for (const Point& p : chainVertices(a)) {
      Point pb, pc, fourth;
      if (!chainPointAt(b, horizontal, horizontal ? p.y : p.x, pb) ||
          !chainPointAt(c, !horizontal, horizontal ? pb.x : pb.y, pc))
        continue;
      if (pulled(horizontal ? Point{p.x, pc.y} : Point{pc.x, p.y}, fourth))
        offerFour(p, pb, pc, fourth);
    }
    for (const Point& q : chainVertices(b)) {
      Point pa, pc, fourth;
      if (!chainPointAt(a, horizontal, horizontal ? q.y : q.x, pa) ||
          !chainPointAt(c, !horizontal, horizontal ? q.x : q.y, pc))
        continue;
      if (pulled(horizontal ? Point{pa.x, pc.y} : Point{pc.x, pa.y}, fourth))
        offerFour(pa, q, pc, fourth);
    }
    for (const Point& r : chainVertices(c)) {
      Point pb, pa, fourth;
      if (!chainPointAt(b, !horizontal, horizontal ? r.x : r.y, pb) ||
          !chainPointAt(a, horizontal, horizontal ? pb.y : pb.x, pa))
        continue;
      if (pulled(horizontal ? Point{pa.x, r.y} : Point{r.x, pa.y}, fourth))
        offerFour(pa, pb, r, fourth);
    }
    for (const LineSegment2d& s : a.edges)
      for (const LineSegment2d& e : b.edges) {
        if (!rangesOverlap(s, e, kind, true))
          continue;
        for (const LineSegment2d& l : c.edges) {
          if (!rangesOverlap(e, l, kind, false))
            continue;
          Point m{e.x0, e.y0};
          if (e.slope != s.slope && e.slope != l.slope) {
            const Point toS = lineCrossing(e, s);
            const Point toL = lineCrossing(e, l);
            m = {(toS.x + toL.x) / 2.0, (toS.y + toL.y) / 2.0};
          }
          if (!between(m.y, e.y0, e.y1) || !between(m.x, e.x0, e.x1))
            continue;
          Point onS, onL, fourth;
          if (!segmentPointAt(s, horizontal, horizontal ? m.y : m.x, onS) ||
              !segmentPointAt(l, !horizontal, horizontal ? m.x : m.y, onL))
            continue;
          if (pulled(horizontal ? Point{onS.x, onL.y} : Point{onL.x, onS.y}, fourth))
            offerFour(onS, m, onL, fourth);
        }
      }
  }

  /// The range conditions of the edge triples: between the edges of A and
  /// B (\p first) or of B and C.
  static bool rangesOverlap(const LineSegment2d& u, const LineSegment2d& v, int kind, bool first) {
    if (first) {
      const LineSegment2d &s = u, &e = v;
      switch (kind) {
      case 0: return e.y0 <= s.y0 && e.y1 >= s.y1;
      case 1: return s.x0 <= e.x0 && s.x1 >= e.x1;
      case 2: return s.y0 <= e.y0 && e.y1 <= s.y1;
      default: return e.x0 <= s.x0 && e.x1 >= s.x1;
      }
    }
    const LineSegment2d &e = u, &l = v;
    switch (kind) {
    case 0: return e.x0 <= l.x0 && e.x1 >= l.x1;
    case 1: return e.y0 <= l.y0 && e.y1 >= l.y1;
    case 2: return l.x0 <= e.x0 && e.x1 <= l.x1;
    default: return l.y0 <= e.y0 && l.y1 >= e.y1;
    }
  }

  const Polygon2d& mPolygon;
  BoundaryChain2d mChains[4]; // lower-left, lower-right, upper-right, upper-left
  size_t mLeft = 0, mBottom = 0, mRight = 0, mTop = 0;
  Polygon2d mBest;
  double mBestArea = 0.0;
};

} // namespace

void ExtremeVertexRectangle::find(Polygon2d& result, bool conditioned) {
  const size_t n = mPolygon.mPoints.size();
  // Chains start at vertex indices: nothing to split below a triangle.
  if (n < 3) {
    result = originQuadrilateral();
    return;
  }
  bool rightAngles = true;
  for (size_t v = 0; v < n && rightAngles; ++v) {
    const double angle =
        cornerAngleDegrees(mPolygon.mPoints[(v + 1) % n], mPolygon.mPoints[v], mPolygon.mPoints[(v + n - 1) % n]);
    rightAngles = std::abs(angle - 90.0) <= 0.1;
  }
  if (rightAngles && !mPolygon.hasDistinctCoordinates()) {
    result = mPolygon;
    return;
  }
  bool coincident = !mPolygon.hasDistinctCoordinates();
  bool parallel = !mPolygon.hasNoParallelEdges();
  double angle = 0.0;
  if (conditioned) {
    condition(angle);
    coincident = !mPolygon.hasDistinctCoordinates();
    parallel = !mPolygon.hasNoParallelEdges();
  }
  ChainSearch search(mPolygon);
  // Extremes out of counter-clockwise order (a clockwise polygon among
  // them) give nothing: a sweep over such chains would offer boxes that
  // have no meaning.
  if (!search.split()) {
    result = originQuadrilateral();
    return;
  }
  search.generate();
  Polygon2d best = search.best();
  const bool firstTwoAtOrigin =
      best.mPoints[0].x == 0.0 && best.mPoints[0].y == 0.0 && best.mPoints[1].x == 0.0 && best.mPoints[1].y == 0.0;
  if (!(!conditioned && coincident && parallel) && (search.bestArea() / 2.0 < 0.1 || firstTwoAtOrigin)) {
    search.sweep();
    best = search.best();
  }
  if (angle != 0.0)
    best.rotate(-angle);
  result = best;
}

void keepLargerInnerBox(double& bestArea, Polygon2d& best, const Vector2<double>& bl, const Vector2<double>& br,
                        const Vector2<double>& tr, const Vector2<double>& tl, const Polygon2d* within) {
  const double left = std::max(bl.x, tl.x);
  const double right = std::min(br.x, tr.x);
  const double bottom = std::max(bl.y, br.y);
  const double top = std::min(tr.y, tl.y);
  Polygon2d box(std::vector<Vector2<double>>{{left, bottom}, {right, bottom}, {right, top}, {left, top}});
  const double area = box.signedArea();
  if (area > bestArea && (within == nullptr || boxLiesInside(*within, {left, bottom}, {right, top}))) {
    bestArea = area;
    best.mPoints = std::move(box.mPoints);
  }
}

bool boxLiesInside(const Polygon2d& polygon, const Vector2<double>& low, const Vector2<double>& high) {
  const double size = std::max({1.0, std::fabs(low.x), std::fabs(low.y), std::fabs(high.x), std::fabs(high.y)});
  const double slack = kBoxBoundarySlack * size;
  const Point centre{(low.x + high.x) / 2.0, (low.y + high.y) / 2.0};
  const double left = low.x + slack, right = high.x - slack, bottom = low.y + slack, top = high.y - slack;
  if (left < right && bottom < top) {
    const std::vector<Point>& p = polygon.mPoints;
    const size_t n = p.size();
    for (size_t i = 0; i < n; ++i)
      if (segmentMeetsBox(p[i], p[(i + 1) % n], left, bottom, right, top))
        return false;
  }
  return pointInPolygon2d(centre, polygon);
}

bool ExtremeVertexRectangle::condition(double& angle) {
  if (mPolygon.hasDistinctCoordinates() && mPolygon.hasNoParallelEdges())
    return true;
  Polygon2d working(mPolygon.mPoints);
  bool coincident = !working.hasDistinctCoordinates();
  bool parallel = !working.hasNoParallelEdges();
  PolygonRandom random;
  double total = 0.0;
  for (int pass = 0; pass < 10; ++pass) {
    for (int attempt = 0; coincident && attempt < 100; ++attempt) {
      const double increment = 0.09999000000000001 * random.fraction() + 1e-5;
      Polygon2d rotated(working.mPoints);
      rotated.rotate(increment);
      if (rotated.hasDistinctCoordinates()) {
        working.mPoints = std::move(rotated.mPoints);
        total += increment;
        coincident = false;
      }
    }
    parallel = !working.hasNoParallelEdges();
    if (parallel) {
      for (int i = 0; i < 100; ++i) {
        const double share = i / 101.0;
        Polygon2d jittered(working.mPoints);
        jittered.jitterTowardsCentre(random, (1.0 - share) * 0.001 + share * 0.08);
        if (jittered.hasNoParallelEdges()) {
          working.mPoints = std::move(jittered.mPoints);
          break;
        }
      }
      coincident = !working.hasDistinctCoordinates();
      parallel = !working.hasNoParallelEdges();
    }
    if (!coincident && !parallel) {
      mPolygon.mPoints = std::move(working.mPoints);
      angle = total;
      return true;
    }
  }
  angle = 0.0;
  return false;
}

} // namespace util
