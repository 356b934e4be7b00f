//===- util/polygon/LargestRectangleDanielsFast.cpp - Contact candidates --===//
#include "util/polygon/LargestRectangleDanielsFast.h"

#include "util/Matrix.h"
#include "util/polygon/PolygonEdge2d.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace util {

namespace {

enum EdgeKind { kDegenerate = 0, kSloped = 1, kHorizontal = 2, kVertical = 3 };

/// A piece's edge with its line; owns its endpoints, so it is not copied.
struct ContactEdge {
  Vector2<double> p;
  Vector2<double> q;
  PolygonEdge2d line;
  int kind;

  ContactEdge(const LargestRectangleDanielsFast::Vertices& v, size_t e)
      : p(v[e].x, v[e].y), q(v[v[e].next].x, v[v[e].next].y), line(p, q) {
    const double dx = std::fabs(q.x - p.x);
    const double dy = std::fabs(q.y - p.y);
    if (std::fabs(line.slope) >= 1e-25)
      kind = kSloped;
    else if (dx > dy)
      kind = kHorizontal;
    else if (dx < dy)
      kind = kVertical;
    else
      kind = kDegenerate;
  }
  ContactEdge(const ContactEdge&) = delete;
  ContactEdge& operator=(const ContactEdge&) = delete;

  bool sloped() const { return kind == kSloped; }
  double s() const { return line.slope; }
  double c() const { return line.intercept; }
  double clampX(double x) const { return std::min(std::max(x, line.xmin), line.xmax); }
  double clampY(double y) const { return std::min(std::max(y, line.ymin), line.ymax); }
  Vector2<double> at(double m) const { return {p.x + m * (q.x - p.x), p.y + m * (q.y - p.y)}; }
};

/// The parameter of \p edge where a corner moving along it maximises the
/// area, width and height being linear in the parameter; false when the area
/// has no stationary point (a flat or constant parabola).
bool stationaryPoint(const ContactEdge& edge, const std::function<Vector2<double>(const Vector2<double>&)>& size,
                     Vector2<double>& point) {
  const Vector2<double> at0 = size(edge.at(0.0));
  const Vector2<double> at1 = size(edge.at(1.0));
  const double w0 = at0.x, h0 = at0.y;
  const double w1 = at1.x - at0.x, h1 = at1.y - at0.y;
  const double m = -(w1 * h0 + w0 * h1) / (2.0 * w1 * h1);
  if (!std::isfinite(m))
    return false;
  point = edge.at(m);
  return true;
}

/// The corner on \p edge's line that maximises the rectangle with the fixed
/// corner \p fixed, clamped to the edge's box.
Vector2<double> cornerFacing(const ContactEdge& edge, const Vector2<double>& fixed) {
  const double x = (fixed.y + edge.s() * fixed.x - edge.c()) / (2.0 * edge.s());
  return {edge.clampX(x), edge.clampY(edge.s() * edge.clampX(x) + edge.c())};
}

/// A quarter of a degree, in radians.
constexpr double kParallelAngle = 0.004363323129985824;

} // namespace

bool LargestRectangleDanielsFast::offer(const Vector2<double>& a, const Vector2<double>& b,
                                        AxisRectangle2d& out) const {
  const AxisRectangle2d candidate(a, b);
  if (!candidate.isBetterThan(mBest))
    return false;
  out = candidate;
  return true;
}

bool LargestRectangleDanielsFast::twoContact(const Vertices& v, size_t a, size_t b, AxisRectangle2d& out) const {
  const ContactEdge A(v, a), B(v, b);
  if (!A.sloped() && !B.sloped())
    return offer({A.line.xmin, A.line.ymin}, {B.line.xmax, B.line.ymax}, out);

  if (A.sloped() && B.sloped() && std::fabs(std::atan(A.s()) - std::atan(B.s())) <= kParallelAngle) {
    // For parallel lines of slope s the largest rectangles have diagonals of
    // slope -s; the one through the middle point nearest the origin is
    // nearest the centroid.
    const double s = (A.s() + B.s()) / 2.0;
    const double xa = -A.c() * s / (1.0 + A.s() * s);
    const double xb = -B.c() * s / (1.0 + B.s() * s);
    const Vector2<double> mid((xa + xb) / 2.0, (A.s() * xa + A.c() + B.s() * xb + B.c()) / 2.0);
    const double m = mid.y + s * mid.x;
    const double x1 = (m - A.c()) / (A.s() + s);
    const double x2 = (m - B.c()) / (B.s() + s);
    const Vector2<double> c1(A.clampX(x1), A.clampY(A.s() * x1 + A.c()));
    const Vector2<double> c2(B.clampX(x2), B.clampY(B.s() * x2 + B.c()));
    return offer(c1, c2, out);
  }

  bool found = false;
  if (A.sloped())
    for (const Vector2<double>* p : {&B.p, &B.q})
      found = offer(*p, cornerFacing(A, *p), out) || found;
  if (B.sloped())
    for (const Vector2<double>* p : {&A.p, &A.q})
      found = offer(*p, cornerFacing(B, *p), out) || found;
  return found;
}

