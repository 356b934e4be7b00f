//===- util/polygon/InnerRectangleSearch.cpp - Rectangles by boundary contact ===//
#include "util/polygon/InnerRectangleSearch.h"

#include "util/Matrix.h"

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

/// The axis a side's coordinate lies on: 0 for x (left, right), 1 for y.
int axisOf(int s) {
  return isYSide(s) ? 1 : 0;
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

/// The coordinate the edge's line takes on the other axis where it reaches
/// \p value on the axis of side \p known.
double alongLine(const PolygonEdge2d& e, int known, double value) {
  return isYSide(known) ? (value - e.intercept) / e.slope : e.slope * value + e.intercept;
}

/// As alongLine, for a corner that must lie on the edge itself: false when
/// \p value lies outside the edge's box on that axis.
bool alongEdge(const PolygonEdge2d& e, int known, double value, double& other) {
  const bool inside = isYSide(known) ? value >= e.ymin && value <= e.ymax : value >= e.xmin && value <= e.xmax;
  if (!inside)
    return false;
  other = alongLine(e, known, value);
  return true;
}

/// A candidate's four side coordinates, indexed by absolute side.
struct SideValues {
  double v[4] = {0.0, 0.0, 0.0, 0.0};
  Vector2<double> corner(int sideA, int sideB) const { return cornerPoint(sideA, v[sideA], v[sideB]); }
  AxisRectangle2d rectangle() const { return AxisRectangle2d({v[3], v[0]}, {v[1], v[2]}); }
};

/// One element of a four-contact row whose coordinates follow each other:
/// a vertex on side `known`, or an edge whose corner (known, derived) sits
/// at the coordinate of side `known` and so gives side `derived`. Sides are
/// role numbers (S0 to S3).
struct Contact {
  bool edge;
  int known;
  int derived;
};

struct FollowingRow {
  Contact contacts[4];
  int corners;
  bool mirrored;
};

// The four-contact rows after the four-vertex and the four-edge ones, in
// table order: each element fixes one side or follows from sides fixed
// before it.
constexpr FollowingRow kFollowingRows[] = {
    {{{false, 0, 0}, {false, 1, 0}, {true, 0, 3}, {true, 1, 2}}, 4, false},
    {{{false, 0, 0}, {false, 2, 0}, {true, 0, 3}, {true, 0, 1}}, 4, false},
    {{{false, 0, 0}, {false, 1, 0}, {false, 2, 0}, {true, 2, 3}}, 4, true},
    {{{false, 0, 0}, {false, 1, 0}, {true, 1, 2}, {true, 2, 3}}, 4, true},
    {{{false, 0, 0}, {false, 2, 0}, {true, 0, 3}, {true, 2, 1}}, 2, true},
    {{{false, 0, 0}, {true, 0, 3}, {true, 0, 1}, {true, 1, 2}}, 4, true},
    {{{false, 0, 0}, {true, 0, 1}, {true, 1, 2}, {true, 2, 3}}, 4, true},
};

/// Cuts \p box's range on \p axis to the edge's range on that axis.
bool cutTo(double box[4], int axis, const PolygonEdge2d& e) {
  box[axis] = std::max(box[axis], axis == 0 ? e.xmin : e.ymin);
  box[axis + 2] = std::min(box[axis + 2], axis == 0 ? e.xmax : e.ymax);
  return box[axis] <= box[axis + 2];
}

} // namespace

