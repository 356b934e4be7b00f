//===- util/mesh/VertexCollapseReducer.cpp - Reduction by vertex collapse -===//
#include "util/mesh/VertexCollapseReducer.h"

#include "util/FaceMeasures.h"
#include "util/GeometryUtils.h"
#include "util/Mesh.h"
#include "util/MeshEdges.h"
#include "util/ToIntChecked.h"
#include "util/mesh/GeometryAssetProxy.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace util {

namespace {

// The largest float: the cost and angle searches start there.
constexpr double kUnreached = 3.4028234663852886e38;
// Corners sharper than this or flatter than kFlatCorner make a collapse dearer.
constexpr double kSharpCorner = 20.0;
constexpr double kFlatCorner = 160.0;
// A triangle turned further than this from its face counts as flipped.
constexpr double kFlipDot = 0.1;

// 1 - cos(1 degree) is about 1.523e-4, so the first step down from a cosine of 1 spans one degree.
// The table builder and the lookup must share this value, or indices would read wrong angles.
double tableStep() {
  static const double step = 1.0 - std::cos(kDegreesToRadians);
  return step;
}

// The table, its step and its last entry's index, fetched once per face
// rather than once per corner.
struct AngleTable {
  // Borrowed from the static table, which is never resized after it is built, so the pointer stays
  // valid.
  const double* mValues;
  size_t mLast;
  double mStep;
};

AngleTable angleTable() {
  const std::vector<double>& table = getCornerAngleTable();
  return {table.data(), table.size() - 1, tableStep()};
}

// Entry floor(a / s) of the table for a in [0, 1] (radians); the cast
// truncates, which is floor for a quotient that is not negative.
double tableRadians(const AngleTable& table, double a) {
  const size_t i = static_cast<size_t>(a / table.mStep);
  // At a = 1 the quotient is about 6565.8, which picks entry 6565, the last one; the min keeps the
  // read inside the table whatever the rounding.
  return table.mValues[std::min(i, table.mLast)];
}

double tabledAcosDegrees(const AngleTable& table, double u) {
  // NaN has to leave before the lookup, because casting it to an index is undefined.
  if (std::isnan(u))
    return u;
  u = std::clamp(u, -1.0, 1.0);
  // The table covers cosines from 0 to 1 only; a negative one uses acos(-x) = 180 - acos(x). For u
  // = -0.5 the table gives about 60, so the result is about 120.
  return u >= 0.0 ? tableRadians(table, u) * kRadiansToDegrees : 180.0 - tableRadians(table, -u) * kRadiansToDegrees;
}

// The heap's order: the entry that must come out first is the greatest.
bool comesLater(const VertexCollapseReducer::QueueEntry& a, const VertexCollapseReducer::QueueEntry& b) {
  return a.mCost > b.mCost || (a.mCost == b.mCost && a.mOrder > b.mOrder);
}

bool contains(const IndexList& list, uint32_t x) {
  return std::find(list.begin(), list.end(), x) != list.end();
}

// Answers the corner count when v is not in the face, so callers that cannot rule this out compare
// the result with getCornerCount() before using it.
uint32_t firstPosition(const MeshFace& face, uint32_t v) {
  const auto& c = face.mVertexIndices;
  return static_cast<uint32_t>(std::find(c.begin(), c.end(), v) - c.begin());
}

Vector3<double> unitOrUp(const Vector3<double>& from, const Vector3<double>& to) {
  Vector3<double> d = to - from;
  d.normalize();
  return d;
}

} // namespace

const std::vector<double>& getCornerAngleTable() {
  static const std::vector<double> table = [] {
    const double s = tableStep();
    // 1 / s is about 6565.8, so n is 6566 and the valid indices run from 0 to 6565.
    const size_t n = static_cast<size_t>(1.0 / s + 1.0);
    std::vector<double> t(n, 0.0);
    // The last entry is left at 0, so a cosine of exactly 1 reads as 0 degrees.
    for (size_t i = 0; i + 1 < n; ++i)
      t[i] = std::acos(static_cast<double>(i) * s);
    return t;
  }();
  return table;
}

double tabledAcosDegrees(double u) {
  return tabledAcosDegrees(angleTable(), u);
}

