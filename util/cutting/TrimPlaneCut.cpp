//===- util/cutting/TrimPlaneCut.cpp - Trimming a mesh by trim planes -----===//
#include "util/cutting/TrimPlaneCut.h"

#include "util/TrimPlane.h"
#include "util/cutting/MeshPieces.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace util {

namespace {

// Trims faces by sets of trim planes, each plane being bounded by a polygon. `trimByTrimPlanes`
// applies the sets in turn; for each face, `trimFaceByTrimPlanes` splits along all unbounded
// planes of the set, drops the pieces `isPieceInsideTrimPlanes` rejects, and welds and merges the
// rest. The bounds matter only in that test, which sends a ray through the piece's plane. Distance
// lists are shared by all faces of a set and extended as splitting adds vertices, and mesh cleanup
// waits until every set is done.
constexpr double kTrimDistanceTolerance = 0.0008;
constexpr double kTrimWeldDistance = 0.0008;
constexpr double kTrimSmallFaceArea = 1e-6;
constexpr double kTrimCollinearDegrees = 0.5;
/// A squared component of n x m above this makes two planes cross.
constexpr double kTrimParallelSquared = 1e-8;
/// Closest points of the ray and an intersection line (squared).
constexpr double kTrimRayMissSquared = 1e-6;
constexpr double kTrimCornerDistance = 0.0008;

/// A point on the line where the planes (n, d0) and (m, d) meet, with the
/// coordinate of n x m's dominant component set to 0; false when the
/// planes are (nearly) parallel.
bool pointOnPlaneIntersection(const Vector3<double>& n, double d0, const Vector3<double>& m, double d,
                              const Vector3<double>& c, Vector3<double>& out) {
  // The largest component of c is the determinant divided by below, which keeps the division well
  // conditioned. Ties fall through to a later branch.
  const double x2 = c.x * c.x, y2 = c.y * c.y, z2 = c.z * c.z;
  if (z2 > x2 && z2 > y2 && z2 > kTrimParallelSquared) {
    // The planes x = 2 and y = 3, that is n = (1, 0, 0), d0 = -2 and m = (0, 1, 0), d = -3, give
    // det = 1 and the point (2, 3, 0).
    const double det = n.x * m.y - n.y * m.x;
    out = Vector3<double>((-d0 * m.y + n.y * d) / det, (-n.x * d + d0 * m.x) / det, 0.0);
    return true;
  }
  if (y2 > x2 && y2 > kTrimParallelSquared) {
    const double det = n.x * m.z - n.z * m.x;
    out = Vector3<double>((-d0 * m.z + n.z * d) / det, 0.0, (-n.x * d + d0 * m.x) / det);
    return true;
  }
  if (x2 > kTrimParallelSquared) {
    const double det = n.y * m.z - n.z * m.y;
    out = Vector3<double>(0.0, (-d0 * m.z + n.z * d) / det, (-n.y * d + d0 * m.y) / det);
    return true;
  }
  return false;
}

bool isParallel(const Vector3<double>& c) {
  return c.x * c.x <= kTrimParallelSquared && c.y * c.y <= kTrimParallelSquared && c.z * c.z <= kTrimParallelSquared;
}

const MeshFace& planeFace(const TrimPlane& plane) {
  return plane.mFaces[0];
}

} // namespace

// Yields signed distances from `point` along `direction`, in edge order and not sorted.
void intersectLineWithPolygon(const std::vector<Vector3<double>>& coords, const MeshFace& face,
                              const Vector3<double>& point, const Vector3<double>& direction,
                              std::vector<double>& out) {
  out.clear();
  const uint32_t k = face.getCornerCount();
  out.reserve(k);
  for (uint32_t i = 0; i < k; ++i) {
    const Vector3<double>& a = coords[face.mVertexIndices[i]];
    const Vector3<double>& b = coords[face.mVertexIndices[(i + 1) % k]];
    Vector3<double> x;
    double s = 0.0;
    if (!intersectLines(a, b, point, direction, 0, x, s))
      continue;
    const double ab2 = (b - a).lengthSquared();
    const bool atStart = (x - a).length() < kTrimCornerDistance;
    // An edge owns its start corner but not its end, so a line through a corner shared by two
    // edges is counted once.
    const bool inside =
        (x - a).lengthSquared() <= ab2 && (x - b).lengthSquared() <= ab2 && (x - b).length() >= kTrimCornerDistance;
    if (!atStart && !inside)
      continue;
    const double w = (x - point).length();
    // Compares the distances to the points one step back and one step ahead: a crossing 3 units
    // back is 2 from the first and 4 from the second, so it is stored as -3.
    const bool behind = (x - (point - direction)).length() < (x - (point + direction)).length();
    out.push_back(behind ? -w : w);
  }
}