/// The absolute sides (0 bottom, 1 right, 2 top, 3 left) that play S0 to S3
/// for corner number c; the mirror image exchanges S1 and S3.
struct InnerRectangleSearch::SideRoles {
  int side[4];
  SideRoles(int c, bool mirrored)
      : side{c & 3, (c + (mirrored ? 3 : 1)) & 3, (c + 2) & 3, (c + (mirrored ? 1 : 3)) & 3} {}
  uint8_t bit(int k) const { return sideBit(side[k]); }
  uint8_t corner(int a, int b) const { return static_cast<uint8_t>(bit(a) | bit(b)); }
};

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
  const PolygonEdge2d& ei = mEdges[i];
  const PolygonEdge2d& ej = mEdges[j];
  const PolygonEdge2d& ek = mEdges[k];
  for (int c = 0; c < 4; ++c) {
    const SideRoles s(c, false);
    if ((vi.sides & s.bit(0)) && (vj.sides & s.bit(1)) && ek.corner == s.corner(2, 3)) {
      const Vector2<double> p =
          cornerPoint(s.side[0], sideCoordinate(*vi.point, s.side[0]), sideCoordinate(*vj.point, s.side[1]));
      const Vector2<double> q = areaLargestPoint(ek, p);
      const AxisRectangle2d candidate(p, q);
      if (candidate.bothHaveSides(*vi.point, s.bit(0), *vj.point, s.bit(1)) && candidate.hasSides(q, s.corner(2, 3)))
        offer(candidate);
    }
  }
  for (int c = 0; c < 4; ++c)
    if (vi.sides & sideBit(c))
      trySliding(&vi, nullptr, ej, ek, SideRoles(c, false));
  for (int c = 0; c < 4; ++c)
    if (ei.corner == (sideBit(c) | sideBit(c + 1)))
      trySliding(nullptr, &ei, ej, ek, SideRoles(c, false));
  for (int c = 0; c < 4; ++c)
    for (bool mirrored : {false, true}) {
      // A vertex side, the corner at its coordinate on edge k, and the
      // opposite corner where the rectangle is largest on edge j.
      const SideRoles s(c, mirrored);
      if (!(vi.sides & s.bit(0)) || ej.corner != s.corner(1, 2) || ek.corner != s.corner(3, 0))
        continue;
      SideValues values;
      values.v[s.side[0]] = sideCoordinate(*vi.point, s.side[0]);
      if (!alongEdge(ek, s.side[0], values.v[s.side[0]], values.v[s.side[3]]))
        continue;
      const Vector2<double> p = values.corner(s.side[3], s.side[0]);
      const Vector2<double> q = areaLargestPoint(ej, p);
      const AxisRectangle2d candidate(p, q);
      if (candidate.hasSides(*vi.point, s.bit(0)) && candidate.hasSides(p, s.corner(3, 0)) &&
          candidate.hasSides(q, s.corner(1, 2)))
        offer(candidate);
    }
}