void VertexCollapseReducer::computeCornerAngles(const MeshFace& face, const std::vector<Vector3<double>>& coords,
                                                const Vector3<double>& normal, std::vector<double>& out) {
  out.clear();
  const size_t n = face.mVertexIndices.size();
  if (n == 0)
    return;
  const AngleTable table = angleTable();
  const auto at = [&](size_t i) -> const Vector3<double>& { return coords[face.mVertexIndices[i]]; };
  // b points from the current corner back to the previous one and o on to the next, so their dot
  // product is the cosine of the corner's angle.
  Vector3<double> b = unitOrUp(at(0), at(n - 1));
  for (size_t i = 0; i < n; ++i) {
    const Vector3<double> o = unitOrUp(at(i), at(i + 1 == n ? 0 : i + 1));
    const double u = b.dot(o);
    bool reflex = false;
    // A triangle has no reflex corner, so the turn is tested from four corners up.
    if (n >= 4) {
      // Incoming edge cross outgoing edge gives the direction of the turn. Its sign is compared
      // with the normal on the largest component only, where rounding is least likely to change
      // it; ties fall to z.
      const Vector3<double> t = (-b).cross(o);
      const double ax = std::fabs(t.x), ay = std::fabs(t.y), az = std::fabs(t.z);
      const size_t axis = (ax > ay && ax > az) ? 0 : ((ay > ax && ay > az) ? 1 : 2);
      reflex = t[axis] * normal[axis] < 0.0;
    }
    // A reflex corner measures 360 - acos(u). With u = -0.5 that is 180 + 60 = 240, with u = 0.5
    // it is 360 - 60 = 300. These branches bypass the clamp in tabledAcosDegrees, hence their own
    // min against 1.
    double angle;
    if (!reflex || std::isnan(u))
      angle = tabledAcosDegrees(table, u);
    else if (u < 0.0)
      angle = 180.0 + tableRadians(table, std::min(-u, 1.0)) * kRadiansToDegrees;
    else
      angle = 360.0 - tableRadians(table, std::min(u, 1.0)) * kRadiansToDegrees;
    out.push_back(angle);
    // Seen from the next corner, the edge just used points backwards, so each edge is normalised
    // once in the loop.
    b = -o;
  }
}

// Coordinates and faces are held by reference and must outlive the reducer, and each vertex index
// in a face must be below coords.size(), as the per-vertex arrays are indexed unchecked.
VertexCollapseReducer::VertexCollapseReducer(const std::vector<Vector3<double>>& coords, std::vector<MeshFace>& faces,
                                             const FaceHoleMap& holes)
    : mCoordsRef(coords), mFaceList(faces), mLocked(coords.size()), mIncidentFaces(coords.size()),
      mVertexStates(coords.size()), mIsDirty(coords.size(), 0) {
  for (uint32_t f = 0; f < faces.size(); ++f)
    for (uint32_t v : faces[f].mVertexIndices)
      mIncidentFaces[v].push_back(f);

  for (const auto& [key, uses] : buildEdgeMap(faces))
    if (uses == 1) {
      // The edge key packs one vertex index into the high 32 bits and the other into the low 32.
      mLocked.set(static_cast<uint32_t>(key >> 32));
      mLocked.set(static_cast<uint32_t>(key & 0xFFFFFFFFu));
    }
  for (const auto& [outer, holeFaces] : holes.mHolesOf) {
    if (outer >= faces.size())
      continue;
    for (uint32_t v : faces[outer].mVertexIndices)
      mLocked.set(v);
    for (uint32_t h : holeFaces)
      if (h < faces.size())
        for (uint32_t v : faces[h].mVertexIndices)
          mLocked.set(v);
  }

  // Evaluation reads the locks and the incident faces of a vertex and its surroundings, so both
  // must be complete before the first call.
  for (uint32_t v = 0; v < coords.size(); ++v) {
    evaluateVertex(v);
    enqueue(v);
  }
}

void VertexCollapseReducer::enqueue(uint32_t v) {
  const VertexState& state = mVertexStates[v];
  // A NaN cost would break the queue's order: it is never queued.
  if (state.mInvalid == 0 && !std::isnan(state.mCost)) {
    mQueue.push_back({state.mCost, mQueued++, v});
    std::push_heap(mQueue.begin(), mQueue.end(), comesLater);
  }
}

