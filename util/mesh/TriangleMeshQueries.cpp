//===- util/mesh/TriangleMeshQueries.cpp - Containment, overlap, contact --===//
//
// The exact tests under the occlusion queries. Their thresholds are the
// absolute ones of util/math/MathTolerances.h, not scaled by the size of
// the triangles: callers depend on them as they are.
//
//===----------------------------------------------------------------------===//
#include "util/ToIntChecked.h"
#include "util/TriangleMesh.h"
#include "util/math/MathTolerances.h"
#include "util/mesh/TrianglePairSearch.h"

#include <cmath>
#include <cstdint>
#include <set>

namespace util {

namespace {

using V3 = Vector3<double>;

/// The distinct crossings of the +y ray. Hits are quantised to 1e-10; past
/// 2^62 quanta (about 4.6e8 units) the integer key would approach the end of
/// the 64-bit range, so those hits keep the double itself, which at that
/// distance is already coarser than the quantum.
class RayCrossings {
public:
  void insert(double t) {
    const double q = std::nearbyint(t / kHitDistanceQuantum);
    if (q < kLargestHitKey) {
      if (const auto key = toIntChecked<int64_t>(q)) {
        mKeys.insert(*key);
        return;
      }
    }
    mFarHits.insert(t);
  }
  bool isOdd() const { return ((mKeys.size() + mFarHits.size()) & 1u) != 0; }

private:
  std::set<int64_t> mKeys;
  std::set<double> mFarHits;
};

/// Möller's division-free interval of one triangle on the line of the two
/// planes: the lone vertex (the one on its own side) and its scaled ends.
/// False when all three distances are 0 (the triangles are coplanar).
struct Interval {
  double a, b, c, x0, x1;
};

bool computeInterval(double p0, double p1, double p2, double d0, double d1, double d2, double d0d1, double d0d2,
                     Interval& out) {
  if (d0d1 > 0.0)
    out = {p2, (p0 - p2) * d2, (p1 - p2) * d2, d2 - d0, d2 - d1};
  else if (d0d2 > 0.0)
    out = {p1, (p0 - p1) * d1, (p2 - p1) * d1, d1 - d0, d1 - d2};
  else if (d1 * d2 > 0.0 || d0 != 0.0)
    out = {p0, (p1 - p0) * d0, (p2 - p0) * d0, d0 - d1, d0 - d2};
  else if (d1 != 0.0)
    out = {p1, (p0 - p1) * d1, (p2 - p1) * d1, d1 - d0, d1 - d2};
  else if (d2 != 0.0)
    out = {p2, (p0 - p2) * d2, (p1 - p2) * d2, d2 - d0, d2 - d1};
  else
    return false;
  return true;
}

double zeroNear(double d) {
  return std::fabs(d) < kTrianglePlaneZeroDistance ? 0.0 : d;
}

/// The unnormalised plane of (a, b, c) and the signed distances of p, q, r
/// to it, each zeroed below 1e-7 in magnitude.
struct SidedDistances {
  V3 normal;
  double d[3];
  bool allOnOneSide() const { return d[0] * d[1] > 0.0 && d[0] * d[2] > 0.0; }
};

SidedDistances sidedDistances(const V3& a, const V3& b, const V3& c, const V3& p, const V3& q, const V3& r) {
  SidedDistances out;
  out.normal = (b - a).cross(c - a);
  const double offset = -out.normal.dot(a);
  out.d[0] = zeroNear(out.normal.dot(p) + offset);
  out.d[1] = zeroNear(out.normal.dot(q) + offset);
  out.d[2] = zeroNear(out.normal.dot(r) + offset);
  return out;
}

struct Plane2 {
  int i0, i1;
};

/// Edge (v0, v0 + a) against edge (u0, u1) in the kept plane; ends count.
bool edgesCross(const Plane2& p, double ax, double ay, const V3& v0, const V3& u0, const V3& u1) {
  const double bx = u0[p.i0] - u1[p.i0], by = u0[p.i1] - u1[p.i1];
  const double cx = v0[p.i0] - u0[p.i0], cy = v0[p.i1] - u0[p.i1];
  const double f = ay * bx - ax * by;
  const double d = by * cx - bx * cy;
  if ((f > 0 && d >= 0 && d <= f) || (f < 0 && d <= 0 && d >= f)) {
    const double e = ax * cy - ay * cx;
    if (f > 0)
      return e >= 0 && e <= f;
    return e <= 0 && e >= f;
  }
  return false;
}

bool edgeCrossesTriangle(const Plane2& p, const V3& v0, const V3& v1, const V3& u0, const V3& u1, const V3& u2) {
  const double ax = v1[p.i0] - v0[p.i0], ay = v1[p.i1] - v0[p.i1];
  return edgesCross(p, ax, ay, v0, u0, u1) || edgesCross(p, ax, ay, v0, u1, u2) || edgesCross(p, ax, ay, v0, u2, u0);
}

double edgeLineValue(const Plane2& p, const V3& q, const V3& a, const V3& b) {
  const double la = b[p.i1] - a[p.i1];
  const double lb = -(b[p.i0] - a[p.i0]);
  const double lc = -la * a[p.i0] - lb * a[p.i1];
  return la * q[p.i0] + lb * q[p.i1] + lc;
}

bool strictlyInside(const Plane2& p, const V3& q, const V3& u0, const V3& u1, const V3& u2) {
  const double d0 = edgeLineValue(p, q, u0, u1);
  const double d1 = edgeLineValue(p, q, u1, u2);
  const double d2 = edgeLineValue(p, q, u2, u0);
  return d0 * d1 > 0.0 && d0 * d2 > 0.0;
}

size_t triangleCount(const IndexList& indices) {
  return indices.size() / 3;
}

/// True at the first triangle, in index order, for which \p test is true.
template <typename Test> bool anyTriangle(const std::vector<V3>& vs, const IndexList& is, Test&& test) {
  for (size_t k = 0, n = triangleCount(is); k < n; ++k)
    if (test(vs[is[3 * k]], vs[is[3 * k + 1]], vs[is[3 * k + 2]]))
      return true;
  return false;
}

} // namespace

bool isPointInsideMesh(const V3& point, const std::vector<V3>& vertices, const IndexList& indices) {
  const V3 dir(0.0, 1.0, 0.0);
  RayCrossings crossings;
  for (size_t k = 0, n = triangleCount(indices); k < n; ++k) {
    const V3& v0 = vertices[indices[3 * k]];
    const V3 e1 = vertices[indices[3 * k + 1]] - v0;
    const V3 e2 = vertices[indices[3 * k + 2]] - v0;
    const V3 p = dir.cross(e2);
    const double det = e1.dot(p);
    if (-kLineTriangleMinDeterminant < det && det < kLineTriangleMinDeterminant)
      continue;
    const double inv = 1.0 / det;
    const V3 s = point - v0;
    const double u = s.dot(p) * inv;
    if (u < 0.0 || u > 1.0)
      continue;
    const V3 q = s.cross(e1);
    const double v = dir.dot(q) * inv;
    if (v < 0.0 || u + v > 1.0)
      continue;
    const double t = e2.dot(q) * inv;
    if (t > 0.0)
      crossings.insert(t);
  }
  return crossings.isOdd();
}

bool isPointInsideMesh(const V3& point, const TriangleMesh& mesh) {
  return isPointInsideMesh(point, *mesh.mPositions, *mesh.mIndices);
}

bool intersectCoplanarTriangles(const V3& n, const V3& v0, const V3& v1, const V3& v2, const V3& u0, const V3& u1,
                                const V3& u2) {
  const double ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
  Plane2 p;
  if (ax > ay)
    p = ax > az ? Plane2{1, 2} : Plane2{0, 1};
  else
    p = az > ay ? Plane2{0, 1} : Plane2{0, 2};
  if (edgeCrossesTriangle(p, v0, v1, u0, u1, u2) || edgeCrossesTriangle(p, v1, v2, u0, u1, u2) ||
      edgeCrossesTriangle(p, v2, v0, u0, u1, u2))
    return true;
  return strictlyInside(p, v0, u0, u1, u2) || strictlyInside(p, u0, v0, v1, v2);
}

bool intersectTriangles(const V3& v0, const V3& v1, const V3& v2, const V3& u0, const V3& u1, const V3& u2) {
  const SidedDistances du = sidedDistances(v0, v1, v2, u0, u1, u2);
  if (du.allOnOneSide())
    return false;
  const SidedDistances dv = sidedDistances(u0, u1, u2, v0, v1, v2);
  if (dv.allOnOneSide())
    return false;
  const V3& n1 = du.normal;
  const V3& n2 = dv.normal;
  const double du0 = du.d[0], du1 = du.d[1], du2 = du.d[2], du0du1 = du0 * du1, du0du2 = du0 * du2;
  const double dv0 = dv.d[0], dv1 = dv.d[1], dv2 = dv.d[2], dv0dv1 = dv0 * dv1, dv0dv2 = dv0 * dv2;

  const V3 dir = n1.cross(n2);
  int index = 0;
  double largest = std::fabs(dir.x);
  if (std::fabs(dir.y) > largest) {
    largest = std::fabs(dir.y);
    index = 1;
  }
  if (std::fabs(dir.z) > largest)
    index = 2;

  Interval iv, iu;
  if (!computeInterval(v0[index], v1[index], v2[index], dv0, dv1, dv2, dv0dv1, dv0dv2, iv))
    return intersectCoplanarTriangles(n1, v0, v1, v2, u0, u1, u2);
  if (!computeInterval(u0[index], u1[index], u2[index], du0, du1, du2, du0du1, du0du2, iu))
    return intersectCoplanarTriangles(n1, v0, v1, v2, u0, u1, u2);

  const double xx = iv.x0 * iv.x1, yy = iu.x0 * iu.x1, xxyy = xx * yy;
  double t = iv.a * xxyy;
  double s0 = t + iv.b * iv.x1 * yy, s1 = t + iv.c * iv.x0 * yy;
  t = iu.a * xxyy;
  double r0 = t + iu.b * xx * iu.x1, r1 = t + iu.c * xx * iu.x0;
  if (s0 > s1)
    std::swap(s0, s1);
  if (r0 > r1)
    std::swap(r0, r1);
  return !(s1 < r0 || r1 < s0);
}

bool TriangleMesh::intersects(const Points& otherVertices, const IndexList& otherIndices) const {
  // Below some thousand pairs the box tree costs more than it saves.
  if (triangleCount(*mIndices) * triangleCount(otherIndices) < 4096)
    return anyTrianglePairMeetsPlain(*mPositions, *mIndices, otherVertices, otherIndices);
  return anyTrianglePairMeetsPruned(*mPositions, *mIndices, otherVertices, otherIndices);
}

bool TriangleMesh::touches(const Points& otherVertices, const IndexList& otherIndices, double d) const {
  const double tol = 2.0 * d;
  return anyTriangle(*mPositions, *mIndices, [&](const V3& p0, const V3& p1, const V3& p2) {
    V3 normal = (p1 - p0).cross(p2 - p0);
    normal.normalize(); // a degenerate one becomes (0, 1, 0)
    const double o = -normal.dot(p0);
    return anyTriangle(otherVertices, otherIndices, [&](const V3& q0, const V3& q1, const V3& q2) {
      const double d0 = normal.dot(q0) + o, d1 = normal.dot(q1) + o, d2 = normal.dot(q2) + o;
      if (!(std::fabs(d0) < tol && std::fabs(d1) < tol && std::fabs(d2) < tol))
        return false;
      return intersectCoplanarTriangles(normal, p0, p1, p2, q0 - normal * d0, q1 - normal * d1, q2 - normal * d2);
    });
  });
}

} // namespace util
