//===- util/meshrepair/OverlappingEdgeJoin.cpp - Joining faces at T-junctions ===//
//
// Faces placed side by side meet along a line without sharing vertices there.
// The second face's boundary is spliced into the first at the edge that runs
// back along it; carrying the holes over afterwards needs the inside tests of
// the hole repair, so this lives with it.
//
//===----------------------------------------------------------------------===//
#include "util/FaceHoleMap.h"
#include "util/GeometryUtils.h"
#include "util/Mesh.h"
#include "util/mesh/MeshTolerances.h"
#include "util/meshrepair/OverlappingEdgeIndex.h"
#include "util/meshrepair/PairwiseSearch.h"

#include <unordered_set>

namespace util {

namespace {

// The cross product is twice the area of the triangle q, p0, p1, so its square over the squared
// base is the squared height. With p0 (0,0,0), p1 (4,0,0) and q (1,3,0) that is 144 / 16 = 9. A
// base too short to divide by falls back to the distance from p0.
double squaredDistanceFromLine(const Vector3<double>& q, const Vector3<double>& p0, const Vector3<double>& p1) {
  const double lengthSquared = (p1 - p0).lengthSquared();
  if (lengthSquared < kDegenerateLength)
    return (q - p0).lengthSquared();
  return (q - p0).cross(q - p1).lengthSquared() / lengthSquared;
}

bool repeatsAVertex(const MeshFace& face) {
  std::unordered_set<uint32_t> seen;
  for (uint32_t v : face.mVertexIndices)
    if (!seen.insert(v).second)
      return true;
  return false;
}

// e's corners 0..k, all of w's from m + 1 round to m, then e's from k + 1 on.
MeshFace spliceAtEdge(const MeshFace& e, uint32_t k, const MeshFace& w, uint32_t m) {
  const uint32_t g = e.getCornerCount(), E = w.getCornerCount();
  // With e = A B C D, k = 1 and w = P Q R, m = 2, the result is A B P Q R C D: edge B-C opens to
  // let w in, and w's own edge R-P disappears.
  MeshFace joined(e);
  joined.resize(g + E);
  uint32_t at = 0;
  for (uint32_t c = 0; c <= k; ++c)
    joined.copyCornerFrom(e, c, at++);
  for (uint32_t c = 0; c < E; ++c)
    joined.copyCornerFrom(w, (m + 1 + c) % E, at++);
  for (uint32_t c = k + 1; c < g; ++c)
    joined.copyCornerFrom(e, c, at++);
  return joined;
}

} // namespace

uint64_t Mesh::joinFacesAtOverlappingEdges(const std::vector<IndexList>& groups, double a, double b) {
  const FaceHoleMap holeMap(mHoles);
  const double a2 = a * a;
  // Absorbed face -> the faces it went into, in the numbering that holds until the empty faces are
  // removed.
  std::map<uint32_t, IndexList> joinedInto;
  uint64_t joins = 0;
  std::vector<OverlappingEdgeIndex::Candidate> candidates;

  for (const IndexList& group : groups) {
    std::unique_ptr<OverlappingEdgeIndex> index;
    if (!usesPairwiseSearch())
      index = OverlappingEdgeIndex::build(mVertexCoords, mFaces, group, a, b);
    bool joined = true;
    uint32_t lastE = 0, lastW = 0;
    // Each join starts the search over from the first face, because the corner count and edge
    // being walked no longer describe e.
    while (joined) {
      joined = false;
      for (size_t i = 0; i < group.size() && !joined; ++i) {
        const uint32_t ei = group[i];
        MeshFace& e = mFaces[ei];
        const uint32_t g = e.getCornerCount();
        for (uint32_t k = 0; k < g && !joined; ++k) {
          const Vector3<double> P0 = mVertexCoords[e.mVertexIndices[k]];
          const Vector3<double> P1 = mVertexCoords[e.mVertexIndices[(k + 1) % g]];
          Vector3<double> de = P1 - P0;
          double u = 0.0;
          if (!de.normalize(u) || !(u > a))
            continue;
          // Whether corner m of the face at group position j runs back along
          // e's edge k and joins into e.
          const auto joinsAt = [&](size_t j, uint32_t m) {
            const uint32_t wi = group[j];
            if (holeMap.isHole(ei) != holeMap.isHole(wi))
              return false;
            MeshFace& w = mFaces[wi];
            const uint32_t E = w.getCornerCount();
            // An absorbed face has no corners left, so it drops out here before being subscripted.
            if (m >= E)
              return false;
            const Vector3<double>& Q0 = mVertexCoords[w.mVertexIndices[m]];
            const Vector3<double>& Q1 = mVertexCoords[w.mVertexIndices[(m + 1) % E]];
            Vector3<double> dw = Q1 - Q0;
            double S = 0.0;
            if (!dw.normalize(S) || !(S > a))
              return false;
            const bool far0 = squaredDistanceFromLine(Q0, P0, P1) > a2;
            const bool far1 = squaredDistanceFromLine(Q1, P0, P1) > a2;
            if (far0 && far1)
              return false;
            // One end may stray from the line as long as the angle between the two directions
            // reaches b. With both ends near, the projections below settle the direction.
            if ((far0 || far1) && !(angleBetweenUnitVectors(de, dw) >= b))
              return false;
            // Positions along e's edge, measured from P0. With u = 10 and a = 0.1, an edge of w
            // from 12 back to 4 overlaps and passes; one from 15 to 11 fails because u - t1 is -1.
            const double t0 = (Q0 - P0).dot(de), t1 = (Q1 - P0).dot(de);
            if (!(t0 > a && t1 <= t0 && u - t1 > a))
              return false;

            // The copy is both the source of the splice, which overwrites e, and the way back if
            // the result is rejected.
            const MeshFace before(e);
            e = spliceAtEdge(before, k, w, m);
            // Where the two edges share an end vertex, the splice puts it at two neighbouring
            // corners.
            if (e.getCornerCount() != 0)
              e.removeRepeatedCorners();
            if (repeatsAVertex(e)) {
              e = before;
              return false;
            }
            // The emptied face keeps its slot, so the indices in group, holeMap and joinedInto
            // stay valid during the search.
            w.clear();
            joinedInto[wi].push_back(ei);
            ++joins;
            lastE = ei;
            lastW = wi;
            return true;
          };
          if (index) {
            index->findCandidates(P0, P1, uint32_t(i), candidates);
            for (const OverlappingEdgeIndex::Candidate& c : candidates)
              if ((joined = joinsAt(c.first, c.second)))
                break;
          } else {
            for (size_t j = i + 1; j < group.size() && !joined; ++j)
              for (uint32_t m = 0; m < mFaces[group[j]].getCornerCount() && !joined; ++m)
                joined = joinsAt(j, m);
          }
        }
      }
      // A join changes two faces, so their index entries alone are renewed before the next round.
      if (joined && index)
        for (uint32_t position = 0; position < group.size(); ++position)
          if (group[position] == lastE || group[position] == lastW)
            index->refresh(position);
    }
  }

  if (joins != 0) {
    // The holes are carried over before the empty faces go, since joinedInto and the old hole list
    // use the indices from before that removal. The copy is needed because mHoles is itself handed
    // over to be rebuilt.
    const IndexList oldHoles(mHoles);
    buildFaceHoleMap(joinedInto, oldHoles, mVertexCoords, mFaces, mHoles);
    removeEmptyFaces();
    updateFaceNormals();
    collapseShortEdges(kCoincidentDistance);
    invalidateCaches();
  }
  return joins;
}

} // namespace util
