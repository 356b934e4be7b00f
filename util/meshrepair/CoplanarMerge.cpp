//===- util/meshrepair/CoplanarMerge.cpp - Joining faces of one plane -----===//
#include "util/meshrepair/CoplanarMerge.h"

#include "util/FaceHoleMap.h"
#include "util/FaceMeasures.h"
#include "util/GeometryUtils.h"
#include "util/Mesh.h"
#include "util/MeshEdges.h"
#include "util/mesh/MeshTolerances.h"
#include "util/meshrepair/FaceProjection.h"

#include <boost/dynamic_bitset.hpp>

#include <algorithm>
#include <map>
#include <unordered_map>
#include <utility>

namespace util {

namespace {

// One pass's bookkeeping of which faces were joined into which.
struct MergePass {
  // Points at a FaceHoleMap local to one turn of the pass loop in mergeCoplanarFaces, so a
  // MergePass must not outlive that turn. Faces appended during the pass are unknown to it.
  const FaceHoleMap* mHoles;
  // From a face that was joined away to the face that took it over, or to the outer face when it
  // was joined into a hole.
  std::unordered_map<uint32_t, uint32_t> mRedirect;
  std::vector<char> mTouched;
  // From a face to the split-off loops that are to become its holes. Stage 2 joins fill it, and
  // the end of the pass works it into the hole list.
  std::map<uint32_t, IndexList> mNewHoles;