bool LargestRectangleDanielsFast::threeContact(const Vertices& v, size_t e1, size_t e2, size_t e3, bool leftSide,
                                               AxisRectangle2d& out) const {
  const ContactEdge E1(v, e1), E2(v, e2), E3(v, e3);
  Vector2<double> q;

  if (E1.sloped() && E2.sloped() && E3.sloped()) {
    double left, right, bottom, top;
    if (leftSide) {
      const auto size = [&](const Vector2<double>& p) {
        return Vector2<double>((p.y - E2.c()) / E2.s() - p.x, E3.s() * p.x + E3.c() - p.y);
      };
      if (!stationaryPoint(E1, size, q))
        return false;
      left = E3.clampX(q.x);
      bottom = E1.s() * left + E1.c();
      top = E3.s() * left + E3.c();
      right = (bottom - E2.c()) / E2.s();
    } else {
      const auto size = [&](const Vector2<double>& p) {
        return Vector2<double>(p.x - (p.y - E1.c()) / E1.s(), E3.s() * p.x + E3.c() - p.y);
      };
      if (!stationaryPoint(E2, size, q))
        return false;
      right = E3.clampX(q.x);
      bottom = E2.s() * right + E2.c();
      top = E3.s() * right + E3.c();
      left = (bottom - E1.c()) / E1.s();
    }
    return offer({left, bottom}, {right, top}, out);
  }

  if (E1.sloped() && E2.sloped() && E3.kind == kHorizontal) {
    const double top = E3.p.y;
    const auto size = [&](const Vector2<double>& p) {
      return Vector2<double>((p.y - E2.c()) / E2.s() - p.x, top - p.y);
    };
    if (!stationaryPoint(E1, size, q))
      return false;
    double left, right, bottom;
    if (leftSide) {
      left = E3.clampX(q.x);
      bottom = E1.s() * left + E1.c();
      right = (bottom - E2.c()) / E2.s();
    } else {
      const double xlo = std::max(E2.line.xmin, E3.line.xmin);
      const double xhi = std::min(E2.line.xmax, E3.line.xmax);
      const double ya = E2.s() * xlo + E2.c();
      const double yb = E2.s() * xhi + E2.c();
      bottom = std::min(std::max(q.y, std::min(ya, yb)), std::max(ya, yb));
      right = (bottom - E2.c()) / E2.s();
      left = (bottom - E1.c()) / E1.s();
    }
    return offer({left, bottom}, {right, top}, out);
  }

  if (leftSide && E1.sloped() && E3.sloped() && E2.kind == kVertical) {
    const double right = E2.line.xmin;
    const auto size = [&](const Vector2<double>& p) {
      return Vector2<double>(right - p.x, p.y - (E1.s() * p.x + E1.c()));
    };
    if (!stationaryPoint(E3, size, q))
      return false;
    const double left = E3.clampX(q.x);
    const double top = E3.clampY(q.y);
    return offer({left, E1.s() * left + E1.c()}, {right, top}, out);
  }

  if (!leftSide && E2.sloped() && E3.sloped() && E1.kind == kVertical) {
    const double left = E1.line.xmin;
    const auto size = [&](const Vector2<double>& p) {
      return Vector2<double>(p.x - left, E3.s() * p.x + E3.c() - p.y);
    };
    if (!stationaryPoint(E2, size, q))
      return false;
    const double right = E3.clampX(q.x);
    return offer({left, E2.s() * right + E2.c()}, {right, E3.s() * right + E3.c()}, out);
  }

  const bool firstSloped = E1.sloped() && E2.kind == kVertical;
  const bool secondSloped = E2.sloped() && E1.kind == kVertical;
  if (!firstSloped && !secondSloped)
    return false;
  const ContactEdge& slopedEdge = firstSloped ? E1 : E2;
  const double t = secondSloped ? E1.line.xmax : E2.line.xmin;
  double j;
  if (E3.kind == kHorizontal)
    j = E3.line.ymin;
  else if (E3.kind == kVertical)
    j = E3.line.ymax;
  else
    j = secondSloped ? E3.line.ymax : E3.line.ymin;
  const Vector2<double> fixed(t, j);
  Vector2<double> corner = cornerFacing(slopedEdge, fixed);
  if ((firstSloped && leftSide) || (secondSloped && !leftSide)) {
    corner.x = E3.clampX(corner.x);
    corner.y = slopedEdge.s() * corner.x + slopedEdge.c();
  }
  return offer(fixed, corner, out);
}

