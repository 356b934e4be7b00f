//===- util/triangulation/InterpolationWeights.cpp - Weights of a point over triangles ===//
#include "util/triangulation/InterpolationWeights.h"

#include "util/GeometryUtils.h"
#include "util/MeshAttributeTransfer.h"
#include "util/TriangleMesh.h"

#include <cmath>

namespace util {

namespace {

// Lines parallel to the plane within this keep the point as it is.
constexpr double kParallelDot = 1e-8;

} // namespace

bool weightsInTriangle(const Vector3<double>& P, const Vector3<double>& direction,
                       const std::vector<Vector3<double>>& positions, const IndexList& indices, size_t offset,
                       InterpolationWeights& out) {
  double u = 0.0, v = 0.0, along = 0.0;
  // On a miss the function returns before any write, so out keeps what it held; the scan can pass
  // the same object for triangle after triangle.
  if (!intersectLineTriangle(P, direction, positions[indices[offset]], positions[indices[offset + 1]],
                             positions[indices[offset + 2]], u, v, along))
    return false;
  for (size_t c = 0; c < 3; ++c)
    out.mIndex[c] = indices[offset + c];
  // u belongs to the second corner and v to the third; the first gets the rest, so the weights sum
  // to one. With u = 0.25 and v = 0.5 they are 0.25, 0.25, 0.5.
  out.mWeight[0] = 1.0 - u - v;
  out.mWeight[1] = u;
  out.mWeight[2] = v;
  return true;
}

Vector3<double> projectOntoTrianglePlane(const Vector3<double>& P, const Vector3<double>& direction,
                                         const std::vector<Vector3<double>>& positions, const Vector3<double>& normal) {
  const double dn = direction.dot(normal);
  // The comparison is negated so that a NaN dot product also returns P instead of reaching the
  // division below.
  if (positions.empty() || !(std::fabs(dn) >= kParallelDot))
    return P;
  return P + direction * ((positions[0] - P).dot(normal) / dn);
}

double distanceToSegment(const Vector3<double>& X, const Vector3<double>& s, const Vector3<double>& e,
                         Vector3<double>& closest) {
  const Vector3<double> d = e - s;
  const double lengthSquared = d.lengthSquared();
  const double along = (X - s).dot(d);
  // A segment whose squared length is below kDegenerateLength collapses to s, which also keeps the
  // last branch from dividing by zero. For s = (0,0,0), e = (4,0,0), X = (1,3,0), along is 4 and
  // lengthSquared 16, so the closest point is (1,0,0) at distance 3.
  if (along <= 0.0 || lengthSquared < kDegenerateLength)
    closest = s;
  else if (along >= lengthSquared)
    closest = e;
  else
    closest = s + d * (along / lengthSquared);
  return (X - closest).length();
}

void weightsFromNearestEdge(const Vector3<double>& X, const Vector3<double>& normal,
                            const std::vector<Vector3<double>>& positions, const IndexList& indices,
                            const NearestTriangleEdge& nearest, bool outsideByArea, InterpolationWeights& out) {
  const size_t k = nearest.mTriangle;
  if (outsideByArea) {
    for (size_t c = 0; c < 3; ++c)
      out.mIndex[c] = indices[k + c];
    const Vector3<double>&A = positions[out.mIndex[0]], &B = positions[out.mIndex[1]], &C = positions[out.mIndex[2]];
    const double d = tripleProduct(A, B, C, normal);
    // A triangle with almost no area along the normal cannot be divided by; its first corner takes
    // the whole weight.
    if (std::fabs(d) < kDegenerateLength) {
      out.mWeight[0] = 1.0;
      out.mWeight[1] = out.mWeight[2] = 0.0;
      return;
    }
    // Each weight is the signed area X spans with the opposite edge, over the whole area. Beyond
    // an edge the area turns negative, so the result extrapolates; callers that must limit this
    // look for negative weights.
    out.mWeight[0] = tripleProduct(X, B, C, normal) / d;
    out.mWeight[1] = tripleProduct(X, C, A, normal) / d;
    out.mWeight[2] = tripleProduct(X, A, B, normal) / d;
    return;
  }

  // Rotates the corners so that the nearest edge fills slots 0 and 1: edge 2 yields corners c, a,
  // b. The index order can therefore differ from the triangle's own.
  for (size_t c = 0; c < 3; ++c)
    out.mIndex[c] = indices[k + (nearest.mEdge + c) % 3];
  const Vector3<double>&s = positions[out.mIndex[0]], &e = positions[out.mIndex[1]];
  const double lengthSquared = (e - s).lengthSquared();
  out.mWeight[1] = lengthSquared < kDegenerateLength ? 0.0 : (nearest.mPoint - s).length() / std::sqrt(lengthSquared);
  out.mWeight[0] = 1.0 - out.mWeight[1];
  out.mWeight[2] = 0.0;
}

void findInterpolationWeights(const Vector3<double>& P, const Vector3<double>& direction, const TriangleMesh& triangles,
                              const Vector3<double>& normal, uint32_t& i0, uint32_t& i1, uint32_t& i2, double& w0,
                              double& w1, double& w2, bool outsideByArea) {
  const std::vector<Vector3<double>>& p = *triangles.mPositions;
  const IndexList& t = *triangles.mIndices;
  InterpolationWeights found;
  bool hit = false;
  // The first hit ends the scan, so the triangle with the lowest offset wins where several
  // overlap.
  for (size_t k = 0; k + 2 < t.size() && !hit; k += 3)
    hit = weightsInTriangle(P, direction, p, t, k, found);

  if (!hit) {
    const Vector3<double> X = projectOntoTrianglePlane(P, direction, p, normal);
    NearestTriangleEdge nearest;
    Vector3<double> K;
    for (size_t k = 0; k + 2 < t.size(); k += 3)
      for (size_t edge = 0; edge < 3; ++edge) {
        const double distance = distanceToSegment(X, p[t[k + edge]], p[t[k + (edge + 1) % 3]], K);
        // Strictly less keeps the earliest triangle and edge on equal distances, and a NaN
        // distance never replaces the best one.
        if (distance < nearest.mDistance)
          nearest = {k, edge, K, distance};
      }
    weightsFromNearestEdge(X, normal, p, t, nearest, outsideByArea, found);
  }
  i0 = found.mIndex[0];
  i1 = found.mIndex[1];
  i2 = found.mIndex[2];
  w0 = found.mWeight[0];
  w1 = found.mWeight[1];
  w2 = found.mWeight[2];
}

} // namespace util