void VertexCollapseReducer::popFront() {
  std::pop_heap(mQueue.begin(), mQueue.end(), comesLater);
  mQueue.pop_back();
}

void VertexCollapseReducer::collectNeighbours(uint32_t v, IndexList& out) const {
  out.clear();
  for (uint32_t f : mIncidentFaces[v]) {
    const MeshFace& face = mFaceList[f];
    const uint32_t n = face.getCornerCount();
    const uint32_t k = firstPosition(face, v);
    if (k >= n)
      continue;
    // Only the corners before and after v count, so a polygon's diagonal is never a candidate
    // edge. With n = 4 and k = 0 these are corners 3 and 1.
    for (uint32_t c : {(k + n - 1) % n, (k + 1) % n}) {
      const uint32_t w = face.mVertexIndices[c];
      if (!contains(out, w))
        out.push_back(w);
    }
  }
}

// Covers all corners of the faces around v, not just those at v, and measures them against the
// stored normals, which collapseVertex therefore keeps current. Without faces the range stays at
// kUnreached and 0.
void VertexCollapseReducer::cornerAngleRange(uint32_t v, double& minAngle, double& maxAngle) {
  minAngle = kUnreached;
  maxAngle = 0.0;
  for (uint32_t f : mIncidentFaces[v]) {
    computeCornerAngles(mFaceList[f], mCoordsRef, mFaceList[f].mNormal, mAngles);
    for (double a : mAngles) {
      minAngle = std::min(minAngle, a);
      maxAngle = std::max(maxAngle, a);
    }
  }
}

void VertexCollapseReducer::evaluateVertex(uint32_t v) {
  VertexState& state = mVertexStates[v];
  // A locked vertex never moves, and mInvalid keeps it out of the queue and the dirty list; others
  // may still collapse onto it.
  if (mLocked[v]) {
    state.mInvalid = 1;
    return;
  }
  // The loop below walks this shared list while collapseCost runs, so nothing called from there
  // may refill mNeighbours.
  IndexList& neighbours = mNeighbours;
  collectNeighbours(v, neighbours);
  double minAngle, maxAngle;
  cornerAngleRange(v, minAngle, maxAngle);
  uint32_t best = 0;
  double bestCost = kUnreached;
  for (uint32_t u : neighbours) {
    const double c = collapseCost(v, u, minAngle, maxAngle);
    // The strict comparison passes over NaN costs and lets the first neighbour found win a tie. A
    // vertex without neighbours keeps kUnreached, far above kProhibitiveCost, so reduce leaves it
    // alone.
    if (c < bestCost) {
      best = u;
      bestCost = c;
    }
  }
  state.mTarget = best;
  state.mCost = bestCost;
  state.mInvalid = 0;
}

void VertexCollapseReducer::sharedFaces(uint32_t v, uint32_t u, IndexList& out) const {
  out.clear();
  for (uint32_t f : mIncidentFaces[v])
    if (contains(mFaceList[f].mVertexIndices, u))
      out.push_back(f);
}

// Curvature is the worst case over v's faces of the distance to the best matching face on the edge
// v-u: 0 for parallel normals, 0.5 at a right angle, 1 for opposite ones. An edge of length 2 with
// curvature 0.5 costs 1 before penalties.
double VertexCollapseReducer::collapseCost(uint32_t v, uint32_t u, double minAngle, double maxAngle) {
  IndexList shared;
  sharedFaces(v, u, shared);
  double curvature = 0.0;
  for (uint32_t f : mIncidentFaces[v]) {
    double m = kUnreached;
    for (uint32_t s : shared)
      m = std::min(m, (1.0 - mFaceList[f].mNormal.dot(mFaceList[s].mNormal)) * 0.5);
    // Rounding can lift the dot product of two equal normals just above 1, which would make the
    // cost negative.
    if (m < 0.0)
      m = 0.0;
    curvature = std::max(curvature, m);
  }
  double newMin, newMax;
  bool flip;
  simulateCollapse(v, u, shared, newMin, newMax, flip);
  double penalty = 0.0;
  // Sharp or flat corners are charged only when the collapse makes them worse than what v's faces
  // already have.
  if (newMin < kSharpCorner && minAngle > newMin)
    penalty = 1.0;
  if (newMax > kFlatCorner && newMax > maxAngle)
    penalty += 1.0;
  if (flip)
    penalty += kProhibitiveCost;
  // Penalties do not scale with the edge length. A flip alone reaches kProhibitiveCost, and so
  // does an edge of length 2000 at curvature 0.5.
  return (mCoordsRef[v] - mCoordsRef[u]).length() * curvature + penalty;
}