bool LargestRectangleDanielsFast::fourContact(const Vertices& v, size_t lowerLeft, size_t lowerRight, size_t upperRight,
                                              size_t upperLeft, AxisRectangle2d& out) const {
  const ContactEdge LL(v, lowerLeft), LR(v, lowerRight), UR(v, upperRight), UL(v, upperLeft);
  if (!LL.sloped() || !LR.sloped() || !UR.sloped() || !UL.sloped())
    return false;
  if (UL.s() == -LL.s() && LR.s() == -UR.s())
    return false;

  // Unknowns (left, top, right, bottom); the matrix is stored by columns.
  const double rows[4][4] = {
      {-UL.s(), 1.0, 0.0, 0.0}, {-LL.s(), 0.0, 0.0, 1.0}, {0.0, 0.0, -LR.s(), 1.0}, {0.0, 1.0, -UR.s(), 0.0}};
  const double rhs[4] = {UL.c(), LL.c(), LR.c(), UR.c()};
  Matrix<double> system;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      system[c * 4 + r] = rows[r][c];
  Matrix<double> inverseTransposed;
  try {
    system.getInverseTransposed(inverseTransposed);
  } catch (const Matrix<double>::SingularMatrixException&) {
    return false;
  }
  double x[4];
  for (int r = 0; r < 4; ++r)
    x[r] = inverseTransposed[r * 4 + 0] * rhs[0] + inverseTransposed[r * 4 + 1] * rhs[1] +
           inverseTransposed[r * 4 + 2] * rhs[2] + inverseTransposed[r * 4 + 3] * rhs[3];
  const double left = x[0], top = x[1], right = x[2], bottom = x[3];
  if (!(left >= UL.line.xmin && left <= UL.line.xmax && top >= UL.line.ymin && top <= UL.line.ymax))
    return false;
  return offer({left, bottom}, {right, top}, out);
}

bool LargestRectangleDanielsFast::isChainBlocking(const Vertices& v, size_t first, size_t last,
                                                  const AxisRectangle2d& rect, uint8_t mask) {
  if (first == last)
    return false;
  const double tolerance = AxisRectangle2d::kContactTolerance;
  size_t c = first;
  Vector2<double> pc(v[c].x, v[c].y);
  uint8_t codeC = rect.outcode(pc, tolerance);
  if ((codeC & mask) == 0)
    return true;
  // Bounded by the vertex count: a chain that never reaches last ends.
  for (size_t steps = 0; steps < v.size(); ++steps) {
    const size_t n = v[c].next;
    const Vector2<double> pn(v[n].x, v[n].y);
    const uint8_t codeN = rect.outcode(pn, tolerance);
    if ((codeN & mask) == 0 || !rect.segmentStaysOutside(pc, pn, codeC, codeN))
      return true;
    if (n == last)
      return false;
    c = n;
    pc = pn;
    codeC = codeN;
  }
  return false;
}

bool LargestRectangleDanielsFast::isPromising(const Trapezoidalization& piece, bool walkChains) {
  Vector2<double> minimum, maximum;
  piece.boundingBox(minimum, maximum, walkChains);
  return AxisRectangle2d(minimum, maximum).isBetterThan(mBest);
}

