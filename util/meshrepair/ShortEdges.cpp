//===- util/mesh/ShortEdges.cpp - Corners near their neighbours' line, short edges ===//
#include "util/FaceMeasures.h"
#include "util/Mesh.h"
#include "util/mesh/SameMaterial.h"

#include <boost/dynamic_bitset.hpp>

#include <queue>
#include <vector>

namespace util {

namespace {

// |(p - a) x (p - b)|^2 / |b - a|^2: the squared distance of p from the line
// through a and b; |p - a|^2 when a and b coincide.
double squaredDistanceToLine(const Vector3<double>& p, const Vector3<double>& a, const Vector3<double>& b) {
  const double base = (b - a).lengthSquared();
  if (base < 1e-25)
    return (p - a).lengthSquared();
  return (p - a).cross(p - b).lengthSquared() / base;
}

// Corner positions within the face, with the live neighbours at the time of the push. An entry is
// stale once one of the three has been removed.
struct ShortEdgeCandidate {
  uint64_t mPrev, mCorner, mNext;
  double mValue;
};

// Smallest value first, then the smaller corner position.
struct LaterCandidate {
  // priority_queue keeps the greatest element on top, so answering true for the larger value
  // brings the smallest up first. The tie-break on position makes the order repeatable.
  bool operator()(const ShortEdgeCandidate& a, const ShortEdgeCandidate& b) const {
    if (a.mValue != b.mValue)
      return a.mValue > b.mValue;
    return a.mCorner > b.mCorner;
  }
};

using CandidateHeap = std::priority_queue<ShortEdgeCandidate, std::vector<ShortEdgeCandidate>, LaterCandidate>;

// Thins out one face greedily: the corner with the smallest value goes first, and its neighbours
// are then measured again across the gap. It works on the face in place and is meant for a single
// run.
class ShortEdgeFace {
public:
  ShortEdgeFace(MeshFace& face, const std::vector<Vector3<double>>& coords,
                const boost::dynamic_bitset<uint32_t>* selection, double t)
      : mFace(face), mCoords(coords), mSelection(selection), mT(t), mRemoved(face.getCornerCount(), 0) {}

  // Answers whether the face changed.
  bool run() {
    const uint32_t n = mFace.getCornerCount();
    if (n < 3) {
      mFace.clear();
      return true;
    }
    for (uint32_t c = 0; c < n; ++c)
      push(c);
    if (mHeap.empty())
      return false;
    uint32_t live = n;
    while (!mHeap.empty()) {
      const ShortEdgeCandidate top = mHeap.top();
      mHeap.pop();
      // Entries are not taken out of the heap when a neighbour goes; they are dropped here, and
      // the pushes below have already supplied fresh ones for the corners beside the gap.
      if (mRemoved[top.mPrev] || mRemoved[top.mCorner] || mRemoved[top.mNext])
        continue;
      mRemoved[top.mCorner] = 1;
      if (--live < 3) {
        mFace.clear();
        return true;
      }
      push(static_cast<uint32_t>(top.mPrev));
      push(static_cast<uint32_t>(top.mNext));
    }
    // Removed corners repeat their live predecessor; the repetition is
    // cleaned up afterwards.
    uint32_t start = 0;
    // Starting at a live corner means each removed corner copies a predecessor that is already
    // final, also across the end of the list. For A B C D E with corners 0 and 3 removed, start is
    // 1 and the result is E B C C E.
    while (mRemoved[start])
      ++start;
    for (uint32_t i = 1; i < n; ++i) {
      const uint32_t c = (start + i) % n;
      if (mRemoved[c])
        mFace.mVertexIndices[c] = mFace.mVertexIndices[(c + n - 1) % n];
    }
    return true;
  }

private:
  void push(uint32_t c) {
    const uint32_t v = mFace.mVertexIndices[c];
    // With a selection, a corner can go only if its vertex is selected; a vertex beyond the end of
    // the bits counts as unselected.
    if (mSelection && (v >= mSelection->size() || !mSelection->test(v)))
      return;
    const uint32_t n = mFace.getCornerCount();
    uint32_t prev = (c + n - 1) % n, next = (c + 1) % n;
    // Both walks end because at least three corners, c among them, are live whenever this is
    // called.
    while (mRemoved[prev])
      prev = (prev + n - 1) % n;
    while (mRemoved[next])
      next = (next + 1) % n;
    const Vector3<double>& p = mCoords[v];
    const Vector3<double>& a = mCoords[mFace.mVertexIndices[prev]];
    const Vector3<double>& b = mCoords[mFace.mVertexIndices[next]];
    // Measures how far each neighbour lies from the line through p and the other one, so a short
    // edge at p counts as well as a nearly straight corner. For p (0,0), a (-1,0) and b (5,0.1), d
    // is 0.01 and e about 0.0004; a tolerance of 0.05 (mT 0.0025) accepts the corner through e.
    const double d = squaredDistanceToLine(b, p, a);
    const double e = squaredDistanceToLine(a, p, b);
    if (d < mT || e < mT)
      mHeap.push({prev, c, next, d <= e ? d : e});
  }