// Plays the collapse through on mScratch, one face at a time, and leaves the real faces untouched.
// It applies the same cases as collapseVertex, so a change to one needs the other.
void VertexCollapseReducer::simulateCollapse(uint32_t v, uint32_t u, const IndexList& shared, double& newMin,
                                             double& newMax, bool& flip) {
  newMin = kUnreached;
  newMax = 0.0;
  flip = false;
  for (uint32_t f : mIncidentFaces[v]) {
    const MeshFace& face = mFaceList[f];
    const uint32_t k = firstPosition(face, v);
    mScratch.mVertexIndices = face.mVertexIndices;
    if (contains(shared, f)) {
      // A triangle holding both v and u disappears with the collapse and has no say in the result.
      if (face.getCornerCount() == 3)
        continue;
      mScratch.mVertexIndices.erase(mScratch.mVertexIndices.begin() + k);
    } else {
      mScratch.mVertexIndices[k] = u;
    }
    Vector3<double> normal;
    computeFaceNormal(mCoordsRef, &mScratch, normal);
    computeCornerAngles(mScratch, mCoordsRef, normal, mAngles);
    for (double a : mAngles) {
      newMin = std::min(newMin, a);
      newMax = std::max(newMax, a);
    }
    if (mScratch.getCornerCount() == 3) {
      // The limit of 0.1 allows a turn of about 84 degrees. Larger polygons are tested for
      // crossing themselves instead.
      if (normal.dot(face.mNormal) < kFlipDot)
        flip = true;
    } else if (mScratch.isSelfIntersecting(normal, mCoordsRef)) {
      flip = true;
    }
  }
}

void VertexCollapseReducer::collapseVertex(uint32_t v) {
  const uint32_t u = mVertexStates[v].mTarget;
  IndexList shared;
  sharedFaces(v, u, shared);
  if (shared.empty())
    return;
  // Faces that do not hold u take their new corner from u's corner in this first shared face.
  const uint32_t s0 = shared[0];
  const uint32_t p0 = firstPosition(mFaceList[s0], u);

  std::vector<uint32_t>& touched = mTouched;
  // Gathered before any face changes, while the lists still name everyone around v and u. Repeats
  // are harmless, as mIsDirty filters them below.
  touched.clear();
  for (uint32_t w : {v, u})
    for (uint32_t f : mIncidentFaces[w])
      for (uint32_t x : mFaceList[f].mVertexIndices)
        if (x != v)
          touched.push_back(x);

  mIncidentCopy = mIncidentFaces[v];
  for (uint32_t f : mIncidentCopy) {
    // Shared faces wait for the second loop: it empties them or shifts their corners, and corner
    // p0 of s0 must stay in place as the copy source until then.
    if (contains(shared, f))
      continue;
    MeshFace& face = mFaceList[f];
    const uint32_t k = firstPosition(face, v);
    if (k >= face.getCornerCount())
      continue;
    face.copyCornerFrom(mFaceList[s0], p0, k);
    computeFaceNormal(mCoordsRef, &face, face.mNormal);
    mIncidentFaces[u].push_back(f);
  }
  for (uint32_t f : shared) {
    MeshFace& face = mFaceList[f];
    const uint32_t k = firstPosition(face, v);
    if (k >= face.getCornerCount())
      continue;
    if (face.getCornerCount() == 3) {
      for (uint32_t x : face.mVertexIndices) {
        if (x == v)
          continue;
        // The vanishing triangle leaves the lists of its other two corners before it is cleared,
        // since its vertices are needed to find those lists.
        IndexList& list = mIncidentFaces[x];
        const auto it = std::find(list.begin(), list.end(), f);
        if (it != list.end())
          list.erase(it);
      }
      face.clear();
    } else {
      face.removeCorner(k, mCoordsRef);
      computeFaceNormal(mCoordsRef, &face, face.mNormal);
    }
  }
  mIncidentFaces[v].clear();
  for (uint32_t x : touched)
    if (mVertexStates[x].mInvalid == 0 && !mIsDirty[x]) {
      mIsDirty[x] = 1;
      mDirty.push_back(x);
    }
}