  bool isHole(uint32_t f) const { return mHoles->isHole(f); }
  bool touched(uint32_t f) const { return f < mTouched.size() && mTouched[f]; }
  void touch(uint32_t f) {
    // Faces appended during a pass have indices past the current size, so the flags grow on
    // demand.
    if (f >= mTouched.size())
      mTouched.resize(f + 1, 0);
    mTouched[f] = 1;
  }
};

// Follows a face through the redirect map, while it has no corners, to the
// face it was joined into.
uint32_t resolveMergedFace(const std::vector<MeshFace>& faces, const MergePass& pass, uint32_t f) {
  // A face that still has corners ends the walk even if it has a redirect. The step limit ends it
  // should the redirects form a ring.
  for (size_t steps = 0; f < faces.size() && faces[f].mVertexIndices.empty() && steps <= pass.mRedirect.size();
       ++steps) {
    const auto it = pass.mRedirect.find(f);
    if (it == pass.mRedirect.end())
      break;
    f = it->second;
  }
  // The answer can still be an empty face, as when two identical loops cancelled out, so callers
  // test for corners before using it.
  return f;
}

// The hole map describes the start of the pass. Its outer face may have been joined into another
// since, so two holes can be compared only after following the redirects.
uint32_t resolvedOuterFace(const std::vector<MeshFace>& faces, const MergePass& pass, uint32_t hole) {
  const uint32_t outer = pass.mHoles->getOuterFace(hole);
  return outer == kNoIndex ? kNoIndex : resolveMergedFace(faces, pass, outer);
}

// The two faces an edge may join: two faces of which the first is no hole or
// the second is none; two holes only of one (resolved) outer face; of more
// faces only the holes, when exactly two of one outer face.
bool findMergeableFacePair(const std::vector<MeshFace>& faces, const MergePass& pass, const IndexList& users,
                           uint32_t& a, uint32_t& b) {
  if (users.size() < 2)
    return false;
  if (users.size() == 2) {
    a = users[0];
    b = users[1];
    if (a == b)
      return false;
    if (!pass.isHole(a) || !pass.isHole(b))
      return true;
    return resolvedOuterFace(faces, pass, a) == resolvedOuterFace(faces, pass, b);
  }
  IndexList holes;
  for (uint32_t f : users)
    if (pass.isHole(f))
      holes.push_back(f);
  // With three or more faces on the edge, the ordinary faces give no clear pair, so they are
  // passed over.
  if (holes.size() != 2 || holes[0] == holes[1])
    return false;
  a = holes[0];
  b = holes[1];
  return resolvedOuterFace(faces, pass, a) == resolvedOuterFace(faces, pass, b);
}

// Two holes always pass (angle 0); otherwise a hole stands for its outer
// face and the stored normals must differ by strictly less than the
// tolerance.
bool isFacePairWithinAngle(const std::vector<MeshFace>& faces, const MergePass& pass, uint32_t a, uint32_t b,
                           double toleranceRadians, double& angle) {
  if (pass.isHole(a) && pass.isHole(b)) {
    angle = 0;
    return true;
  }
  // A negative tolerance switches off joins of ordinary faces but leaves joins between two holes
  // working, as those were answered above.
  if (toleranceRadians < 0)
    return false;
  // A hole's own normal points against its outer face, so measuring with it would give about 180
  // degrees for faces in one plane.
  if (pass.isHole(a))
    a = resolvedOuterFace(faces, pass, a);
  if (pass.isHole(b))
    b = resolvedOuterFace(faces, pass, b);
  if (a >= faces.size() || b >= faces.size())
    return false;
  angle = angleBetweenUnitVectors(faces[a].mNormal, faces[b].mNormal);
  return angle < toleranceRadians;
}

// Answers the corner count when the vertex is missing; edgeTagSet relies on that to detect it.
uint32_t firstCornerOf(const MeshFace& face, uint32_t vertex) {
  const IndexList& v = face.mVertexIndices;
  return static_cast<uint32_t>(std::find(v.begin(), v.end(), vertex) - v.begin());
}

// The edge tag set face \p face gives the edge between v0 < v1.
uint32_t edgeTagSet(const MeshFace& face, uint32_t v0, uint32_t v1) {
  if (!face.hasIndexLayer10())
    return kNoIndex;
  const uint32_t n = face.getCornerCount();
  const uint32_t c = firstCornerOf(face, v0);
  if (c == n)
    return kNoIndex;
  // An edge's tag is stored at the corner where the edge starts. If the face runs v1 to v0, that
  // is the corner before v0: with n = 4 and c = 0, position 3.
  const uint32_t position = face.mVertexIndices[(c + 1) % n] == v1 ? c : (c + n - 1) % n;
  return face.mIndexLayers.at(FaceIndexLayers::kEdgeTagLayer, position);
}

struct Candidate {
  double mAngle;
  size_t mEdge;
};

// The edge numbers to visit in this pass, in order.
void collectMergeCandidates(const Mesh& mesh, const MeshEdgeMap& edges, const MergePass& pass, double toleranceRadians,
                            bool everyPair, bool checkMaterialsAndUVs, bool checkTags, std::vector<size_t>& out) {
  out.clear();
  std::vector<Candidate> candidates;
  for (size_t e = 0; e < edges.mEdges.size(); ++e) {
    const MeshEdge& edge = edges.mEdges[e];
    uint32_t a = 0, b = 0;
    if (!findMergeableFacePair(mesh.mFaces, pass, edge.mFaceIndices, a, b))
      continue;
    // At 180 degrees or more each joinable edge is taken in edge order, and the angle, material
    // and tag tests below are skipped.
    if (everyPair) {
      out.push_back(e);
      continue;
    }
    double angle = 0;
    if (!isFacePairWithinAngle(mesh.mFaces, pass, a, b, toleranceRadians, angle))
      continue;
    const MeshFace& fa = mesh.mFaces[a];
    const MeshFace& fb = mesh.mFaces[b];
    // Both ends of the edge must match, since UVs could agree at one end and differ at the other.
    if (checkMaterialsAndUVs &&
        !(mesh.haveMatchingMaterialAndUVs(a, b, firstCornerOf(fa, edge.mV0), firstCornerOf(fb, edge.mV0)) &&
          mesh.haveMatchingMaterialAndUVs(a, b, firstCornerOf(fa, edge.mV1), firstCornerOf(fb, edge.mV1))))
      continue;
    if (checkTags && (fa.mTagSet != fb.mTagSet || edgeTagSet(fa, edge.mV0, edge.mV1) != kNoIndex))
      continue;
    candidates.push_back(Candidate{angle, e});
  }
  if (everyPair)
    return;
  // Stable, so edges of equal angle keep their edge order and the result is repeatable.
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& x, const Candidate& y) { return x.mAngle < y.mAngle; });
  // Angles closer than the batch width to the smallest of their batch count as equal, and such
  // edges go back to edge order. The width is measured from the batch start, not from the
  // neighbour: for a width w, angles 0, 0.5w and 1.2w make two batches, the last one alone.
  for (size_t start = 0; start < candidates.size();) {
    size_t end = start + 1;
    while (end < candidates.size() && candidates[end].mAngle < candidates[start].mAngle + kMergeBatchRadians)
      ++end;
    const size_t first = out.size();
    for (size_t k = start; k < end; ++k)
      out.push_back(candidates[k].mEdge);
    std::sort(out.begin() + static_cast<std::ptrdiff_t>(first), out.end());
    start = end;
  }
}