void InnerRectangleSearch::trySliding(const PolygonVertex2d* vertex, const PolygonEdge2d* lead,
                                      const PolygonEdge2d& slide, const PolygonEdge2d& dragged, const SideRoles& s) {
  if (slide.corner != s.corner(1, 2) || dragged.corner != s.corner(2, 3))
    return;
  const int s0 = s.side[0], s1 = s.side[1], s2 = s.side[2], s3 = s.side[3];
  // The rectangle's sides for the sliding corner at c: side S0 from the
  // vertex, or from the lead edge's corner at c's S1 coordinate; side S3
  // from the dragged edge's corner at c's S2 coordinate.
  auto valuesAt = [&](const Vector2<double>& c) {
    SideValues values;
    values.v[s1] = sideCoordinate(c, s1);
    values.v[s2] = sideCoordinate(c, s2);
    values.v[s3] = alongLine(dragged, s2, values.v[s2]);
    values.v[s0] = vertex ? sideCoordinate(*vertex->point, s0) : alongLine(*lead, s1, values.v[s1]);
    return values;
  };
  const Vector2<double>& a = *slide.first;
  const Vector2<double>& b = *slide.second;
  const SideValues atStart = valuesAt(a);
  const SideValues atEnd = valuesAt(b);
  const double w0 = atStart.v[1] - atStart.v[3];
  const double w1 = (atEnd.v[1] - atEnd.v[3]) - w0;
  const double h0 = atStart.v[2] - atStart.v[0];
  const double h1 = (atEnd.v[2] - atEnd.v[0]) - h0;
  const double t = -(w0 * h1 + w1 * h0) / (2.0 * w1 * h1);
  // A flat area parabola has no vertex to slide to.
  if (!std::isfinite(t))
    return;
  double box[4] = {slide.xmin, slide.ymin, slide.xmax, slide.ymax};
  if (!cutTo(box, axisOf(s2), dragged) || !slide.clipRange(box, axisOf(s1)))
    return;
  if (lead && (!cutTo(box, axisOf(s1), *lead) || !slide.clipRange(box, axisOf(s2))))
    return;
  Vector2<double> c{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
  c.x = std::min(std::max(c.x, box[0]), box[2]);
  c.y = std::min(std::max(c.y, box[1]), box[3]);
  const SideValues values = valuesAt(c);
  const AxisRectangle2d candidate = values.rectangle();
  if (vertex ? !candidate.hasSides(*vertex->point, s.bit(0))
             : !candidate.hasSides(values.corner(s0, s1), s.corner(0, 1)))
    return;
  if (candidate.hasSides(c, s.corner(1, 2)) && candidate.hasSides(values.corner(s2, s3), s.corner(2, 3)))
    offer(candidate);
}

void InnerRectangleSearch::tryFourEdges(size_t i, size_t j, size_t k, size_t l) {
  const PolygonEdge2d& topLeft = mEdges[i];
  const PolygonEdge2d& bottomLeft = mEdges[j];
  const PolygonEdge2d& bottomRight = mEdges[k];
  const PolygonEdge2d& topRight = mEdges[l];
  if (topLeft.corner != 12 || bottomLeft.corner != 9 || bottomRight.corner != 3 || topRight.corner != 6)
    return;
  if (topLeft.slope == -bottomLeft.slope && bottomRight.slope == -topRight.slope)
    return;
  double right[4] = {topRight.xmin, topRight.ymin, topRight.xmax, topRight.ymax};
  if (!cutTo(right, 0, bottomRight) || !topRight.clipRange(right, 1))
    return;
  double bottom[4] = {bottomLeft.xmin, bottomLeft.ymin, bottomLeft.xmax, bottomLeft.ymax};
  if (!cutTo(bottom, 1, bottomRight) || !bottomLeft.clipRange(bottom, 0))
    return;
  double left[4] = {topLeft.xmin, topLeft.ymin, topLeft.xmax, topLeft.ymax};
  left[1] = std::max(left[1], right[1]);
  left[3] = std::min(left[3], right[3]);
  if (left[1] > left[3] || !topLeft.clipRange(left, 0))
    return;
  left[0] = std::max(left[0], bottom[0]);
  left[2] = std::min(left[2], bottom[2]);
  if (left[0] > left[2] || !topLeft.clipRange(left, 1))
    return;
  // Unknowns (xmin, xmax, ymin, ymax); each corner lies on its edge's line.
  Matrix<double> system;
  const double rows[4][4] = {{topLeft.slope, 0.0, 0.0, -1.0},
                             {bottomLeft.slope, 0.0, -1.0, 0.0},
                             {0.0, bottomRight.slope, -1.0, 0.0},
                             {0.0, topRight.slope, 0.0, -1.0}};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      system[c * 4 + r] = rows[r][c];
  const double rhs[4] = {-topLeft.intercept, -bottomLeft.intercept, -bottomRight.intercept, -topRight.intercept};
  Matrix<double> inverse;
  try {
    inverse = system.invert();
  } catch (const Matrix<double>::SingularMatrixException&) {
    return;
  }
  double x[4];
  for (int r = 0; r < 4; ++r)
    x[r] = inverse[r] * rhs[0] + inverse[4 + r] * rhs[1] + inverse[8 + r] * rhs[2] + inverse[12 + r] * rhs[3];
  const Vector2<double> tl{x[0], x[3]}, bl{x[0], x[2]}, br{x[1], x[2]}, tr{x[1], x[3]};
  if (!(tl.x >= left[0] && tl.x <= left[2] && tl.y >= left[1] && tl.y <= left[3]))
    return;
  const AxisRectangle2d candidate(bl, tr);
  if (candidate.bothHaveSides(tl, 12, bl, 9) && candidate.bothHaveSides(br, 3, tr, 6))
    offer(candidate);
}

void InnerRectangleSearch::tryFollowing(const size_t (&index)[4]) {
  for (const FollowingRow& row : kFollowingRows)
    for (int c = 0; c < row.corners; ++c)
      for (int variant = 0; variant < (row.mirrored ? 2 : 1); ++variant) {
        const SideRoles s(c, variant == 1);
        bool fits = true;
        for (int m = 0; m < 4 && fits; ++m) {
          const Contact& contact = row.contacts[m];
          fits = contact.edge ? mEdges[index[m]].corner == s.corner(contact.known, contact.derived)
                              : (mVertices[index[m]].sides & s.bit(contact.known)) != 0;
        }
        if (!fits)
          continue;
        SideValues values;
        for (int m = 0; m < 4 && fits; ++m) {
          const Contact& contact = row.contacts[m];
          const int known = s.side[contact.known];
          if (contact.edge)
            fits = alongEdge(mEdges[index[m]], known, values.v[known], values.v[s.side[contact.derived]]);
          else
            values.v[known] = sideCoordinate(*mVertices[index[m]].point, known);
        }
        if (!fits)
          continue;
        const AxisRectangle2d candidate = values.rectangle();
        for (int m = 0; m < 4 && fits; ++m) {
          const Contact& contact = row.contacts[m];
          if (contact.edge)
            fits = candidate.hasSides(values.corner(s.side[contact.known], s.side[contact.derived]),
                                      s.corner(contact.known, contact.derived));
          else
            fits = candidate.hasSides(*mVertices[index[m]].point, s.bit(contact.known));
        }
        if (fits)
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
  tryFourEdges(i, j, k, l);
  const size_t index[4] = {i, j, k, l};
  tryFollowing(index);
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