void VertexCollapseReducer::reevaluateDirty() {
  // Ascending vertex order fixes the queue numbers, so ties between equal costs do not depend on
  // the order in which vertices were flagged.
  std::sort(mDirty.begin(), mDirty.end());
  for (uint32_t v : mDirty) {
    evaluateVertex(v);
    enqueue(v);
    mIsDirty[v] = 0;
  }
  mDirty.clear();
}

uint64_t VertexCollapseReducer::reduce(uint64_t n) {
  uint64_t removed = 0;
  // Reads the state's cost rather than the queued one; they agree because a state changes only
  // after its entry has been purged.
  const auto firstCost = [&] { return mVertexStates[mQueue.front().mVertex].mCost; };
  for (;;) {
    // Each round takes entries from the front, collapses the clean ones and merely counts the
    // dirty ones, whose costs are out of date. No flag is set when a round starts, so its first
    // entry is always collapsed and the loop makes progress.
    uint64_t skipped = 0;
    for (;;) {
      if (mQueue.empty() || !(firstCost() < kProhibitiveCost)) {
        if (skipped == 0)
          return removed;
        break;
      }
      const uint32_t w = mQueue.front().mVertex;
      if (mIsDirty[w]) {
        ++skipped;
      } else {
        collapseVertex(w);
        // The count is tested after the increment, so n must be at least 1; reduceGeometry calls
        // only with keep below the vertex count.
        if (++removed == n)
          return removed;
      }
      popFront();
      // Skipped entries count towards the limit: with n = 10, six removed and four skipped end the
      // round, and the skipped ones compete again at fresh costs.
      if (!(removed + skipped < n && !mQueue.empty() && firstCost() < kProhibitiveCost))
        break;
    }
    // Old entries go while the flags are still set, leaving one entry per vertex after requeueing.
    // The removal breaks the heap order, which must be restored before enqueue pushes onto it.
    mQueue.erase(std::remove_if(mQueue.begin(), mQueue.end(), [&](const QueueEntry& e) { return mIsDirty[e.mVertex]; }),
                 mQueue.end());
    std::make_heap(mQueue.begin(), mQueue.end(), comesLater);
    reevaluateDirty();
  }
}

} // namespace util

// The fraction is the share of vertices to remove from each mesh: 1000 vertices at 0.25 keep 750
// and ask for 250 collapses. At least three are kept, and locked vertices or prohibitive costs can
// stop a mesh earlier.
uint64_t GeometryAssetProxy::reduceGeometry(double fraction) {
  uint64_t total = 0;
  for (util::Mesh* mesh : mMeshes) {
    if (mesh == nullptr)
      continue;
    mesh->clearTags();
    const uint64_t n = mesh->mVertexCoords.size();
    // A fraction that gives no count keeps every vertex.
    const uint64_t keep =
        std::max<uint64_t>(util::toIntChecked<uint64_t>(static_cast<double>(n) * (1.0 - fraction)).value_or(n), 3);
    if (keep >= n)
      continue;
    const util::FaceHoleMap holes(mesh->mHoles);
    util::VertexCollapseReducer reducer(mesh->mVertexCoords, mesh->mFaces, holes);
    const uint64_t removed = reducer.reduce(n - keep);
    // The reducer leaves emptied faces and abandoned vertices in place, so the mesh is compacted
    // here once its work is over.
    if (removed != 0) {
      mesh->removeEmptyFaces();
      mesh->removeUnusedVertices();
      mesh->invalidateCaches();
    }
    total += removed;
  }
  if (total != 0)
    removeEmptyMeshes();
  return total;
}