// Whether the consecutive corners c, c + 1 of the face run from v0 to v1.
bool hasDirectedEdge(const IndexList& corners, uint32_t v0, uint32_t v1, uint32_t& at) {
  // The closing edge from the last corner to the first counts too. The output position is written
  // only on success.
  const size_t n = corners.size();
  for (size_t c = 0; c < n; ++c)
    if (corners[c] == v0 && corners[(c + 1) % n] == v1) {
      at = static_cast<uint32_t>(c);
      return true;
    }
  return false;
}

// Rotates the face so that corner c comes first.
void startAt(MeshFace& face, uint32_t c) {
  // The start is rotated by the corners from c to the end: with 5 corners and c = 2 that is 3,
  // which brings corner 2 to (2 + 3) % 5 = 0.
  if (c != 0)
    face.rotateStart(face.getCornerCount() - c);
}

} // namespace

// A straight pass gives 180 and a spike that runs out and back gives about 0, which is what the
// needle test in extractAndRemoveHoles looks for.
double cornerAngle(const Vector3<double>& previous, const Vector3<double>& at, const Vector3<double>& next) {
  Vector3<double> a = previous - at, b = next - at;
  a.normalize();
  b.normalize();
  return angleBetweenUnitVectors(a, b) * kRadiansToDegrees;
}

// Takes the corners of second outside the run, then those of first from the run's last corner
// round to its first; corners inside the run vanish. For 0 1 2 3 and 2 1 4 5 sharing 1-2, the
// result is 4 5 2 3 0 1, then rotated to 0 1 4 5 2 3. The caller must have handled the case where
// both faces consist of nothing but the run.
void MeshFace::spliceSharedRun(const std::vector<Vector3<double>>& coords, MeshFace& second, const SharedRun& run) {
  MeshFace& first = *this;
  const uint32_t p = first.getCornerCount(), q = second.getCornerCount(), r = run.mLength;
  // The run's two end corners are counted with first, hence the + 2. Two quads sharing one edge
  // give (4 - 2) + (4 - 2 + 2) = 6.
  const uint32_t n = (q - r) + (p - r + 2);
  MeshFace result;
  result.mVertexIndices.resize(n);
  if (!first.mNormalIndices.empty())
    result.mNormalIndices.resize(n, 0);
  // The layers of first decide which ones the result has; a layer found only in second is lost.
  for (uint32_t k = 0; k < FaceIndexLayers::kUVLayerCount; ++k)
    if (first.mIndexLayers.hasLayer(k))
      result.mIndexLayers.addLayer(k, n);
  uint32_t j = 0;
  for (uint32_t i = 0; i < q - r; ++i)
    result.copyCornerFrom(second, (run.mSecond + r + i) % q, j++);
  for (uint32_t i = 0; i < p - r + 2; ++i)
    result.copyCornerFrom(first, (run.mFirst + r - 1 + i) % p, j++);
  // The last corner copied is the run's first corner in first, and its tag there belongs to an
  // edge that is gone. The edge now leaving it comes from second, where it starts at the run's
  // last corner.
  if (result.hasIndexLayer10())
    result.mIndexLayers.at(FaceIndexLayers::kEdgeTagLayer, n - 1) =
        second.hasIndexLayer10() ? second.mIndexLayers.at(FaceIndexLayers::kEdgeTagLayer, (run.mSecond + r - 1) % q)
                                 : kNoIndex;
  // Keeps the old first edge of first in front if it survived the join. Otherwise the face starts
  // at the first corner that was copied from first.
  uint32_t at = 0;
  if (p >= 2 && hasDirectedEdge(result.mVertexIndices, first.mVertexIndices[0], first.mVertexIndices[1], at))
    startAt(result, at);
  else if (q > r)
    startAt(result, q - r);
  result.mTagSet = first.mTagSet;
  result.mNormalsPerEdge = first.mNormalsPerEdge;
  computeFaceNormal(coords, &result, result.mNormal);
  // The result replaces first only now, because the steps above still read its corners and layers.
  first = std::move(result);
  second.clear();
}