void LargestRectangleDanielsFast::processTrapezoid(const Trapezoidalization& quad, size_t upperFirst, size_t lowerFirst,
                                                   size_t upperSecond, size_t lowerSecond, bool rotated) {
  const Vertices& v = quad.mVertices;
  const auto& u0 = v[upperFirst];
  const auto& u1 = v[upperSecond];
  const auto& l0 = v[lowerFirst];
  const auto& l1 = v[lowerSecond];
  const double h = std::min(l0.y, l1.y);
  const double t = std::max(u0.y, u1.y);
  const AxisRectangle2d box({std::min(u1.x, l1.x), std::min(h, t)}, {std::max(u1.x, l1.x), std::max(h, t)});
  if (!box.isBetterThan(mBest))
    return;

  // The quad's edges: upper (from U0), left side (from U1), lower (from
  // L0), right side (from L1).
  const double gapLeft = u1.y - l0.y;
  const double gapRight = u0.y - l1.y;
  bool found;
  if (gapLeft > gapRight && l1.y > l0.y && u1.y > u0.y)
    found = threeContact(v, upperSecond, lowerFirst, upperFirst, false, mBest);
  else if (gapRight > gapLeft && l0.y > l1.y && u0.y > u1.y)
    found = threeContact(v, lowerFirst, lowerSecond, upperFirst, true, mBest);
  else
    found = twoContact(v, lowerFirst, upperFirst, mBest);

  if (found && rotated) {
    const AxisRectangle2d turned = mBest;
    mBest.xmin = -turned.ymax;
    mBest.ymin = turned.xmin;
    mBest.xmax = -turned.ymin;
    mBest.ymax = turned.xmax;
  }
}

namespace {

/// Walks along one monotone chain of a refined piece. Every walk stops at a
/// given vertex (the end of its chain) and after visiting every vertex once,
/// so a vertex the refinement failed to insert cannot make it cycle.
class ChainWalker {
public:
  explicit ChainWalker(const LargestRectangleDanielsFast::Vertices& v) : mV(v) {}

  size_t next(size_t i) const { return mV[i].next; }
  double x(size_t i) const { return mV[i].x; }
  double y(size_t i) const { return mV[i].y; }

  /// The first vertex from \p from (itself included) whose coordinate is
  /// \p value, or \p stop.
  size_t firstAt(size_t from, bool useY, double value, size_t stop) const {
    size_t c = from;
    for (size_t steps = 0; steps < mV.size() && c != stop && at(c, useY) != value; ++steps)
      c = next(c);
    return c;
  }

  /// From \p from to the first vertex at \p value, then through the run of
  /// vertices at exactly that value to its last one; or \p stop.
  size_t lastAt(size_t from, bool useY, double value, size_t stop) const {
    size_t c = firstAt(from, useY, value, stop);
    for (size_t steps = 0; steps < mV.size() && c != stop && at(next(c), useY) == value; ++steps)
      c = next(c);
    return c;
  }

  /// Calls \p visit for the edges from \p from up to \p to, \p to excluded.
  template <typename Visit> void edges(size_t from, size_t to, Visit&& visit) const {
    size_t c = from;
    for (size_t steps = 0; steps < mV.size() && c != to; ++steps) {
      visit(c);
      c = next(c);
    }
  }

private:
  double at(size_t i, bool useY) const { return useY ? mV[i].y : mV[i].x; }

  const LargestRectangleDanielsFast::Vertices& mV;
};

constexpr bool kByY = true;
constexpr bool kByX = false;

/// Mirrors in y and keeps the rings counter-clockwise.
void mirrorY(Trapezoidalization& piece) {
  for (Trapezoidalization::Vertex& v : piece.mVertices)
    v.y = -v.y;
  piece.reverseOrientation();
  std::swap(piece.mTop, piece.mBottom);
}

} // namespace

void LargestRectangleDanielsFast::processPiece(const Trapezoidalization& piece) {
  if (!isPromising(piece, true))
    return;

  // Horizontal rays from every vertex to the left and right boundary.
  Trapezoidalization refined = piece;
  refined.rotateClockwise();
  refined.decompose(true, false);
  refined.rotateCounterClockwise();

  for (int pass = 0; pass < 2; ++pass) {
    Trapezoidalization p = refined;
    if (pass == 1)
      mirrorY(p);
    // A rectangle whose left side rests on the upper-left chain and whose
    // lower-right corner is free has its lower-left corner below an
    // upper-left vertex; only downward rays put a vertex there. Those extra
    // lower-left edges serve the two-contact step alone: the closed-form
    // three- and four-contact corners are only meaningful on the coarser
    // chains.
    Trapezoidalization both = p;
    p.decompose(false, false);
    p.rotateClockwise();
    p.decompose(true, false);
    p.rotateCounterClockwise();
    searchLowerLeftChain(p, pass == 1, false);
    both.decompose(true, false);
    both.rotateClockwise();
    both.decompose(true, false);
    both.rotateCounterClockwise();
    searchLowerLeftChain(both, pass == 1, true);
  }
}