bool isPieceInsideTrimPlanes(const std::vector<Vector3<double>>& coords, const MeshFace& piece,
                             const TrimPlaneSet& set) {
  if (set.empty() || piece.mVertexIndices.empty())
    return true;
  const Vector3<double>& n = piece.mNormal;
  const double d0 = -n.dot(coords[piece.mVertexIndices[0]]);

  // Sums the unit directions in which the planes cross the piece's plane. The ray r, perpendicular
  // to that sum within the piece, heads towards the side the normals point to: for n = (0, 0, 1)
  // and a single plane normal (1, 0, 0), s is (0, 1, 0) and r is (1, 0, 0).
  Vector3<double> s(0.0, 0.0, 0.0);
  for (const TrimPlane* plane : set) {
    Vector3<double> c = n.cross(planeFace(*plane).mNormal);
    if (isParallel(c))
      continue;
    c.normalize();
    s += c;
  }
  s.normalize();
  Vector3<double> r = s.cross(n);
  r.normalize();
  const Vector3<double> origin = computeFaceCentroid(coords, piece);

  double best = std::numeric_limits<double>::max();
  const TrimPlane* chosen = nullptr;
  std::vector<double> crossings;
  for (const TrimPlane* plane : set) {
    const MeshFace& face = planeFace(*plane);
    const Vector3<double>& m = face.mNormal;
    const double d = -m.dot(plane->mVertexCoords[face.mVertexIndices[0]]);
    const Vector3<double> c = n.cross(m);
    Vector3<double> p;
    if (!pointOnPlaneIntersection(n, d0, m, d, c, p))
      continue;
    const Vector3<double> u = c * (1.0 / c.length());
    // For unit vectors this squared length equals `denom` below, so the test also prevents a
    // division by almost zero.
    if (r.cross(u).lengthSquared() < kTrimParallelSquared)
      continue;
    // Closest approach of origin + G·r and p + t·u (both unit).
    const Vector3<double> w0 = origin - p;
    const double b = r.dot(u), dr = r.dot(w0), du = u.dot(w0);
    const double denom = 1.0 - b * b;
    const double g = (b * du - dr) / denom;
    const double t = (du - b * dr) / denom;
    const Vector3<double> h = origin + r * g;
    // Accepts only a real meeting point ahead of the centroid and nearer than the best so far; the
    // negated comparisons also reject NaN.
    if ((h - (p + u * t)).lengthSquared() > kTrimRayMissSquared || !(g > 0.0) || !(g < best))
      continue;
    intersectLineWithPolygon(plane->mVertexCoords, face, p, u, crossings);
    if (crossings.empty())
      continue;
    const auto [lo, hi] = std::minmax_element(crossings.begin(), crossings.end());
    const Vector3<double> kPoint = p + u * *lo;
    const Vector3<double> jPoint = p + u * *hi;
    const double chord = (jPoint - kPoint).length();
    // The hit must lie between the outermost crossings. For crossings at -2 and 3 the chord is 5:
    // a hit at 1 is 3 and 2 away and passes, a hit at 4 is 6 away from the first and fails. A
    // single crossing has chord 0 and fails as well.
    if (!(chord > (h - kPoint).length() && chord > (h - jPoint).length()))
      continue;
    best = g;
    chosen = plane;
  }
  // No bounded plane lies ahead, which also holds when all planes are parallel to the piece.
  if (chosen == nullptr)
    return true;
  // The nearest plane decides. If its normal faces back along the ray, the piece is on the kept
  // side; if it points along the ray, the piece is behind the plane.
  return r.dot(planeFace(*chosen).mNormal) < 0.0;
}

