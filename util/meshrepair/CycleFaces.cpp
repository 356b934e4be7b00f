//===- util/meshrepair/CycleFaces.cpp - Closing a mesh along a plane ------===//
#include "util/FaceMeasures.h"
#include "util/Mesh.h"
#include "util/meshrepair/FaceNesting.h"

#include <boost/dynamic_bitset.hpp>

#include <algorithm>
#include <map>
#include <set>

namespace util {

/// Faces built from cycles smaller than this are dropped (strictly below).
static constexpr double kCycleFaceMinArea = 1e-6;

// Edges are given reversed, so that a face built from them runs opposite to the face it borders.
// Corners 4 7 9 with 4 and 7 marked give (7, 4). An edge between two listed faces that run
// opposite ways appears in both directions.
void Mesh::collectEdgesBetweenMarked(const IndexList& faces, const boost::dynamic_bitset<uint32_t>& marked,
                                     EdgeList& out) const {
  out.clear();
  const auto isMarked = [&](uint32_t v) { return v < marked.size() && marked[v]; };
  for (const uint32_t f : faces) {
    if (f >= mFaces.size())
      continue;
    const IndexList& corners = mFaces[f].mVertexIndices;
    const size_t n = corners.size();
    for (size_t k = 0; k < n; ++k) {
      const uint32_t a = corners[k], b = corners[(k + 1) % n];
      if (isMarked(a) && isMarked(b))
        out.emplace_back(b, a);
    }
  }
}

// The plane comes from a face of source, while the vertices and edges tested are this mesh's own,
// so both must use the same coordinates. The face index has to be valid for source.
void Mesh::collectEdgesInPlane(const Mesh& source, uint32_t face, EdgeList& out, double tolerance) const {
  out.clear();
  const MeshFace& plane = source.mFaces[face];
  if (plane.mVertexIndices.empty())
    return;
  const Vector3<double>& n = plane.mNormal;
  // Makes n.x + d zero on the plane: with normal (0, 0, 1) and a corner at z = 2, d is -2.
  const double d = -n.dot(source.mVertexCoords[plane.mVertexIndices[0]]);
  std::vector<double> distances;
  computePlaneDistances(mVertexCoords, {n.x, n.y, n.z, d}, distances, tolerance);
  boost::dynamic_bitset<uint32_t> marked(mVertexCoords.size());
  // The tolerance enters only through computePlaneDistances. The test here is for exactly 0, so it
  // relies on near distances having been set to 0 there.
  for (size_t v = 0; v < distances.size(); ++v)
    if (distances[v] == 0.0)
      marked.set(v);
  IndexList all(mFaces.size());
  for (uint32_t f = 0; f < all.size(); ++f)
    all[f] = f;
  collectEdgesBetweenMarked(all, marked, out);
}

// Each edge contributes its first vertex: (3, 5) (5, 8) (8, 3) becomes the face 3 5 8. Cycles with
// a bad index or too little area add no face.
void Mesh::addFacesFromCycles(const std::vector<EdgeList>& cycles) {
  const size_t firstNew = mFaces.size();
  const bool tagged = !mTagSets.empty();
  boost::dynamic_bitset<uint32_t> used(tagged ? mVertexCoords.size() : 0);
  for (const EdgeList& cycle : cycles) {
    mFaces.emplace_back();
    MeshFace& face = mFaces.back();
    bool chained = true, valid = true;
    for (size_t i = 0; i < cycle.size(); ++i) {
      const uint32_t v = cycle[i].first;
      valid = valid && v < mVertexCoords.size();
      face.mVertexIndices.push_back(v);
      if (tagged && v < used.size())
        used.set(v);
      // Also compares the last edge with the first, so a cycle that does not close counts as
      // unchained.
      chained = chained && cycle[i].second == cycle[(i + 1) % cycle.size()].first;
    }
    if (valid)
      computeFaceNormal(mVertexCoords, &face, face.mNormal);
    // The index test comes first, because measuring the area would read coordinates through a bad
    // index.
    if (!valid || computeFaceArea(mVertexCoords, face, face.mNormal) < kCycleFaceMinArea) {
      mFaces.pop_back();
      continue;
    }
    const uint32_t n = face.getCornerCount();
    // If the edges don't follow on from each other, the face gets vertices of its own. The
    // coordinates are copied before the call because addVertex may grow the array they are read
    // from.
    if (!chained)
      for (uint32_t& v : face.mVertexIndices)
        v = addVertex(Vector3<double>(mVertexCoords[v]));
    // The corners of a new face share one normal, whose index is the array size before it is
    // appended.
    if (!mVertexNormals.empty()) {
      face.mNormalIndices.assign(n, static_cast<uint32_t>(mVertexNormals.size()));
      mVertexNormals.push_back(face.mNormal);
    }
    for (uint32_t k = 0; k < kUVSetCount && k < mUVSets.size(); ++k)
      if (!mUVSets[k].empty()) {
        face.mIndexLayers.fillLayer(k, n, static_cast<uint32_t>(mUVSets[k].size()));
        mUVSets[k].emplace_back(0.0, 0.0);
      }
  }
  // Vertices may have been added since the set was sized, so it is grown to the present count
  // before use.
  if (tagged && mFaces.size() > firstNew) {
    used.resize(mVertexCoords.size());
    remapTags(used, mFaces, mTagSets);
  }
  // One new face alone can't be nested in another, so at least two are needed.
  if (firstNew + 1 < mFaces.size())
    assignNestedHoles(static_cast<uint32_t>(firstNew), mVertexCoords, mHoles);
}

void Mesh::assignNestedHoles(uint32_t first, const std::vector<Vector3<double>>& coords, IndexList& holes) const {
  const uint32_t n = static_cast<uint32_t>(mFaces.size());
  if (first >= n)
    return;
  const Vector3<double>& firstNormal = mFaces[first].mNormal;
  // A hole faces against its outer face. If no later face points against the first, the costlier
  // containment tests are skipped.
  bool opposite = false;
  for (uint32_t i = first + 1; i < n && !opposite; ++i)
    opposite = firstNormal.dot(mFaces[i].mNormal) < 0;
  if (!opposite)
    return;

  FaceContainment containment;
  buildFaceContainment(coords, mFaces, first, containment);
  // The order has to be taken before the next call cuts the lists down to direct children, as it
  // goes by the full counts.
  const std::vector<uint32_t> containers = orderContainersByCount(containment);
  reduceContainmentToChildren(containment);

  std::set<uint32_t> usedHoles;
  std::map<uint32_t, IndexList> holesOf;
  for (const uint32_t outer : containers) {
    // A face already taken as a hole can't have holes of its own.
    if (usedHoles.count(outer) != 0)
      continue;
    for (const uint32_t hole : containment[outer]) {
      // A hole belongs to one outer face, and its normal must point strictly against it; a dot
      // product of 0 is refused.
      if (usedHoles.count(hole) != 0 || mFaces[outer].mNormal.dot(mFaces[hole].mNormal) >= 0)
        continue;
      // Holes of one face must lie apart. A candidate that contains an accepted hole, lies in one
      // or crosses its edges is passed over here, but may still fit another outer face.
      const auto accepted = holesOf.find(outer);
      const bool clashes = accepted != holesOf.end() &&
                           std::any_of(accepted->second.begin(), accepted->second.end(), [&](uint32_t other) {
                             return isFaceInside(coords, mFaces, other, hole) ||
                                    isFaceInside(coords, mFaces, hole, other) ||
                                    faceEdgesIntersect(coords, mFaces[hole], mFaces[other]);
                           });
      if (clashes)
        continue;
      holesOf[outer].push_back(hole);
      usedHoles.insert(hole);
    }
  }
  // Each group is written as the outer face, its holes and a closing kNoIndex: face 7 with holes 9
  // and 12 appends 7 9 12 kNoIndex. Groups already in the list are kept.
  for (const auto& group : holesOf) {
    holes.push_back(group.first);
    holes.insert(holes.end(), group.second.begin(), group.second.end());
    holes.push_back(kNoIndex);
  }
}

} // namespace util