  MeshFace& mFace;
  const std::vector<Vector3<double>>& mCoords;
  const boost::dynamic_bitset<uint32_t>* mSelection;
  double mT;
  std::vector<char> mRemoved;
  CandidateHeap mHeap;
};

} // namespace

void Mesh::removeShortEdges(double tolerance, boost::dynamic_bitset<uint32_t>* selection, double /*unused*/) {
  if (mFaces.empty())
    return;
  const double t = tolerance * tolerance;
  bool changed = false;
  // The |= runs each face even after one has changed; a short-circuiting || would skip the rest.
  for (MeshFace& face : mFaces)
    changed |= ShortEdgeFace(face, mVertexCoords, selection, t).run();
  if (!changed)
    return;
  // Cleans up the repeated corners left by the runs, which can leave vertices unused, hence the
  // order of these calls.
  fixInconsistentFaces(false, true, nullptr, false);
  removeUnusedVertices(selection);
  updateFaceNormals();
  invalidateCaches();
}

// Handles one kind of content per call: a mesh with points is left alone, one with lines has its
// short lines dropped, and otherwise short face edges are collapsed. Answers the number of lines
// dropped or of corners merged, counted face by face.
uint64_t Mesh::collapseShortEdges(double tolerance) {
  if (!mPoints.empty())
    return 0;
  const double t = tolerance * tolerance;
  uint64_t count = 0;
  if (!mLines.empty()) {
    for (MeshFace& line : mLines) {
      if (line.getCornerCount() >= 2 &&
          (mVertexCoords[line.mVertexIndices[1]] - mVertexCoords[line.mVertexIndices[0]]).lengthSquared() < t) {
        line.clear();
        ++count;
      }
    }
    if (count == 0)
      return 0;
    std::vector<MeshFace> kept;
    std::vector<Material> materials;
    IndexList starts;
    for (size_t i = 0; i < mLines.size(); ++i) {
      if (mLines[i].mVertexIndices.empty())
        continue;
      if (!mMaterials.empty()) {
        // Looked up by the old line index, so the old material runs must stay untouched until this
        // loop is done. Neighbouring survivors with equal values share one run: materials A B A
        // with the middle line dropped leave a single A.
        const Material& material = findFaceGroup(static_cast<uint32_t>(i));
        if (materials.empty() || !sameOwnValues(material, materials.back())) {
          materials.push_back(material);
          starts.push_back(static_cast<uint32_t>(kept.size()));
        }
      }
      kept.push_back(std::move(mLines[i]));
    }
    mLines = std::move(kept);
    if (!mMaterials.empty()) {
      if (materials.size() == 1) {
        setMaterial(materials.front());
      } else {
        mMaterials = std::move(materials);
        mMaterialStarts = std::move(starts);
      }
    }
    removeUnusedVertices();
    invalidateCaches();
    return count;
  }
  MeshFace distinct;
  for (MeshFace& face : mFaces) {
    const uint32_t n = face.getCornerCount();
    if (n == 0)
      continue;
    IndexList& v = face.mVertexIndices;
    // Reads v afresh on each call, so it sees corners already replaced by the loop below.
    auto squaredLength = [&](uint32_t k) {
      return (mVertexCoords[v[(k + 1) % n]] - mVertexCoords[v[k]]).lengthSquared();
    };
    // Looks for an edge that is long enough, so that the walk below does not begin in the middle
    // of a run of short ones.
    uint32_t f = 0;
    while (f < n && !(squaredLength(f) >= t))
      ++f;
    if (f == n) {
      face.clear();
      count += n;
      continue;
    }
    uint32_t replaced = 0;
    // Each short edge's end takes over its start, and the next edge is measured from there, so
    // merging cannot creep along a chain. With corners at 0, 5, 5.4 and 5.8 on a line and
    // tolerance 0.5, 5.4 merges into 5, but 5.8 is then 0.8 away and stays.
    for (uint32_t i = 1; i < n; ++i) {
      const uint32_t k = (f + i) % n;
      if (squaredLength(k) < t) {
        v[(k + 1) % n] = v[k];
        ++replaced;
      }
    }
    count += replaced;
    // With fewer than three corners left there is no normal to compute.
    if (replaced == 0 || n - replaced < 3)
      continue;
    // The normal of the corners without their repetitions; the face keeps
    // them until the clean-up below.
    IndexList& d = distinct.mVertexIndices;
    d.clear();
    d.push_back(v[0]);
    for (uint32_t k = 1; k < n; ++k)
      if (v[k] != d.back() && v[k] != d.front())
        d.push_back(v[k]);
    computeFaceNormal(mVertexCoords, &distinct, face.mNormal);
  }
  if (count != 0) {
    fixInconsistentFaces(false, true, nullptr, false);
    removeSmallFaces(1e-6, false);
    removeUnusedVertices();
    invalidateCaches();
  }
  return count;
}

} // namespace util
