//===- util/mesh/MeshQueries.cpp - Measures, boxes, edges of a mesh -------===//
#include "util/FaceHoleMap.h"
#include "util/FaceMeasures.h"
#include "util/Mesh.h"
#include "util/MeshEdges.h"
#include "util/mesh/MeshTolerances.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

namespace util {

// Measures a mesh and answers questions about its planarity, holes and edges. The box, the edge
// map and the closed-surface flag are computed on first request under one mutex and kept in mLazy,
// which transform and reverseFaces invalidate. For edges, collectEdgeUses sorts the keys of all
// face sides and counts equal ones, and buildEdgeMap turns the counts into a map. The hole list is
// a flat sequence of groups, each an outer face followed by its holes, with kNoIndex between
// groups.
const BoundingBox* Mesh::getBoundingBox() const {
  std::lock_guard<std::mutex> lock(mLazy.mMutex);
  if (!mLazy.mBoundingBox) {
    auto box = std::make_unique<BoundingBox>();
    computeBoundingBox(*box, mVertexCoords);
    mLazy.mBoundingBox = std::move(box);
  }
  return mLazy.mBoundingBox.get();
}

// Transforms each vertex before taking the extremes, since transforming the cached box could give
// a larger one. Without vertices the result stays inverted, DBL_MAX to -DBL_MAX.
BoundingBox Mesh::getBoundingBoxInFrame(const Matrix<double>& transform) const {
  BoundingBox box{DBL_MAX, DBL_MAX, DBL_MAX, -DBL_MAX, -DBL_MAX, -DBL_MAX};
  for (const Vector3<double>& p : mVertexCoords) {
    Vector3<double> q;
    transform.transformPoint(q, p);
    for (size_t a = 0; a < 3; ++a) {
      box[a] = std::min(box[a], q[a]);
      box[a + 3] = std::max(box[a + 3], q[a]);
    }
  }
  return box;
}

namespace {

// Appends the run lengths of the sorted \p sideKeys.
void countRuns(const uint64_t* sideKeys, size_t n, std::vector<uint64_t>& keys, std::vector<uint32_t>& uses) {
  // Keys 5, 5, 9 append 5 and 9 with uses 2 and 1. Nothing is cleared, so collectEdgeUses can call
  // this once per bucket.
  for (size_t i = 0; i < n;) {
    size_t j = i + 1;
    while (j < n && sideKeys[j] == sideKeys[i])
      ++j;
    keys.push_back(sideKeys[i]);
    uses.push_back(static_cast<uint32_t>(j - i));
    i = j;
  }
}

template <typename Visit> void forEachSide(const std::vector<MeshFace>& faces, Visit visit) {
  for (const MeshFace& face : faces) {
    const uint32_t* v = face.mVertexIndices.data();
    const size_t n = face.mVertexIndices.size();
    for (size_t i = 0; i < n; ++i)
      visit(v[i], v[i + 1 == n ? 0 : i + 1]);
  }
}

} // namespace

void collectEdgeUses(const std::vector<MeshFace>& faces, std::vector<uint64_t>& keys, std::vector<uint32_t>& uses) {
  keys.clear();
  uses.clear();
  size_t sides = 0;
  uint32_t top = 0;
  for (const MeshFace& face : faces) {
    sides += face.mVertexIndices.size();
    for (uint32_t v : face.mVertexIndices)
      top = std::max(top, v);
  }
  if (sides == 0)
    return;
  keys.reserve(sides / 2 + 1);
  uses.reserve(sides / 2 + 1);
  // A counter per possible larger end turns the sort into a bucket pass;
  // stray huge indices would make that array huge, so they take the sort.
  if (top > 4 * sides + 1024 || sides > std::numeric_limits<uint32_t>::max()) {
    // With 12 sides the limit is 4 * 12 + 1024 = 1072, so a vertex index of 5000 leads here. Side
    // counts beyond 32 bits do too, because the bucket offsets are 32-bit.
    std::vector<uint64_t> sideKeys;
    sideKeys.reserve(sides);
    forEachSide(faces, [&](uint32_t a, uint32_t b) { sideKeys.push_back(edgeKey(a, b)); });
    std::sort(sideKeys.begin(), sideKeys.end());
    countRuns(sideKeys.data(), sideKeys.size(), keys, uses);
    return;
  }
  // end[h] first counts the sides whose larger end is h - 1, then holds the
  // next free slot of bucket h, and after the fill the end of bucket h.
  std::vector<uint32_t> end(size_t(top) + 2, 0);
  // Triangles (0,1,2) and (0,2,3) have one side with larger end 1, three with 2 and two with 3.
  // The shifted counts are 0,0,1,3,2; summing makes them 0,0,1,4,6, the bucket starts; the fill
  // advances them to 0,1,4,6,6, the bucket ends.
  forEachSide(faces, [&](uint32_t a, uint32_t b) { ++end[size_t(std::max(a, b)) + 1]; });
  for (size_t h = 1; h < end.size(); ++h)
    end[h] += end[h - 1];
  std::vector<uint64_t> sideKeys(sides);
  forEachSide(faces, [&](uint32_t a, uint32_t b) { sideKeys[end[std::max(a, b)]++] = edgeKey(a, b); });
  uint32_t begin = 0;
  // Both directions of a side have the same larger end, so they meet in one bucket and no run is
  // split between two calls of countRuns.
  for (size_t h = 0; h <= top; ++h) {
    uint64_t* bucket = sideKeys.data() + begin;
    const size_t n = end[h] - begin;
    std::sort(bucket, bucket + n);
    countRuns(bucket, n, keys, uses);
    begin = end[h];
  }
}

EdgeUseMap buildEdgeMap(const std::vector<MeshFace>& faces) {
  std::vector<uint64_t> keys;
  std::vector<uint32_t> uses;
  collectEdgeUses(faces, keys, uses);
  EdgeUseMap map;
  for (size_t i = 0; i < keys.size(); ++i)
    map.emplace_hint(map.end(), keys[i], uses[i]);
  return map;
}

const EdgeUseMap* Mesh::getEdgeMap() const {
  std::lock_guard<std::mutex> lock(mLazy.mMutex);
  if (!mLazy.mEdgeMap)
    mLazy.mEdgeMap = std::make_unique<EdgeUseMap>(buildEdgeMap(mFaces));
  return mLazy.mEdgeMap.get();
}

// True when exactly two face sides lie on every edge; a border edge with one side or an edge with
// three makes it false, as does a mesh without edges.
bool Mesh::isClosedSurface() const {
  std::lock_guard<std::mutex> lock(mLazy.mMutex);
  if (!mLazy.mClosedKnown) {
    // Built here and not through getEdgeMap, which would lock the same std::mutex again on this
    // thread and could deadlock.
    if (!mLazy.mEdgeMap)
      mLazy.mEdgeMap = std::make_unique<EdgeUseMap>(buildEdgeMap(mFaces));
    bool closed = !mLazy.mEdgeMap->empty();
    for (const auto& entry : *mLazy.mEdgeMap)
      closed = closed && entry.second == 2;
    mLazy.mClosed = closed ? 1 : 0;
    mLazy.mClosedKnown = 1;
  }
  return mLazy.mClosed != 0;
}

double Mesh::getArea() const {
  double area = 0.0;
  for (const MeshFace& face : mFaces)
    area += computeFaceArea(mVertexCoords, face, face.mNormal);
  // Holes are faces of their own: once to take them out of the sum, once
  // to cut them from their outer face.
  for (size_t k = 0; k < mHoles.size();) {
    // An outer face of area 10 with a hole of area 2 sums to 12, and subtracting 2 * 2 leaves 8.
    // Starting at k + 1 skips the outer face.
    size_t j = k + 1;
    for (; j < mHoles.size() && mHoles[j] != kNoIndex; ++j)
      area -= 2.0 * computeFaceArea(mVertexCoords, mFaces[mHoles[j]], mFaces[mHoles[j]].mNormal);
    k = j + 1;
  }
  return area;
}

namespace {

Vector3<double> unitEdge(const Vector3<double>& from, const Vector3<double>& to) {
  Vector3<double> e = to - from;
  e.normalize();
  return e;
}

} // namespace

// Compares the turning axis at each corner with the stored mNormal, so that normal must be
// current. Triangles pass untested; fewer than three corners fail.
bool Mesh::isFacePlanar(uint32_t f, double toleranceDegrees) const {
  const MeshFace& face = mFaces[f];
  const size_t n = face.mVertexIndices.size();
  if (n < 3)
    return false;
  if (n == 3)
    return true;
  auto at = [&](size_t i) -> const Vector3<double>& { return mVertexCoords[face.mVertexIndices[i % n]]; };
  for (size_t i = 0; i < n; ++i) {
    const Vector3<double> e1 = unitEdge(at(i + n - 1), at(i));
    const Vector3<double> e2 = unitEdge(at(i), at(i + 1));
    if (angleBetweenUnitVectors(e1, e2) * kRadiansToDegrees < kPlanarTestMinTurnDegrees)
      continue;
    Vector3<double> k = e1.cross(e2);
    k.normalize();
    const double g = angleBetweenUnitVectors(k, face.mNormal) * kRadiansToDegrees;
    // A concave corner turns about the opposite axis, so an angle of 179.5 degrees counts as 0.5.
    // A deviation equal to the tolerance still passes.
    if (toleranceDegrees < std::min(g, 180.0 - g))
      return false;
  }
  return true;
}

bool Mesh::isPlanar(double toleranceDegrees) const {
  for (uint32_t f = 0; f < mFaces.size(); ++f)
    if (!isFacePlanar(f, toleranceDegrees))
      return false;
  return true;
}

bool Mesh::isFaceRectangular(uint32_t f, double toleranceDegrees) const {
  const MeshFace& face = mFaces[f];
  if (face.mVertexIndices.size() != 4 || getHoleCount(f) > 0)
    return false;
  const double bound = toleranceDegrees * kDegreesToRadians;
  auto at = [&](size_t i) -> const Vector3<double>& { return mVertexCoords[face.mVertexIndices[i % 4]]; };
  for (size_t c = 0; c < 4; ++c) {
    const Vector3<double> e1 = unitEdge(at(c + 3), at(c));
    const Vector3<double> e2 = unitEdge(at(c), at(c + 1));
    // With a tolerance of 1 degree each corner may turn by 89 to 91 degrees.
    if (std::fabs(angleBetweenUnitVectors(e1, e2) - kHalfPi) > bound + kRightAngleRounding)
      return false;
  }
  return true;
}

// In the list 3, 5, 6, kNoIndex, 8, 9 the group of face 3 has k = 0 and j = 3, hence 3 - 0 - 1 = 2
// holes. The last group needs no closing kNoIndex.
uint32_t Mesh::getHoleCount(uint32_t outer) const {
  for (size_t k = 0; k < mHoles.size();) {
    size_t j = k + 1;
    while (j < mHoles.size() && mHoles[j] != kNoIndex)
      ++j;
    if (mHoles[k] == outer)
      return static_cast<uint32_t>(j - k - 1);
    k = j + 1;
  }
  return 0;
}

bool Mesh::isListedHole(uint32_t face) const {
  for (size_t k = 0; k < mHoles.size();) {
    size_t j = k + 1;
    for (; j < mHoles.size() && mHoles[j] != kNoIndex; ++j)
      if (mHoles[j] == face)
        return true;
    k = j + 1;
  }
  return false;
}

void Mesh::transform(const Matrix<double>& transform) {
  transformInPlace(transform, false);
  invalidateCaches();
}

void Mesh::reverseFaces() {
  for (MeshFace& face : mFaces)
    face.reverse();
  for (Vector3<double>& n : mVertexNormals)
    n = -n;
  invalidateCaches();
}

// An empty uv set leaves min and max untouched. If the set has values but no face carries layer k,
// the range comes back inverted. Set entries that no face refers to do not count.
void Mesh::getUVRange(uint32_t k, int axis, double& min, double& max) const {
  const std::vector<Vector2<double>>& set = mUVSets[k];
  if (set.empty())
    return;
  min = kLargestFloat;
  max = -kLargestFloat;
  for (const MeshFace& face : mFaces) {
    if (!face.mIndexLayers.hasLayer(k))
      continue;
    const uint32_t start = face.mIndexLayers.blockStart(k);
    for (uint32_t i = 0; i < face.mIndexLayers.mCount; ++i) {
      const double value = set[face.mIndexLayers.mValues[start + i]][axis == 0 ? 0 : 1];
      min = std::min(min, value);
      max = std::max(max, value);
    }
  }
}

// An outer face listed without holes gets no entry, so getHoles returns null for it. A hole listed
// in two groups stays in both, but getOuterFace gives the later outer face.
FaceHoleMap::FaceHoleMap(const IndexList& holes) {
  for (size_t k = 0; k < holes.size();) {
    const uint32_t outer = holes[k];
    size_t j = k + 1;
    for (; j < holes.size() && holes[j] != kNoIndex; ++j) {
      mHolesOf[outer].push_back(holes[j]);
      mOuterOf[holes[j]] = outer;
    }
    k = j + 1;
  }
}

const IndexList* FaceHoleMap::getHoles(uint32_t outer) const {
  const auto it = mHolesOf.find(outer);
  return it == mHolesOf.end() ? nullptr : &it->second;
}

uint32_t FaceHoleMap::getOuterFace(uint32_t hole) const {
  const auto it = mOuterOf.find(hole);
  return it == mOuterOf.end() ? kNoIndex : it->second;
}

void FaceHoleMap::writeHoleList(const std::map<uint32_t, IndexList>& holesOf, IndexList& out) {
  out.clear();
  for (const auto& entry : holesOf) {
    out.push_back(entry.first);
    out.insert(out.end(), entry.second.begin(), entry.second.end());
    out.push_back(kNoIndex);
  }
}

std::vector<HoleGroup> buildHoleGroups(const IndexList& holes) {
  std::vector<HoleGroup> groups;
  for (size_t k = 0; k < holes.size();) {
    // Filled in place: moving a small vector trips g++'s overread warning.
    groups.emplace_back();
    HoleGroup& group = groups.back();
    group.mOuter = holes[k];
    size_t j = k + 1;
    for (; j < holes.size() && holes[j] != kNoIndex; ++j)
      group.mHoles.push_back(holes[j]);
    group.mNewOuter = group.mOuter;
    group.mNewHoles = group.mHoles;
    k = j + 1;
  }
  return groups;
}

// A kNoIndex among the new indices marks a face that is gone. Outer 3 with new holes 5 and
// kNoIndex is written as 3, 5, kNoIndex; when no hole is left, the outer face just pushed is
// popped again.
void writeHoleGroups(const std::vector<HoleGroup>& groups, IndexList& holes) {
  holes.clear();
  for (const HoleGroup& group : groups) {
    if (group.mNewOuter == kNoIndex)
      continue;
    holes.push_back(group.mNewOuter);
    bool any = false;
    for (uint32_t hole : group.mNewHoles)
      if (hole != kNoIndex) {
        holes.push_back(hole);
        any = true;
      }
    if (any)
      holes.push_back(kNoIndex);
    else
      holes.pop_back();
  }
}

MeshEdgeMap::MeshEdgeMap(const Mesh& mesh, const VertexSelection* selection, int mode, const EdgeKeyFilter* filter)
    : mFaces(&mesh.mFaces) {
  const size_t vf = mesh.mVertexCoords.size() + mesh.mFaces.size();
  // A closed surface without handles has V + F - 2 edges, so a cube reserves 8 + 6 - 1 = 13 for
  // its 12. The small case keeps vf - 1 from wrapping at 0.
  mEdges.reserve(filter ? filter->size() : (vf <= 2 ? 1 : vf - 1));
  addAllEdges(selection, mode, filter);
}

void MeshEdgeMap::addAllEdges(const VertexSelection* selection, int mode, const EdgeKeyFilter* filter) {
  for (uint32_t i = 0; i < mFaces->size(); ++i)
    for (uint32_t j = 0; j < (*mFaces)[i].getCornerCount(); ++j)
      addEdge(i, j, selection, mode, filter);
}

void MeshEdgeMap::addEdge(uint32_t i, uint32_t j, const VertexSelection* selection, int mode,
                          const EdgeKeyFilter* filter) {
  const MeshFace& face = (*mFaces)[i];
  const uint32_t a = face.mVertexIndices[j];
  const uint32_t b = face.mVertexIndices[(j + 1) % face.mVertexIndices.size()];
  if (selection) {
    const bool sa = a < selection->size() && (*selection)[a];
    const bool sb = b < selection->size() && (*selection)[b];
    // Mode 0 keeps an edge with at least one selected end, mode 1 needs both, and other modes
    // ignore the selection. Vertices past its end count as unselected.
    if (mode == 0 ? !(sa || sb) : (mode == 1 && !(sa && sb)))
      return;
  }
  const uint64_t key = edgeKey(a, b);
  if (filter && filter->count(key) == 0)
    return;
  const auto it = mIndex.find(key);
  if (it != mIndex.end()) {
    mEdges[it->second].mFaceIndices.push_back(i);
    return;
  }
  mIndex[key] = mEdges.size();
  // Filled in place: moving a small vector trips g++'s overread warning.
  mEdges.emplace_back();
  MeshEdge& edge = mEdges.back();
  edge.mV0 = std::min(a, b);
  edge.mV1 = std::max(a, b);
  // The first side found sets the direction: a = 7, b = 2 gives mV0 = 2, mV1 = 7 and mReversed =
  // 1, and later faces leave it alone.
  edge.mReversed = a > b ? 1 : 0;
  edge.mFaceIndices.push_back(i);
}

} // namespace util