int Mesh::trimFaceByTrimPlanes(uint32_t j, const TrimPlaneSet& set, PlaneDistanceLists& distances) {
  if (mFaces[j].mVertexIndices.empty())
    return kPiecesRemoved;
  // Both counts are taken before splitting: one marks where this step's vertices start for the
  // weld, the other where appended pieces will go.
  const uint32_t stepVertices = static_cast<uint32_t>(mVertexCoords.size());
  const uint32_t stepFaces = static_cast<uint32_t>(mFaces.size());
  std::vector<MeshFace> pieces{mFaces[j]};
  std::vector<MeshFace> next;
  for (size_t k = 0; k < set.size(); ++k) {
    // Repeated for each face, since splits by earlier planes and faces have added vertices this
    // plane's list doesn't cover yet.
    extendFacePlaneDistances(mVertexCoords, *set[k], 0, distances[k], kTrimDistanceTolerance);
    next.clear();
    for (const MeshFace& piece : pieces)
      splitFace(piece, distances[k], next);
    pieces.swap(next);
  }
  std::vector<MeshFace> kept;
  kept.reserve(pieces.size());
  for (MeshFace& piece : pieces)
    if (isPieceInsideTrimPlanes(mVertexCoords, piece, set))
      kept.push_back(std::move(piece));
  // With nothing dropped the original face stays as it was, not cut into pieces; the vertices the
  // splits added are left for the final cleanup.
  if (kept.size() == pieces.size())
    return kPiecesUnchanged;
  weldPieces(stepVertices, mVertexCoords, distances, kept, true, &mVertexLayers);
  if (kept.empty()) {
    mFaces[j].clear();
    return kPiecesRemoved;
  }
  IndexList holes;
  mergePieces(mVertexCoords, kept, holes, &mVertexLayers);
  // The first piece reuses slot j and the others go to the end. With j = 2 and 10 faces before,
  // three pieces occupy 2, 10 and 11, so hole 2 below becomes 10 + 2 - 1 = 11.
  mFaces[j] = kept[0];
  for (size_t p = 1; p < kept.size(); ++p)
    mFaces.push_back(kept[p]);
  // Holes a merge leaves join the mesh's hole list as their faces.
  for (const uint32_t h : holes)
    mHoles.push_back(h == kNoIndex ? kNoIndex : h == 0 ? j : stepFaces + h - 1);
  return kPiecesChanged;
}

int Mesh::trimByTrimPlanes(const std::vector<TrimPlaneSet>& sets) {
  if (mVertexCoords.empty())
    return kPiecesRemoved;
  const uint32_t entryVertices = static_cast<uint32_t>(mVertexCoords.size());
  int result = kPiecesUnchanged;
  for (size_t s = 0; s < sets.size(); ++s) {
    PlaneDistanceLists distances(sets[s].size());
    // Fixed before the loop, so pieces appended by this set aren't trimmed by it again; the next
    // set does see them.
    const uint32_t faceCount = static_cast<uint32_t>(mFaces.size());
    int outcome = kPiecesRemoved;
    IndexList sourceOfAppended;
    for (uint32_t j = 0; j < faceCount; ++j) {
      const int c = trimFaceByTrimPlanes(j, sets[s], distances);
      outcome = j == 0 ? c : combinePieceOutcomes(outcome, c);
      // Only the entries new since the last face are filled with j: if face 1 of 5 leaves three
      // pieces, two are appended and the list becomes [1, 1].
      sourceOfAppended.resize(mFaces.size() - faceCount, j);
    }
    keepPieceMaterials(*this, faceCount, sourceOfAppended);
    // `kPiecesChanged` sticks once reached; otherwise a later set overrides the result only if it
    // did something.
    if (s == 0)
      result = outcome;
    else if (result != kPiecesChanged && outcome != kPiecesUnchanged)
      result = outcome;
  }
  if (result == kPiecesChanged) {
    // `entryVertices` predates the first set, so it marks the start of the vertices added by all
    // of them.
    mergeVertices(kTrimWeldDistance, entryVertices, 0, true, nullptr, false, nullptr);
    removeSmallFaces(kTrimSmallFaceArea, true);
    removeUnusedVertices();
    removeCollinearVertices(kTrimCollinearDegrees, true, nullptr, false, true);
    // Emptied faces keep their slots until here, so face indices stay valid while the sets are
    // applied.
    removeEmptyFaces();
  } else if (result == kPiecesRemoved) {
    removeEmptyFaces();
    removeUnusedVertices();
  } else {
    removeUnusedVertices();
  }
  invalidateCaches();
  return result;
}

} // namespace util
