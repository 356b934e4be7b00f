//===- util/mesh/FacePredicates.cpp - Corner angles and tests on faces ----===//
#include "util/FaceMeasures.h"
#include "util/GeometryUtils.h"
#include "util/Mesh.h"
#include "util/MeshFace.h"
#include "util/mesh/MeshTolerances.h"

#include <algorithm>

namespace util {

namespace {

// Measures corner angles and tests faces for crossings, shared corners and matching attributes.
// The planar tests first drop one axis, chosen from a normal, and then work on edges:
// self-intersection compares a face's own edges by orientation signs, while the test between two
// faces intersects lines and checks that the hit lies within both edges. Other methods compare
// vertex indices, positions or UVs directly. Reinterpolation is the one that changes data: it
// appends attribute values and repoints a corner's indices.
Vector3<double> unitDirection(const Vector3<double>& from, const Vector3<double>& to) {
  Vector3<double> d = to - from;
  d.normalize();
  return d;
}

int sign(double v) {
  return (v > 0.0) - (v < 0.0);
}

double cross2(double ux, double uy, double vx, double vy) {
  return ux * vy - uy * vx;
}

// Self-intersection projects differently from the containment tests.
Vector2<double> projectForSelfIntersection(const Vector3<double>& p, int axis) {
  switch (axis) {
  case 2: return {p.x, p.y};
  case 1: return {p.z, p.x};
  default: return {p.y, p.z};
  }
}

// c and d tell on which side of line AB the points C and D lie, a and b on which side of line CD
// the points A and B lie. The edges can only meet if each pair is split by the other line or
// touches it.
bool edgesMeet(const Vector2<double>& A, const Vector2<double>& B, const Vector2<double>& C, const Vector2<double>& D) {
  const Vector2<double> ab = A - B, cd = C - D;
  const int c = sign(cross2(C.x - B.x, C.y - B.y, ab.x, ab.y));
  const int d = sign(cross2(D.x - B.x, D.y - B.y, ab.x, ab.y));
  const int a = sign(cross2(A.x - D.x, A.y - D.y, cd.x, cd.y));
  const int b = sign(cross2(B.x - D.x, B.y - D.y, cd.x, cd.y));
  if (!((c != d || c == 0) && (a != b || a == 0)))
    return false;
  if (c != d && a != b)
    return true;
  // What is left is mainly edges on one line, where all signs are 0, so overlapping extents
  // decide. For x ranges 0..2 and 1..3 on the same line, 1 <= 2 means they meet; for 0..2 and
  // 3..4, 3 <= 2 fails.
  return std::max(std::min(A.x, B.x), std::min(C.x, D.x)) <= std::min(std::max(A.x, B.x), std::max(C.x, D.x)) &&
         std::max(std::min(A.y, B.y), std::min(C.y, D.y)) <= std::min(std::max(A.y, B.y), std::max(C.y, D.y));
}

Vector3<double> flatten(Vector3<double> p, int axis) {
  p[size_t(axis)] = 0.0;
  return p;
}

} // namespace

// Gives one angle in degrees per corner, in corner order. The angle between two directions does
// not tell inside from outside, so a reflex corner of 270 degrees reads as 90.
void MeshFace::computeCornerAngles(const std::vector<Vector3<double>>& coords, std::vector<double>& out) const {
  out.clear();
  const size_t n = mVertexIndices.size();
  if (n == 0)
    return;
  out.reserve(n);
  Vector3<double> back = unitDirection(coords[mVertexIndices[0]], coords[mVertexIndices[n - 1]]);
  for (size_t i = 0; i < n; ++i) {
    const Vector3<double> forward = unitDirection(coords[mVertexIndices[i]], coords[mVertexIndices[(i + 1) % n]]);
    out.push_back(angleBetweenUnitVectors(back, forward) * kRadiansToDegrees);
    // The edge just walked, seen from its far end, is the next corner's backward direction, so
    // each edge is normalized once.
    back = -forward;
  }
}

bool MeshFace::isSelfIntersecting(const Vector3<double>& normal, const std::vector<Vector3<double>>& coords) const {
  const size_t n = mVertexIndices.size();
  if (n <= 3)
    return false;
  const int axis = dominantAxis(normal);
  std::vector<Vector2<double>> p;
  p.reserve(n);
  for (uint32_t v : mVertexIndices)
    p.push_back(projectForSelfIntersection(coords[v], axis));
  for (size_t i = 0; i + 3 <= n; ++i) {
    // Neighbouring edges share a corner and would always meet, so they are left out; edge 0 also
    // neighbours edge n - 1. With n = 5 the pairs are 0-2, 0-3, 1-3, 1-4 and 2-4.
    const size_t lastJ = i == 0 ? n - 2 : n - 1;
    for (size_t j = i + 2; j <= lastJ; ++j)
      if (edgesMeet(p[i], p[i + 1], p[j], p[(j + 1) % n]))
        return true;
  }
  return false;
}

// Recomputes one corner's UVs and normal from its two neighbours and a third corner, at the
// position coords holds for it now. Faces with fewer than four corners have no third corner to use
// and stay unchanged.
void MeshFace::reinterpolateCornerAttributes(const std::vector<Vector3<double>>& coords,
                                             std::vector<std::vector<Vector2<double>>>& uvSets,
                                             std::vector<Vector3<double>>& normals, uint32_t corner) {
  const uint32_t n = getCornerCount();
  if (n < 4 || corner >= n)
    return;
  bool anyUVs = false;
  for (uint32_t k = 0; k < FaceIndexLayers::kUVLayerCount; ++k)
    anyUVs = anyUVs || mIndexLayers.hasLayer(k);
  const bool cornerNormals = !mNormalIndices.empty() && mNormalsPerEdge == 0;
  if (!anyUVs && !cornerNormals)
    return;

  const uint32_t prev = (corner + n - 1) % n, next = (corner + 1) % n;
  const Vector3<double>& A = coords[mVertexIndices[prev]];
  const Vector3<double>& B = coords[mVertexIndices[next]];
  const Vector3<double>& P = coords[mVertexIndices[corner]];
  // If no third corner spans a usable triangle, these weights stand and the corner takes the
  // previous corner's attributes.
  double wA = 1.0, wB = 0.0, wK = 0.0;
  uint32_t k = corner;
  for (uint32_t step = 2; step + 2 <= n; ++step) {
    k = (corner + step) % n;
    const Vector3<double>& K = coords[mVertexIndices[k]];
    const double area = tripleProduct(A, B, K, mNormal);
    if (std::fabs(area) >= kDegenerateLength) {
      // Each weight is the share of triangle ABK that remains when P replaces one of its corners.
      // Halfway between A and B they are 0.5, 0.5 and 0.
      wA = tripleProduct(P, B, K, mNormal) / area;
      wB = tripleProduct(P, K, A, mNormal) / area;
      wK = tripleProduct(P, A, B, mNormal) / area;
      break;
    }
  }

  for (uint32_t s = 0; s < FaceIndexLayers::kUVLayerCount; ++s) {
    if (!mIndexLayers.hasLayer(s) || s >= uvSets.size())
      continue;
    std::vector<Vector2<double>>& set = uvSets[s];
    const Vector2<double> expected =
        set[mIndexLayers.at(s, prev)] * wA + set[mIndexLayers.at(s, next)] * wB + set[mIndexLayers.at(s, k)] * wK;
    const Vector2<double> off = expected - set[mIndexLayers.at(s, corner)];
    if (off.x * off.x + off.y * off.y >= kUVReinterpolationSquared) {
      // Append instead of overwriting: other corners may use the old entry through the same index.
      set.push_back(expected);
      mIndexLayers.at(s, corner) = static_cast<uint32_t>(set.size() - 1);
    }
  }

  if (cornerNormals) {
    Vector3<double> expected =
        normals[mNormalIndices[next]] * wB + normals[mNormalIndices[prev]] * wA + normals[mNormalIndices[k]] * wK;
    expected.normalize();
    if ((expected - normals[mNormalIndices[corner]]).lengthSquared() > kCoincidentSquared) {
      normals.push_back(expected);
      mNormalIndices[corner] = static_cast<uint32_t>(normals.size() - 1);
    }
  }
}

// Finds the longest run of common corners around one match, preferring a match at or after the
// given vertex. For {1, 2, 3, 4} and {3, 2, 5} with vertex 2, the run is 2, 3: mFirst = 1, mSecond
// = 0, mLength = 2. Without a common vertex the default run is returned.
MeshFace::SharedRun MeshFace::findSharedRun(const MeshFace& first, const MeshFace& second, uint32_t vertex) {
  const IndexList& a = first.mVertexIndices;
  const IndexList& b = second.mVertexIndices;
  const size_t na = a.size(), nb = b.size();
  SharedRun run;
  if (na == 0 || nb == 0)
    return run;
  size_t start = std::find(a.begin(), a.end(), vertex) - a.begin();
  if (start == na)
    start = 0;
  // From the vertex's corner on, the first corner of the first face whose
  // vertex the second face has.
  size_t i = na, j = nb;
  for (size_t t = 0; t < na && j == nb; ++t) {
    i = (start + t) % na;
    j = std::find(b.begin(), b.end(), a[i]) - b.begin();
  }
  if (j == nb)
    return run;
  // Both walks share this limit, so two faces with the same corners cannot wrap around and count a
  // corner twice.
  const size_t limit = std::min(na, nb);
  size_t length = 1;
  size_t firstA = i, firstB = j;
  while (length < limit && a[(firstA + na - 1) % na] == b[(firstB + 1) % nb]) {
    firstA = (firstA + na - 1) % na;
    firstB = (firstB + 1) % nb;
    ++length;
  }
  size_t lastA = i, lastB = j;
  while (length < limit && a[(lastA + 1) % na] == b[(lastB + nb - 1) % nb]) {
    lastA = (lastA + 1) % na;
    lastB = (lastB + nb - 1) % nb;
    ++length;
  }
  // The run runs backwards through the second face: it starts there at the
  // corner matching the first face's last corner of the run.
  run.mFirst = static_cast<uint32_t>(firstA);
  run.mSecond = static_cast<uint32_t>(lastB);
  run.mLength = static_cast<uint32_t>(length);
  return run;
}

// Only the layers of a are checked: b must have each of them with a close UV at the given corner,
// while layers found only in b are ignored. Swapping the faces can therefore change the answer.
bool Mesh::haveMatchingMaterialAndUVs(uint32_t a, uint32_t b, uint32_t cornerOfA, uint32_t cornerOfB) const {
  if (!(findFaceGroup(a).getValues() == findFaceGroup(b).getValues()))
    return false;
  const FaceIndexLayers& la = mFaces[a].mIndexLayers;
  const FaceIndexLayers& lb = mFaces[b].mIndexLayers;
  for (uint32_t k = 0; k < FaceIndexLayers::kUVLayerCount; ++k) {
    if (!la.hasLayer(k))
      continue;
    if (!lb.hasLayer(k))
      return false;
    const Vector2<double> d = mUVSets[k][la.at(k, cornerOfA)] - mUVSets[k][lb.at(k, cornerOfB)];
    // Written as a negated less-than so that a NaN distance counts as a mismatch.
    if (!(std::sqrt(d.x * d.x + d.y * d.y) < kUVMatchDistance))
      return false;
  }
  return true;
}

// Compares positions rather than indices, so separate vertices at the same place count as shared.
bool Mesh::facesShareVertexPosition(const std::vector<Vector3<double>>& coords, const MeshFace& a, const MeshFace& b) {
  for (uint32_t va : a.mVertexIndices)
    for (uint32_t vb : b.mVertexIndices)
      if ((coords[va] - coords[vb]).lengthSquared() < kCoincidentSquared)
        return true;
  return false;
}

bool segmentCrossesEdge(const Vector3<double>& p0, const Vector3<double>& p1, const Vector3<double>& q0,
                        const Vector3<double>& q1) {
  Vector3<double> u = q1 - q0;
  const double edgeSquared = u.lengthSquared();
  u.normalize();
  Vector3<double> x;
  double s = 0.0;
  if (!intersectLines(p0, p1, q0, u, 1, x, s))
    return false;
  // The hit may fall on p0 but not on p1. On the edge's line, being nearer to both ends than the
  // edge is long means lying strictly between them: for length 4, a hit 1 from q0 gives 1 and 9,
  // both below 16, while a hit on q0 gives 16 and fails.
  return s >= 0.0 && s < (p1 - p0).length() && edgeSquared > (q0 - x).lengthSquared() &&
         edgeSquared > (q1 - x).lengthSquared();
}

// Both faces are flattened along the main axis of a's normal, so a distance between them along
// that axis is ignored. Only crossing edges count: a face lying wholly inside the other gives
// false.
bool Mesh::faceEdgesIntersect(const std::vector<Vector3<double>>& coords, const MeshFace& a, const MeshFace& b) {
  const size_t na = a.mVertexIndices.size(), nb = b.mVertexIndices.size();
  if (na < 3 || nb < 3)
    return false;
  const int axis = dominantAxis(a.mNormal);
  std::vector<Vector3<double>> q;
  q.reserve(nb);
  for (uint32_t v : b.mVertexIndices)
    q.push_back(flatten(coords[v], axis));
  for (size_t i = 0; i < na; ++i) {
    const Vector3<double> p0 = flatten(coords[a.mVertexIndices[i]], axis);
    const Vector3<double> p1 = flatten(coords[a.mVertexIndices[(i + 1) % na]], axis);
    for (size_t j = 0; j < nb; ++j)
      if (segmentCrossesEdge(p0, p1, q[j], q[(j + 1) % nb]))
        return true;
  }
  return false;
}

} // namespace util