void LargestRectangleDanielsFast::store(const AxisRectangle2d& candidate, bool mirrored) {
  mBest = candidate;
  if (mirrored) {
    mBest.ymin = -candidate.ymax;
    mBest.ymax = -candidate.ymin;
  }
}

void LargestRectangleDanielsFast::searchLowerLeftChain(const Trapezoidalization& p, bool mirrored,
                                                       bool twoContactsOnly) {
  const Vertices& v = p.mVertices;
  const ChainWalker w(v);
  const size_t top = p.mTop, bottom = p.mBottom, right = p.mRight, left = p.mLeft;
  AxisRectangle2d out;

  w.edges(left, bottom, [&](size_t a) {
    const size_t b = w.next(a);
    // The portions of the other chains that face the edge a-b.
    const size_t lrFirst = w.firstAt(bottom, kByY, w.y(b), right);
    const size_t lrLast = w.lastAt(lrFirst, kByY, w.y(a), right);
    const size_t ulFirst = w.firstAt(top, kByX, w.x(b), left);
    const size_t ulLast = w.lastAt(ulFirst, kByX, w.x(a), left);
    const double e = w.y(ulLast), f = w.y(ulFirst), g = w.x(lrFirst), h = w.x(lrLast);
    const size_t urFirst = w.firstAt(right, kByX, h, top);
    const size_t s = w.lastAt(urFirst, kByX, g, top);
    const size_t urLast = w.lastAt(w.firstAt(right, kByY, e, top), kByY, f, top);

    if (w.x(urFirst) >= w.x(urLast) && urFirst != urLast)
      w.edges(urFirst, urLast, [&](size_t j) {
        out = AxisRectangle2d();
        if (!twoContact(v, a, j, out))
          return;
        if (w.x(j) > w.x(s) && isChainBlocking(v, lrFirst, lrLast, out, 3))
          return;
        if (w.y(j) >= e && isChainBlocking(v, ulFirst, ulLast, out, 12))
          return;
        store(out, mirrored);
      });

    if (twoContactsOnly)
      return;
    w.edges(lrFirst, lrLast, [&](size_t c) {
      const size_t d = w.next(c);
      const size_t urA = w.firstAt(right, kByX, w.x(d), top);
      const size_t urB = w.lastAt(urA, kByX, w.x(c), top);
      const double aV = w.y(urA), aW = w.y(urB);

      const size_t ulEnd = (w.x(a) == w.x(b) && ulFirst == ulLast) ? w.next(ulFirst) : ulLast;
      w.edges(ulFirst, ulEnd, [&](size_t upperLeft) {
        if (w.y(upperLeft) > aW)
          return;
        out = AxisRectangle2d();
        if (threeContact(v, a, c, upperLeft, true, out) && !isChainBlocking(v, urA, urB, out, 6))
          store(out, mirrored);
      });

      const size_t urEnd = (w.x(c) == w.x(d) && urA == urB) ? w.next(urA) : urB;
      w.edges(urA, urEnd, [&](size_t upperRight) {
        if (w.y(w.next(upperRight)) > f)
          return;
        out = AxisRectangle2d();
        if (threeContact(v, a, c, upperRight, false, out) && !isChainBlocking(v, ulFirst, ulLast, out, 12))
          store(out, mirrored);
      });

      // Four contacts write into mBest directly and so cannot be mirrored
      // back: only the unmirrored pass runs them.
      if (mirrored)
        return;
      if (e < aV) {
        w.edges(ulFirst, ulLast, [&](size_t upperLeft) {
          const double yUpper = w.y(upperLeft), yLower = w.y(w.next(upperLeft));
          if (!(yUpper <= aW && aV <= yLower))
            return;
          const size_t urS = w.firstAt(urA, kByY, yLower, urB);
          const size_t urT = w.lastAt(urS, kByY, yUpper, urB);
          w.edges(urS, urT, [&](size_t upperRight) { fourContact(v, a, c, upperRight, upperLeft, mBest); });
        });
      } else if (urA != urB) {
        w.edges(urA, urB, [&](size_t upperRight) {
          const double yLower = w.y(upperRight), yUpper = w.y(w.next(upperRight));
          if (!(yUpper <= f && e <= yLower))
            return;
          const size_t ulS = w.firstAt(ulFirst, kByY, yUpper, ulLast);
          const size_t ulT = w.lastAt(ulS, kByY, yLower, ulLast);
          w.edges(ulS, ulT, [&](size_t upperLeft) { fourContact(v, a, c, upperRight, upperLeft, mBest); });
        });
      }
    });
  });
}

} // namespace util
