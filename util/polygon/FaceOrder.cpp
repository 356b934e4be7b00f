//===- util/polygon/FaceOrder.cpp - Faces of a flat mesh along a polygon ---===//
#include "util/polygon/FaceOrder.h"

#include "util/FaceHoleMap.h"
#include "util/GeometryUtils.h"
#include "util/polygon/PolygonTolerances.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace util {

namespace Polygon2DUtils {

namespace {

constexpr double kLargest = std::numeric_limits<double>::max();

// Sort entry for one face. The key is 0 for a match on a selected edge, a squared distance for an
// unmatched face and kLargest for a match on a hole ring. mEdge is -1 for unmatched faces, so at
// equal keys they precede matched ones.
struct SortRecord {
  double mKey;
  int64_t mEdge;
  double mT;
  size_t mFace;
};

/// Ascending with NaN after every number (and equal to another NaN).
int compareNaNLast(double a, double b) {
  // std::sort needs a strict weak ordering, which a bare < breaks once a NaN is among the keys;
  // ranking NaN explicitly restores it.
  const bool nanA = std::isnan(a), nanB = std::isnan(b);
  if (nanA || nanB)
    return nanA == nanB ? 0 : (nanA ? 1 : -1);
  return a < b ? -1 : (b < a ? 1 : 0);
}

/// Per-corner working arrays, reused from face to face.
struct Scratch {
  // Both matchSegment and nearestEdgeMeasure overwrite this array, so its values do not survive
  // from one call to the next.
  std::vector<double> mDistances;
  std::vector<double> mPositions;
  std::vector<Vector2<double>> mCorners;
  std::vector<uint8_t> mThroughEdge;
};

// Compares key, edge, position and face index in turn. The face index is unique, so no two records
// tie and the unstable std::sort still gives a repeatable order.
bool precedes(const SortRecord& a, const SortRecord& b) {
  if (const int c = compareNaNLast(a.mKey, b.mKey))
    return c < 0;
  if (a.mEdge != b.mEdge)
    return a.mEdge < b.mEdge;
  if (const int c = compareNaNLast(a.mT, b.mT))
    return c < 0;
  return a.mFace < b.mFace;
}

Vector2<double> point2D(const Mesh& mesh, uint32_t vertex) {
  const Vector3<double>& p = mesh.mVertexCoords[vertex];
  return {p.x, p.y};
}

double squaredLength(const Vector2<double>& v) {
  return v.x * v.x + v.y * v.y;
}

/// The squared distance from \p m to segment AB and the parameter of the
/// closest point (clamped to 0..1; 0 for a degenerate segment).
double squaredDistanceToSegment(const Vector2<double>& m, const Vector2<double>& a, const Vector2<double>& b,
                                double& t) {
  const Vector2<double> ab = b - a;
  // The projection is left multiplied by the squared length, so the clamping needs no division.
  // For A (0,0), B (4,0) and m (1,2), g is 4 and length2 is 16, giving t = 0.25, the closest point
  // (1,0) and the answer 4.
  const double g = ab.x * (m.x - a.x) + ab.y * (m.y - a.y);
  const double length2 = squaredLength(ab);
  Vector2<double> closest;
  if (g <= 0.0 || length2 < kPolygonZeroLength) {
    t = 0.0;
    closest = a;
  } else if (g >= length2) {
    t = 1.0;
    closest = b;
  } else {
    t = g / length2;
    closest = a + ab * t;
  }
  return squaredLength(m - closest);
}

/// Among the values \p d, starts at the largest (first on ties) and walks
/// cyclically to the first within kPolygonPointToleranceSquared of the
/// smallest; NaN values are never chosen. Answers the index, or -1.
int64_t pickNearest(const std::vector<double>& d, double& dmin) {
  dmin = std::numeric_limits<double>::infinity();
  size_t start = 0;
  for (size_t k = 0; k < d.size(); ++k) {
    dmin = std::min(dmin, d[k]); // std::min keeps dmin when d[k] is NaN
    // A comparison with NaN is false, so the second condition is what moves the start off a
    // leading NaN.
    if (d[k] > d[start] || (std::isnan(d[start]) && !std::isnan(d[k])))
      start = k;
  }
  // Starting at the largest value finds the beginning of a run of near-minimal values even when it
  // wraps around the end. For {0, 9, 9, 0} and a tolerance below 9, the walk starts at index 1 and
  // answers 3, not 0. Empty or all-NaN input falls through to -1.
  for (size_t step = 0; step < d.size(); ++step) {
    const size_t k = (start + step) % d.size();
    if (d[k] <= dmin + kPolygonPointToleranceSquared)
      return static_cast<int64_t>(k);
  }
  return -1;
}

/// Brings corner k to the front.
void rotateToCorner(MeshFace& face, size_t k) {
  const uint32_t n = face.getCornerCount();
  // The inner remainder admits k beyond n, as nearestEdgeMeasure passes it; the outer one turns a
  // full turn into 0. With n = 4, k = 1 gives 3 and k = 0 gives 0.
  if (n != 0)
    face.rotateStart(static_cast<uint32_t>((n - k % n) % n));
}

/// The match of a face against segment AB: on a match the face copy is
/// rotated so the matching edge comes first and \p t is its position.
bool matchSegment(const Mesh& mesh, const MeshFace& face, MeshFace& copy, const Vector2<double>& a,
                  const Vector2<double>& b, double& t, Scratch& scratch) {
  const uint32_t n = face.getCornerCount();
  if (n == 0)
    return false;
  std::vector<double>& d = scratch.mDistances;
  std::vector<double>& ts = scratch.mPositions;
  d.resize(n);
  ts.resize(n);
  for (uint32_t k = 0; k < n; ++k) {
    const Vector2<double> p = point2D(mesh, face.mVertexIndices[k]);
    const Vector2<double> q = point2D(mesh, face.mVertexIndices[(k + 1) % n]);
    // An edge is measured by its midpoint, so a face edge shorter than AB can match anywhere along
    // it, and ts[k] tells where.
    d[k] = squaredDistanceToSegment((p + q) * 0.5, a, b, ts[k]);
  }
  double dmin = 0.0;
  const int64_t k = pickNearest(d, dmin);
  // A rejected face leaves both the copy and t untouched, so the caller can try the next segment
  // with the same copy.
  if (k < 0 || dmin > kPolygonPointToleranceSquared)
    return false;
  // k counts corners of the unrotated face, so the copy must still have its original corner order
  // here.
  rotateToCorner(copy, static_cast<size_t>(k));
  t = ts[static_cast<size_t>(k)];
  return true;
}

Vector3<double> unitDirection(const Vector2<double>& from, const Vector2<double>& to) {
  Vector3<double> v = {to.x - from.x, to.y - from.y, 0.0};
  v.normalize(); // degenerate directions become (0, 1, 0)
  return v;
}

/// The distance measure of a face that matched no edge, from the polygon's
/// first edge P0 P1; rotates the face copy towards that edge.
double nearestEdgeMeasure(const Mesh& mesh, const MeshFace& face, MeshFace& copy, const Vector2<double>& p0,
                          const Vector2<double>& p1, bool isHole, Scratch& scratch) {
  const uint32_t n = face.getCornerCount();
  if (n == 0)
    return kLargest;
  std::vector<Vector2<double>>& corners = scratch.mCorners;
  corners.resize(n);
  for (uint32_t k = 0; k < n; ++k)
    corners[k] = point2D(mesh, face.mVertexIndices[k]);
  std::vector<double>& d = scratch.mDistances;
  std::vector<uint8_t>& throughEdge = scratch.mThroughEdge;
  d.resize(n);
  throughEdge.assign(n, 0);
  for (uint32_t k = 0; k < n; ++k) {
    double t = 0.0;
    d[k] = squaredDistanceToSegment(corners[k], p0, p1, t);
  }
  for (uint32_t k = 0; k < n; ++k) {
    const Vector2<double>& c = corners[k];
    const Vector2<double> edge = corners[(k + 1) % n] - c;
    const double length2 = squaredLength(edge);
    if (length2 < kPolygonZeroLength)
      continue; // parameter 0: always skipped
    // Converts the point tolerance from a length into a share of this edge. Feet that close to an
    // end are left to the corner distances computed above.
    const double margin = kPolygonPointTolerance / std::sqrt(length2);
    for (const Vector2<double>* p : {&p0, &p1}) {
      const double s = (edge.x * (p->x - c.x) + edge.y * (p->y - c.y)) / length2;
      if (s <= margin || s >= 1.0 - margin)
        continue;
      const double q = squaredLength(*p - (c + edge * s));
      // The edge's interior must be nearer by more than the tolerance; on a near tie the corner
      // keeps its value and the start is chosen by direction below.
      if (d[k] - q > kPolygonPointToleranceSquared) {
        d[k] = q;
        throughEdge[k] = 1;
      }
    }
  }
  double dmin = 0.0;
  const int64_t picked = pickNearest(d, dmin);
  if (picked < 0)
    return kLargest;
  const size_t k = static_cast<size_t>(picked);
  if (throughEdge[k]) {
    rotateToCorner(copy, k);
    return dmin;
  }
  // A degenerate first edge has no direction to compare with, so the face gets the fallback key
  // and stays unrotated.
  if (!(std::sqrt(squaredLength(p1 - p0)) > kPolygonZeroLength))
    return kLargest;
  Vector3<double> e = unitDirection(p0, p1);
  if (isHole)
    e = -e;
  // The nearest feature is a corner, so either edge at it could lead. The one turned less from
  // P0P1 wins: with P0P1 along +x, an incoming edge along +x and an outgoing one along +y, the
  // incoming edge comes first. Near ties keep the outgoing edge. For hole faces the reference
  // direction is reversed.
  const double a = angleBetweenUnitVectors(e, unitDirection(corners[(k + n - 1) % n], corners[k]));
  const double b = angleBetweenUnitVectors(e, unitDirection(corners[k], corners[(k + 1) % n]));
  rotateToCorner(copy, b > a + kFaceStartTurnTolerance ? k + n - 1 : k);
  return dmin;
}

} // namespace

std::unique_ptr<Mesh> orderFacesAlongPolygon(const Mesh& mesh, const std::vector<Vector2<double>>& polygon,
                                             const IndexList* selection,
                                             const std::vector<std::vector<Vector2<double>>>& holes) {
  // A null selection acts as an empty one: no face then matches a polygon edge, and those that are
  // not holes are all placed by distance.
  IndexList selected;
  if (selection != nullptr)
    selected = *selection;
  // Ascending order makes the lowest selected edge win when a face touches several, since the loop
  // below stops at its first match. Duplicates have no effect.
  std::sort(selected.begin(), selected.end());
  // These copies get rotated, while measuring reads the untouched faces in the mesh.
  std::vector<MeshFace> faces = mesh.mFaces;
  const FaceHoleMap holeMap(mesh.mHoles);
  const size_t n = polygon.size();

  std::vector<SortRecord> records;
  records.reserve(faces.size());
  Scratch scratch;
  for (size_t i = 0; i < faces.size(); ++i) {
    const MeshFace& face = mesh.mFaces[i];
    const bool isHole = holeMap.isHole(static_cast<uint32_t>(i));
    double t = 0.0;
    bool matched = false;
    if (!isHole) {
      for (uint32_t f : selected) {
        if (f >= n)
          continue;
        if (matchSegment(mesh, face, faces[i], polygon[f], polygon[(f + 1) % n], t, scratch)) {
          records.push_back({0.0, f, t, i});
          matched = true;
          break;
        }
      }
    } else {
      // Numbers ring edges consecutively across the holes: after a ring of 4 points, edge 1 of the
      // next ring is 5.
      int64_t before = 0;
      for (const auto& ring : holes) {
        const size_t m = ring.size();
        for (size_t j = 0; j < m && !matched; ++j) {
          if (matchSegment(mesh, face, faces[i], ring[j], ring[(j + 1) % m], t, scratch)) {
            records.push_back({kLargest, before + static_cast<int64_t>(j), t, i});
            matched = true;
          }
        }
        if (matched)
          break;
        before += static_cast<int64_t>(m);
      }
    }
    if (matched)
      continue;
    const double measure =
        n < 2 ? kLargest : nearestEdgeMeasure(mesh, face, faces[i], polygon[0], polygon[1], isHole, scratch);
    // Also reached by hole faces that match no ring; they are sorted by distance among the
    // ordinary faces.
    records.push_back({measure, -1, kLargest, i});
  }
  std::sort(records.begin(), records.end(), precedes);

  std::vector<MeshFace> ordered;
  ordered.reserve(faces.size());
  std::vector<uint32_t> newPosition(faces.size());
  for (const SortRecord& record : records) {
    newPosition[record.mFace] = static_cast<uint32_t>(ordered.size());
    // Each face has exactly one record, so it is moved from only once.
    ordered.push_back(std::move(faces[record.mFace]));
  }
  IndexList holeList = mesh.mHoles;
  for (uint32_t& entry : holeList)
    if (entry != kNoIndex && entry < newPosition.size())
      entry = newPosition[entry];
  auto result = std::make_unique<Mesh>(mesh.mName, mesh.mVertexCoords, mesh.mVertexNormals, mesh.mUVSets, ordered,
                                       mesh.mMaterial, holeList);
  result->mTagSets = mesh.mTagSets;
  return result;
}

} // namespace Polygon2DUtils

} // namespace util