void mergeFacesWithSharedEdge(const std::vector<Vector3<double>>& coords, MeshFace& first, MeshFace& second,
                              uint32_t vertex, const std::unordered_set<uint64_t>* edgeKeys) {
  const MeshFace::SharedRun run = MeshFace::findSharedRun(first, second, vertex);
  // A single shared corner is no edge. Both faces stay as they are, and the caller recognises this
  // by second still having corners.
  if (run.mLength <= 1)
    return;
  const uint32_t p = first.getCornerCount(), q = second.getCornerCount();
  // A run of r corners has r - 1 edges. One unlisted edge blocks the whole join, since the run
  // can't be removed in part.
  if (edgeKeys)
    for (uint32_t i = 0; i + 1 < run.mLength; ++i) {
      const uint64_t key =
          edgeKey(first.mVertexIndices[(run.mFirst + i) % p], first.mVertexIndices[(run.mFirst + i + 1) % p]);
      if (edgeKeys->count(key) == 0)
        return;
    }
  // Splicing here would leave a face of 0 + 2 corners, so both are emptied instead.
  if (p == run.mLength && q == run.mLength) {
    first.clear();
    second.clear();
    return;
  }
  first.spliceSharedRun(coords, second, run);
}

bool extractAndRemoveHoles(const std::vector<Vector3<double>>& coords, MeshFace& face, std::vector<MeshFace>& out,
                           bool removeNeedleCorners) {
  // Each turn resolves one repeated vertex by dropping a corner, dropping a loop or splitting one
  // off, until no vertex repeats.
  for (;;) {
    const IndexList& v = face.mVertexIndices;
    if (areIndicesUnique(v))
      return true;
    const int64_t n = face.getCornerCount();
    // The searches below step before 0 and past n, so indices are wrapped, negative ones included.
    auto at = [&](int64_t k) { return v[static_cast<size_t>(((k % n) + n) % n)]; };
    int64_t i = 0, a = 0;
    bool found = false;
    for (i = 0; i < n && !found; ++i)
      for (a = i + 1; a < n; ++a)
        if (v[i] == v[a]) {
          found = true;
          break;
        }
    // The loop header advances i once more after the pair is found; this takes that step back.
    --i;
    // Outwards: the loops share a run on that side.
    for (int64_t steps = 0; at(a + 1) == at(i - 1); ++steps) {
      // After n steps the run has gone round the whole face without the two sides parting, so
      // there are no loops to separate.
      if (steps >= n)
        return false;
      ++a;
      --i;
    }
    // Inwards: a run traversed twice between the loops.
    int64_t d = i, e = a;
    // Corners 0 1 2 3 1 0 5 6 give i = 0 and a = 5, which move in to d = 1 and e = 4. The loops
    // become 1 2 3 and 0 5 6, and the bridge 0-1, walked both ways, disappears.
    if (i + 1 < a - 1 && at(i + 1) == at(a - 1)) {
      d = i + 1;
      e = a - 1;
      while (d + 1 < e - 1 && at(d + 1) == at(e - 1)) {
        ++d;
        --e;
      }
    }
    // Tried only where the loops meet in a single vertex; a bridge is removed by the split itself.
    if (d == i && removeNeedleCorners) {
      const auto corner = [&](int64_t k) { return static_cast<uint32_t>(((k % n) + n) % n); };
      if (cornerAngle(coords[at(i - 1)], coords[at(i)], coords[at(i + 1)]) < kNeedleCornerDegrees) {
        // Removing a corner shifts the indices, so the search starts again rather than going on
        // with i and a.
        face.removeCorner(corner(i), coords);
        continue;
      }
      if (cornerAngle(coords[at(a - 1)], coords[at(a)], coords[at(a + 1)]) < kNeedleCornerDegrees) {
        face.removeCorner(corner(a), coords);
        continue;
      }
    }
    MeshFace loop1, loop2;
    // Corner e repeats the vertex of d, and corner i + n that of a, so both ends are left out and
    // each loop holds its meeting vertex once.
    for (int64_t k = d; k < e; ++k)
      loop1.appendCornerFrom(face, static_cast<uint32_t>(((k % n) + n) % n), false);
    for (int64_t k = a; k < i + n; ++k)
      loop2.appendCornerFrom(face, static_cast<uint32_t>(((k % n) + n) % n), false);
    // A loop of one or two corners has no area. It is dropped without going to out, and the other
    // loop carries on as the face.
    if (loop1.getCornerCount() < 3) {
      if (loop2.getCornerCount() >= 3)
        face = std::move(loop2);
      else
        face.clear();
      continue;
    }
    if (loop2.getCornerCount() < 3) {
      face = std::move(loop1);
      continue;
    }
    const bool valid1 = computeFaceNormal(coords, &loop1, loop1.mNormal);
    const bool valid2 = computeFaceNormal(coords, &loop2, loop2.mNormal);
    // Read while face still holds the old corners, which v refers to. Whichever loop has the old
    // first edge is made to start with it.
    const uint32_t v0 = v[0], v1 = v[1];
    uint32_t position = 0;
    if (hasDirectedEdge(loop1.mVertexIndices, v0, v1, position))
      startAt(loop1, position);
    else if (hasDirectedEdge(loop2.mVertexIndices, v0, v1, position))
      startAt(loop2, position);
    // If just one loop has a usable normal, the other is degenerate and is dropped rather than
    // reported as a hole.
    if (valid1 != valid2) {
      face = std::move(valid1 ? loop1 : loop2);
      continue;
    }
    // The loop facing the same way as the old face is kept when the other faces against it. If the
    // directions don't decide, the larger area is kept, and loop1 on a tie.
    const double dot1 = loop1.mNormal.dot(face.mNormal), dot2 = loop2.mNormal.dot(face.mNormal);
    MeshFace* kept = nullptr;
    MeshFace* split = nullptr;
    if (dot2 > 0 && dot1 < 0) {
      kept = &loop2;
      split = &loop1;
    } else if (dot1 > 0 && dot2 < 0) {
      kept = &loop1;
      split = &loop2;
    } else if (computeFaceArea(coords, loop1, loop1.mNormal) >= computeFaceArea(coords, loop2, loop2.mNormal)) {
      kept = &loop1;
      split = &loop2;
    } else {
      kept = &loop2;
      split = &loop1;
    }
    // On failure, face and out may already be partly changed, so the caller has to put back its
    // own copies.
    if (!extractAndRemoveHoles(coords, *split, out, removeNeedleCorners))
      return false;
    out.push_back(std::move(*split));
    face = std::move(*kept);
  }
}

