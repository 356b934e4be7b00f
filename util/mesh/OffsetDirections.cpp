//===- util/mesh/OffsetDirections.cpp - Growing closed meshes by a distance ===//
#include "util/mesh/OffsetDirections.h"

#include "util/GeometryUtils.h"
#include "util/math/MathTolerances.h"

#include <algorithm>

namespace util {

namespace {

using Vec = Vector3<double>;

constexpr double kPi = 3.141592653589793;

size_t offsetTriangleCount(const IndexList& indices) {
  return indices.size() / 3;
}

// An exact comparison is enough, because a missing normal is stored as literal zeros and is not
// the result of arithmetic.
bool isZero(const Vec& v) {
  return v.x == 0.0 && v.y == 0.0 && v.z == 0.0;
}

// Callers compare the length with kDegenerateLength first, since dividing by zero would put
// infinities or NaN into the result.
Vec dividedBy(const Vec& v, double length) {
  return Vec(v.x / length, v.y / length, v.z / length);
}

} // namespace

void joinCoincidentVertices(uint32_t a, uint32_t b, CoincidentGroups& groups) {
  std::set<uint32_t>* target = nullptr;
  for (std::set<uint32_t>& group : groups) {
    if (group.empty())
      continue;
    const bool hasA = group.count(a) != 0, hasB = group.count(b) != 0;
    if (!hasA && !hasB)
      continue;
    group.insert(a);
    group.insert(b);
    if (target == nullptr) {
      target = &group;
    } else {
      target->insert(group.begin(), group.end());
      // The emptied set stays in the list, since erasing it would shift elements under the running
      // loop. Joining 2 and 3 with groups {1, 2} and {3, 4} leaves {1, 2, 3, 4} and {}.
      group.clear();
    }
  }
  if (target == nullptr)
    groups.push_back({a, b});
}

// Sums angle-weighted normals and edge directions per vertex, pools the sums of coincident
// vertices, then normalises. Indices are not range-checked, so each must be below vertices.size().
bool computeOffsetDirections(const std::vector<Vec>& vertices, const IndexList& indices, std::vector<Vec>& directions,
                             OffsetDirectionFaces& faces) {
  const size_t triangles = offsetTriangleCount(indices);
  directions.assign(vertices.size(), Vec(0.0, 0.0, 0.0));
  faces.mNormals.assign(triangles, Vec(0.0, 0.0, 0.0));
  faces.mAngles.assign(triangles, {0.0, 0.0, 0.0});
  if (triangles == 0)
    return false;
  std::vector<Vec> edgeSums(vertices.size(), Vec(0.0, 0.0, 0.0));
  CoincidentGroups groups;

  for (size_t k = 0; k < triangles; ++k) {
    const uint32_t i0 = indices[3 * k], i1 = indices[3 * k + 1], i2 = indices[3 * k + 2];
    Vec e01 = vertices[i1] - vertices[i0], e02 = vertices[i2] - vertices[i0], e12 = vertices[i2] - vertices[i1];
    const bool ok01 = e01.normalize(), ok02 = e02.normalize(), ok12 = e12.normalize();
    // Without a direction for every edge the corner angles are undefined, so the triangle adds to
    // no sum and keeps zero angles. It only links the ends of its collapsed edges.
    if (!ok01 || !ok02 || !ok12) {
      if (!ok01)
        joinCoincidentVertices(i0, i1, groups);
      if (!ok02)
        joinCoincidentVertices(i0, i2, groups);
      if (!ok12)
        joinCoincidentVertices(i1, i2, groups);
      continue;
    }
    const double a0 = angleBetweenUnitVectors(e01, e02);
    // Both edges point towards corner 2. Reversing the two together leaves the angle between them
    // unchanged, so no negation is needed.
    const double a2 = angleBetweenUnitVectors(e02, e12);
    const double a1 = kPi - a0 - a2;
    faces.mAngles[k] = {a0, a1, a2};
    // Each corner collects the negated sum of the unit edges leaving it, which points away from
    // the triangle. This comes before the normal test, so a sliver without a normal still
    // contributes here.
    edgeSums[i0] -= (e01 + e02) * a0;
    edgeSums[i1] += (e01 - e12) * a1;
    edgeSums[i2] += (e02 + e12) * a2;
    Vec n = e01.cross(e02);
    if (!n.normalize())
      continue; // (normalize made it (0, 1, 0); the face has no normal)
    faces.mNormals[k] = n;
    directions[i0] += n * a0;
    directions[i1] += n * a1;
    directions[i2] += n * a2;
  }

  // Non-empty groups share no vertex, so each sum is pooled once. Giving all members the same
  // totals makes them move together, which keeps the surface from splitting where vertices are
  // duplicated.
  for (const std::set<uint32_t>& group : groups) {
    if (group.empty())
      continue;
    const uint32_t first = *group.begin();
    for (uint32_t m : group)
      if (m != first) {
        directions[first] += directions[m];
        edgeSums[first] += edgeSums[m];
      }
    for (uint32_t m : group) {
      directions[m] = directions[first];
      edgeSums[m] = edgeSums[first];
    }
  }

  bool fellBack = false;
  for (size_t v = 0; v < directions.size(); ++v) {
    // At a box corner three faces each add a normal times pi/2, giving a length of about 2.72 and
    // the direction (1, 1, 1)/sqrt(3).
    const double length = directions[v].length();
    if (length > kDegenerateLength) {
      directions[v] = dividedBy(directions[v], length);
      if (length >= kOffsetCancelledNormalLength)
        continue;
    }
    // A vertex that no triangle uses also arrives here with zero sums, and so makes the function
    // return true.
    directions[v] = edgeSums[v];
    directions[v].normalize(); // (0, 1, 0) for a degenerate edge sum
    fellBack = true;
  }
  return fellBack;
}

bool refineOffsetDirections(const std::vector<Vec>& vertices, const IndexList& indices,
                            const OffsetDirectionFaces& faces, std::vector<Vec>& directions) {
  // Per vertex the faces with a normal that use it, and the angle at the
  // first corner that is the vertex.
  struct Incident {
    uint32_t face;
    double angle;
  };
  std::vector<std::vector<Incident>> incident(vertices.size());
  const size_t triangles = std::min(offsetTriangleCount(indices), faces.mNormals.size());
  for (size_t k = 0; k < triangles; ++k) {
    if (isZero(faces.mNormals[k]))
      continue;
    for (int c = 0; c < 3; ++c) {
      const uint32_t v = indices[3 * k + c];
      if (std::find(indices.begin() + 3 * k, indices.begin() + 3 * k + c, v) != indices.begin() + 3 * k + c)
        continue; // a corner repeating an earlier one of the same triangle
      incident[v].push_back({uint32_t(k), faces.mAngles[k][c]});
    }
  }

  bool turned = false;
  std::vector<double> seen;
  for (size_t v = 0; v < vertices.size() && v < directions.size(); ++v) {
    const std::vector<Incident>& fan = incident[v];
    if (fan.empty())
      continue;
    const Vec d = directions[v];
    seen.clear();
    bool allSeen = true;
    Vec w(0.0, 0.0, 0.0);
    for (const Incident& f : fan) {
      // Entries of seen run parallel to fan, and the loops below index both with the same i.
      seen.push_back(faces.mNormals[f.face].dot(d));
      if (seen.back() < kOffsetMinFaceCosine) {
        allSeen = false;
        w += faces.mNormals[f.face] * f.angle;
      }
    }
    if (allSeen)
      continue;
    const double wLength = w.length();
    // Written as a negated comparison so that NaN also leaves the direction alone.
    if (!(wLength > kDegenerateLength))
      continue;
    const Vec c = dividedBy(w, wLength);
    // g becomes the smallest step along c that lifts the low faces to the limit, measured before u
    // is normalised. A face seen at -0.15 with o = 0.8 needs (0.05 + 0.15) / 0.8 = 0.25.
    double g = 0.0;
    bool refused = false;
    for (size_t i = 0; i < fan.size() && !refused; ++i) {
      if (!(seen[i] < kOffsetMinFaceCosine))
        continue;
      const double o = c.dot(faces.mNormals[fan[i].face]);
      // Stepping along c would worsen a face that points against it, so the vertex is given up. A
      // face almost perpendicular to c is left out of g, as its quotient would be huge.
      if (o < 0.0)
        refused = true;
      else if (o >= kDegenerateLength)
        g = std::max(g, (kOffsetMinFaceCosine - seen[i]) / o);
    }
    if (refused)
      continue;
    Vec u = d + c * std::min(g, 1.0);
    const double uLength = u.length();
    if (!(uLength > kDegenerateLength))
      continue;
    u = dividedBy(u, uLength);
    // Only faces already at the limit can veto the turn. Low faces may remain below it when g is
    // capped at 1.
    bool keeps = true;
    for (size_t i = 0; i < fan.size() && keeps; ++i)
      if (seen[i] >= kOffsetMinFaceCosine && faces.mNormals[fan[i].face].dot(u) < kOffsetMinFaceCosine)
        keeps = false;
    if (keeps) {
      directions[v] = u;
      turned = true;
    }
  }
  return turned;
}

void transformAndOffsetVertices(std::vector<Vector3<double>>& out, const TriangleMeshWithOffsets& mesh,
                                const Matrix<double>& transform, const Matrix<double>& rotation, double distance) {
  out.clear();
  if (!mesh.first || !mesh.first->mPositions)
    return;
  const std::vector<Vector3<double>>& positions = *mesh.first->mPositions;
  out.resize(positions.size());
  for (size_t i = 0; i < positions.size(); ++i)
    transform.transformPoint(out[i], positions[i]);
  // The offset is added after the mapping, so any scale in transform does not stretch the
  // distance. A negative distance moves vertices against their directions.
  if (distance == 0.0 || !mesh.second)
    return;
  // A corner of an axis-aligned box has the direction (1, 1, 1)/sqrt(3):
  // moving it by sqrt(3) * d moves each of its faces by d.
  const double k = distance * 1.7320508075688772;
  // Vertices beyond the end of the direction list stay mapped but unmoved.
  const size_t n = std::min(out.size(), mesh.second->size());
  Vector3<double> turned;
  for (size_t i = 0; i < n; ++i)
    out[i] += rotation.transformDirection(turned, (*mesh.second)[i]) * k;
}

} // namespace util
