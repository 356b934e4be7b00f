//===- util/polygon/Polygon2d.cpp - Planar rings and their primitives ------===//
#include "util/polygon/Polygon2d.h"

#include "util/GeometryUtils.h"
#include "util/Matrix.h"
#include "util/polygon/PolygonTolerances.h"

#include <algorithm>
#include <cmath>

namespace util {

namespace {

std::unique_ptr<MeshFace> copyFace(const std::unique_ptr<MeshFace>& face) {
  return face ? std::make_unique<MeshFace>(*face) : nullptr;
}

double distance(const Vector2<double>& a, const Vector2<double>& b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

/// Removes, while at least 4 points remain, every point for which
/// \p removable(before, point, after) holds, testing the points in order
/// against their current neighbours; a removed point's successor is tested
/// in its place. One pass with a write index: the current ring is always
/// kept[0, w) followed by the untested points[i, n).
template <typename Predicate> void removePoints(std::vector<Vector2<double>>& points, Predicate removable) {
  // Since w never passes i, the write below cannot overwrite a point that is still to be tested.
  const size_t n = points.size();
  size_t w = 0;
  for (size_t i = 0; i < n; ++i) {
    // The count includes point i itself, so a removal leaves at least 3 points. With 5 points and
    // the first two removed, i = 2 and w = 0 give 3, and everything left is kept untested.
    const size_t current = w + (n - i);
    if (current >= 4) {
      // While nothing is kept yet, the predecessor is the ring's last point, which is still
      // untested and so still part of the ring.
      const Vector2<double>& before = w > 0 ? points[w - 1] : points[n - 1];
      // For the last point, a count of 4 or more means w is at least 3, so points[0] already holds
      // the first kept point.
      const Vector2<double>& after = i + 1 < n ? points[i + 1] : points[0];
      if (removable(before, points[i], after))
        continue;
    }
    points[w++] = points[i];
  }
  points.resize(w);
}

} // namespace

Polygon2d::Polygon2d(std::vector<Vector2<double>> points, const MeshFace& sourceFace)
    : mPoints(std::move(points)), mSourceFace(std::make_unique<MeshFace>(sourceFace)) {}

Polygon2d::Polygon2d(const Polygon2d& other) : mPoints(other.mPoints), mSourceFace(copyFace(other.mSourceFace)) {}

Polygon2d::Polygon2d(Polygon2d&& other) noexcept = default;

Polygon2d::~Polygon2d() = default;

Polygon2d& Polygon2d::operator=(Polygon2d&& other) noexcept = default;

Polygon2d& Polygon2d::assign(const Polygon2d& other) {
  if (this == &other)
    return *this;
  // Copy first: a throwing copy leaves this polygon as it was.
  std::unique_ptr<MeshFace> face = copyFace(other.mSourceFace);
  mPoints = other.mPoints;
  mSourceFace = std::move(face);
  return *this;
}

// Sums the cross product of each point with its predecessor; starting from the last point brings
// in the closing edge. The unit square counter-clockwise from (0, 0) gives 0 + 0 + 1 + 1 = 2.
double Polygon2d::signedArea() const {
  const size_t n = mPoints.size();
  if (n < 3)
    return 0.0;
  double sum = 0.0;
  const Vector2<double>* previous = &mPoints[n - 1];
  for (const Vector2<double>& point : mPoints) {
    sum += previous->x * point.y - point.x * previous->y;
    previous = &point;
  }
  return sum;
}

Vector2<double> Polygon2d::centroid() const {
  const size_t n = mPoints.size();
  if (n < 3)
    return {0.0, 0.0};
  double sumX = 0.0, sumY = 0.0, sumC = 0.0;
  for (size_t i = 0; i < n; ++i) {
    const Vector2<double>& p = mPoints[i];
    const Vector2<double>& q = mPoints[(i + 1) % n];
    const double c = p.x * q.y - q.x * p.y;
    sumX += (p.x + q.x) * c;
    sumY += (p.y + q.y) * c;
    sumC += c;
  }
  // sumC is twice the signed area, so the usual divisor of six areas is 3 * sumC. Its sign cancels
  // against the sums, so both ring directions give the same centroid.
  return {sumX / (3.0 * sumC), sumY / (3.0 * sumC)};
}

void Polygon2d::rotate(double degrees) {
  if (degrees == 0.0 || mPoints.empty())
    return;
  Matrix<double> m;
  rotationMatrixXYZ(m, 0.0, 0.0, degrees);
  const double c = m.at(0, 0), negS = m.at(0, 1), s = m.at(1, 0), c1 = m.at(1, 1);
  // The braces compute both coordinates from the old point before assigning, so the new x cannot
  // leak into y.
  for (Vector2<double>& p : mPoints)
    p = {c * p.x + negS * p.y, s * p.x + c1 * p.y};
}

void Polygon2d::removeStraightVertices(double toleranceRadians) {
  // Written as a negated comparison because a NaN tolerance fails every comparison and must also
  // return here.
  if (!(toleranceRadians >= 0.0))
    return;
  constexpr double kPi = 3.141592653589793;
  removePoints(mPoints, [toleranceRadians](const Vector2<double>& before, const Vector2<double>& point,
                                           const Vector2<double>& after) {
    // Both vectors point away from the corner, so a straight corner measures pi, while a spike
    // that folds back measures about 0 and stays.
    const Vector2<double> a = before - point, b = after - point;
    const double lengthA = std::sqrt(a.x * a.x + a.y * a.y), lengthB = std::sqrt(b.x * b.x + b.y * b.y);
    if (lengthA < kPolygonZeroLength || lengthB < kPolygonZeroLength)
      return true; // coincides with a neighbour
    const Vector3<double> unitA = {a.x / lengthA, a.y / lengthA, 0.0}, unitB = {b.x / lengthB, b.y / lengthB, 0.0};
    const double angle = angleBetweenUnitVectors(unitA, unitB);
    return std::fabs(angle - kPi) <= toleranceRadians;
  });
}

void Polygon2d::removeNearChordVertices(double toleranceSquared) {
  if (!(toleranceSquared >= 0.0))
    return;
  removePoints(mPoints, [toleranceSquared](const Vector2<double>& before, const Vector2<double>& point,
                                           const Vector2<double>& after) {
    Vector2<double> d = after - before;
    double length = 0.0;
    // On failure d has become (0, 1), which is no chord direction, so the result must be checked
    // before d is used.
    if (!normalizeSafe2d(d, length))
      return false; // the neighbours coincide: no chord
    const Vector2<double> e = point - before;
    // The projection is not clamped to the chord, so a point on the line but beyond a neighbour
    // goes too. From (0, 0) to (4, 0), the point (1, 0.1) has along = 1 and offset (0, 0.1),
    // squared 0.01.
    const double along = e.x * d.x + e.y * d.y;
    const Vector2<double> offset = e - d * along;
    return offset.x * offset.x + offset.y * offset.y <= toleranceSquared;
  });
}

double Polygon2d::longestEdgeLength() const {
  double longest = 0.0;
  const size_t n = mPoints.size();
  for (size_t i = 0; i < n; ++i)
    longest = std::max(longest, distance(mPoints[i], mPoints[(i + 1) % n]));
  return longest;
}

void Polygon2d::startAtEdge(const Vector2<double>& p, const Vector2<double>& q) {
  const size_t n = mPoints.size();
  if (n == 0)
    return;
  size_t best = 0;
  double bestCost = distance(mPoints[0], p) + distance(mPoints[1 % n], q);
  for (size_t j = 1; j < n; ++j) {
    const double cost = distance(mPoints[j], p) + distance(mPoints[(j + 1) % n], q);
    // The strict comparison keeps the earliest point on ties. A NaN cost in first place would
    // never lose to it, so the second test lets the first comparable cost replace it.
    if (cost < bestCost || (std::isnan(bestCost) && !std::isnan(cost))) {
      best = j;
      bestCost = cost;
    }
  }
  std::rotate(mPoints.begin(), mPoints.begin() + static_cast<std::ptrdiff_t>(best), mPoints.end());
}

bool pointInPolygon2d(const Vector2<double>& point, const Polygon2d& ring) {
  const std::vector<Vector2<double>>& points = ring.mPoints;
  const size_t n = points.size();
  bool inside = false;
  for (size_t i = 0; i < n; ++i) {
    const Vector2<double>& a = points[i];
    const Vector2<double>& b = points[(i + n - 1) % n];
    // The half-open span counts a vertex shared by a rising pair of edges once, and leaves out
    // horizontal edges, so the division below never has a zero divisor.
    const bool straddles = (a.y < point.y && point.y <= b.y) || (b.y < point.y && point.y <= a.y);
    if (straddles && point.x > a.x + (point.y - a.y) / (b.y - a.y) * (b.x - a.x))
      inside = !inside;
  }
  return inside;
}

bool normalizeSafe2d(Vector2<double>& vector, double& length) {
  length = std::sqrt(vector.x * vector.x + vector.y * vector.y);
  // A NaN length fails this test as well and takes the fallback, which still hands the caller a
  // unit vector.
  if (length > kPolygonZeroLength) {
    vector.x /= length;
    vector.y /= length;
    return true;
  }
  vector = {0.0, 1.0};
  return false;
}

} // namespace util