// Works in passes, each with a fresh edge map and hole map. Stage 1 accepts joins that leave a
// simple loop; once such a pass removes nothing, stage 2 also accepts joins that must be split
// into loops. A further pass follows only after one that removed something, so the loop ends. The
// answer is the number of edges removed.
uint64_t Mesh::mergeCoplanarFaces(double angleDegrees, bool checkMaterialsAndUVs, bool keepEmptyFaces,
                                  boost::dynamic_bitset<uint32_t>* selection, bool removeNeedleCorners, bool checkTags,
                                  const std::unordered_set<uint64_t>* edgeKeys) {
  if (mFaces.size() < 2)
    return 0;
  // The listed edges replace the angle as the criterion, and the selection no longer limits the
  // edge map.
  if (edgeKeys)
    angleDegrees = 180;
  const double tolerance = angleDegrees * kDegreesToRadians;
  const bool everyPair = angleDegrees >= 180;
  // A negative angle leaves only joins between holes, and without holes there is nothing to do.
  if (tolerance < 0 && mHoles.empty())
    return 0;

  int stage = 1;
  int64_t total = 0;
  std::vector<size_t> candidates;
  std::vector<MeshFace> extracted;
  MeshFace copy1, copy2;
  for (;;) {
    const FaceHoleMap holes(mHoles);
    const MeshEdgeMap edges(*this, edgeKeys ? nullptr : selection, 1, edgeKeys);
    MergePass pass;
    pass.mHoles = &holes;
    collectMergeCandidates(*this, edges, pass, tolerance, everyPair, checkMaterialsAndUVs, checkTags, candidates);

    const size_t faceCount = mFaces.size();
    int64_t removed = 0;
    auto join = [&](uint32_t f1, uint32_t f2, uint32_t vertex) {
      if (f1 > f2)
        std::swap(f1, f2);
      // When one of the two is a hole it has to come first: the face is joined into the hole,
      // which stays a hole, and the face's area passes to the outer face.
      if (pass.isHole(f2) && !pass.isHole(f1))
        std::swap(f1, f2);
      // The merge works in place, so refusing a join later needs these copies. The first also
      // supplies the old normal.
      copy1 = mFaces[f1];
      copy2 = mFaces[f2];
      const int64_t p = copy1.getCornerCount(), q = copy2.getCornerCount();
      auto restore = [&] {
        mFaces[f1] = copy1;
        mFaces[f2] = copy2;
      };
      mergeFacesWithSharedEdge(mVertexCoords, mFaces[f1], mFaces[f2], vertex, edgeKeys);
      if (!mFaces[f2].mVertexIndices.empty())
        return;
      // A normal turned against the old one means the outline has flipped over, so the join is
      // undone.
      if (!mFaces[f1].mVertexIndices.empty() && mFaces[f1].mNormal.dot(copy1.mNormal) < 0) {
        restore();
        return;
      }
      const bool f1Hole = pass.isHole(f1), f2Hole = pass.isHole(f2);
      // Each removed edge takes one corner from both sides: two quads sharing an edge give (4 + 4
      // - 6) / 2 = 1.
      const int64_t joined = (p + q - int64_t(mFaces[f1].getCornerCount())) / 2;
      if (areIndicesUnique(mFaces[f1].mVertexIndices)) {
        removed += joined;
        pass.touch(f1);
        pass.touch(f2);
        if (f1Hole && !f2Hole)
          pass.mRedirect[f2] = resolvedOuterFace(mFaces, pass, f1);
        else if (!mFaces[f1].mVertexIndices.empty())
          pass.mRedirect[f2] = f1;
        return;
      }
      // A vertex passed twice means a ring has closed or loops touch. That is left to stage 2,
      // when the simple joins are used up.
      if (stage == 1) {
        restore();
        return;
      }
      const uint32_t before = static_cast<uint32_t>(mFaces.size());
      extracted.clear();
      if (!extractAndRemoveHoles(mVertexCoords, mFaces[f1], extracted, removeNeedleCorners)) {
        restore();
        return;
      }
      // The split-off loops keep their edges, so their corners are taken off again. Closing a
      // square ring, 8 corners joined with 4 leave loops of 4 and 4: (8 + 4 - 4) / 2 - 4 / 2 = 2,
      // the two edges across the ring.
      removed += (p + q - int64_t(mFaces[f1].getCornerCount())) / 2;
      for (MeshFace& face : extracted) {
        removed -= int64_t(face.getCornerCount()) / 2;
        mFaces.push_back(std::move(face));
      }
      // Appended faces fall into the last material group. If that differs from the group of f1, a
      // new group starts at the first appended face. The material is copied first because
      // push_back can move the array.
      if (!mMaterials.empty() && !(mMaterials.back().getValues() == findFaceGroup(f1).getValues())) {
        const Material material = findFaceGroup(f1);
        mMaterials.push_back(material);
        mMaterialStarts.push_back(before);
      }
      const uint32_t after = static_cast<uint32_t>(mFaces.size());
      // Joining two holes can close a ring round an island. Other holes of the same outer face
      // that lie in the island are moved to it, judged by their first corner.
      if (f1Hole && f2Hole) {
        const uint32_t outer = resolvedOuterFace(mFaces, pass, f1);
        const IndexList* others = holes.getHoles(outer);
        if (others)
          for (uint32_t h : *others) {
            h = resolveMergedFace(mFaces, pass, h);
            if (h >= mFaces.size() || mFaces[h].mVertexIndices.empty() || h == f1)
              continue;
            for (uint32_t k = before; k < mFaces.size(); ++k)
              if (isPointInFace(mVertexCoords, mFaces[k], mVertexCoords[mFaces[h].mVertexIndices[0]])) {
                // The size before the push_back is the index the moved copy will get.
                pass.mNewHoles[k].push_back(static_cast<uint32_t>(mFaces.size()));
                const MeshFace moved = mFaces[h];
                mFaces.push_back(moved);
                // The old slot stays empty and has no redirect, so rebuilding the hole list drops
                // it from the former outer face.
                mFaces[h].clear();
                break;
              }
          }
        pass.mRedirect[f2] = f1;
      } else if (f1Hole) {
        const uint32_t outer = resolvedOuterFace(mFaces, pass, f1);
        for (uint32_t k = before; k < after; ++k)
          pass.mNewHoles[outer].push_back(k);
        pass.mRedirect[f2] = outer;
      } else {
        for (uint32_t k = before; k < after; ++k)
          pass.mNewHoles[f1].push_back(k);
        pass.mRedirect[f2] = f1;
      }
      // Stage 2 leaves both faces alone for the rest of the pass; the next one sees them through
      // new maps.
      pass.touch(f1);
      pass.touch(f2);
    };

    for (size_t e : candidates) {
      const MeshEdge& edge = edges.mEdges[e];
      uint32_t f1 = 0, f2 = 0;
      if (!findMergeableFacePair(mFaces, pass, edge.mFaceIndices, f1, f2))
        continue;
      // Stage 1 may chain joins within a pass. Touched faces are followed to their survivors, and
      // the angle is measured again because a join gives the survivor a new normal.
      if (stage == 1) {
        if (pass.touched(f1) || pass.touched(f2)) {
          f1 = resolveMergedFace(mFaces, pass, f1);
          f2 = resolveMergedFace(mFaces, pass, f2);
          if (f1 >= mFaces.size() || f2 >= mFaces.size() || mFaces[f1].mVertexIndices.empty() ||
              mFaces[f2].mVertexIndices.empty() || f1 == f2)
            continue;
          double angle = 0;
          if (!everyPair && !isFacePairWithinAngle(mFaces, pass, f1, f2, tolerance, angle))
            continue;
        }
      } else if (pass.touched(f1) || pass.touched(f2)) {
        continue;
      }
      join(f1, f2, edge.mV0);
    }

    if (removed <= 0) {
      if (stage == 1) {
        stage = 2;
        continue;
      }
      break;
    }
    // The hole list after the pass: holes follow their faces through the
    // joins, and loops split off a join become holes of its face.
    std::map<uint32_t, IndexList> rebuilt;
    for (const auto& group : holes.mHolesOf) {
      if (group.first >= faceCount)
        continue;
      const uint32_t outer = resolveMergedFace(mFaces, pass, group.first);
      for (uint32_t h : group.second) {
        h = resolveMergedFace(mFaces, pass, h);
        // Holes that were filled completely are empty by now and leave the list.
        if (h >= mFaces.size() || mFaces[h].mVertexIndices.empty())
          continue;
        IndexList& list = rebuilt[outer];
        // Holes joined together resolve to the same face, which must be listed once.
        if (std::find(list.begin(), list.end(), h) == list.end())
          list.push_back(h);
      }
    }
    if (stage == 2)
      for (const auto& entry : pass.mNewHoles) {
        const uint32_t k = resolveMergedFace(mFaces, pass, entry.first);
        for (uint32_t h : entry.second) {
          // A hole has to face against its outer face. A loop facing the same way can't be one and
          // is emptied.
          if (mFaces[h].mNormal.dot(mFaces[k].mNormal) > 0)
            mFaces[h].clear();
          else
            rebuilt[k].push_back(h);
        }
      }
    // The next pass builds its hole map from this list, so it must be written before the loop
    // repeats.
    FaceHoleMap::writeHoleList(rebuilt, mHoles);
    total += removed;
  }

  invalidateCaches();
  // Empty faces stay in place until here because redirects and hole lists work with face indices.
  if (!keepEmptyFaces) {
    removeEmptyFaces(nullptr);
    removeUnusedVertices(selection);
  }
  if (tolerance >= 0)
    separateTouchingHoles(selection);
  return static_cast<uint64_t>(total);
}

} // namespace util
