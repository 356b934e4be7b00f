//===- util/meshrepair/HoleRepair.cpp - Hole lists that fit their faces ---===//
#include "util/meshrepair/HoleRepair.h"

#include "util/meshrepair/FaceProjection.h"

#include "util/FaceHoleMap.h"
#include "util/FaceMeasures.h"
#include "util/HoleListNormalization.h"
#include "util/Mesh.h"
#include "util/PointClustering.h"
#include "util/mesh/MeshTolerances.h"

#include <algorithm>
#include <cfloat>
#include <unordered_map>

namespace util {

namespace {

thread_local HoleRepairTrace* tTrace = nullptr;

// A mesh with more vertices or hole-list entries than this is large, and
// an outer face with more holes or corners than this takes the octree path.
constexpr size_t kLargeVertexCount = 100;
constexpr size_t kLargeHoleListLength = 20;
constexpr size_t kOctreeHoleCount = 20;
constexpr size_t kOctreeCornerCount = 100;

// The depth of an octree for n items; node counts stay within 32 bits.
constexpr int kMaxBoxOctreeDepth = 10;

// Boxes of projected faces are padded by the coincidence distance.
constexpr double kBoxPadding = 8e-4;

const BoundingBox kEmptyBox{DBL_MAX, DBL_MAX, DBL_MAX, -DBL_MAX, -DBL_MAX, -DBL_MAX};

void emptyFace(MeshFace& face) {
  face.mVertexIndices.clear();
  face.mNormalIndices.clear();
  face.mIndexLayers = FaceIndexLayers();
  face.mTagSet = kNoIndex;
}

uint32_t boxOctreeDepth(uint64_t items) {
  return static_cast<uint32_t>(std::min(kMaxBoxOctreeDepth, octreeDepthForPointCount(items)));
}

// The caller's inclusive filter of the octree queries.
bool entryOverlaps(const BoundingBox& q, const BoundingBox& e) {
  for (int a = 0; a < 3; ++a)
    if (q[a] > e[a + 3] || e[a] > q[a + 3])
      return false;
  return true;
}

Vector3<double> flatten(Vector3<double> p, int axis) {
  p[size_t(axis)] = 0.0;
  return p;
}

// Whether the outer edge p-q touches hole h: an end within the coincidence
// distance of a hole vertex, an end inside the hole, or a crossing.
bool edgeHitsHole(const std::vector<Vector3<double>>& coords, const MeshFace& hole, uint32_t p, uint32_t q, int axis) {
  for (uint32_t end : {p, q})
    for (uint32_t v : hole.mVertexIndices)
      if ((coords[end] - coords[v]).lengthSquared() < kCoincidentSquared)
        return true;
  if (isPointInFace(coords, hole, coords[p]) || isPointInFace(coords, hole, coords[q]))
    return true;
  const Vector3<double> a = flatten(coords[p], axis), b = flatten(coords[q], axis);
  const size_t n = hole.mVertexIndices.size();
  for (size_t i = 0; i < n; ++i) {
    const Vector3<double> b0 = flatten(coords[hole.mVertexIndices[i]], axis);
    const Vector3<double> b1 = flatten(coords[hole.mVertexIndices[(i + 1) % n]], axis);
    if (segmentCrossesEdge(a, b, b0, b1) || segmentCrossesEdge(b, a, b0, b1))
      return true;
  }
  return false;
}

// Whether \p point lies inside the outline of the face whose edges \p edges
// holds (projected along w): the crossing parity of pointInPolygon2d, edge
// from corner i - 1 to corner i taken the same way, summed only over the
// edges whose padded boxes meet the ray to the left of the point. Every
// edge that crosses the ray is among them, so the parity is the same.
bool insideOutline(const EdgeOctree& edges, const std::vector<Vector3<double>>& coords, const Vector3<double>& point,
                   int w, std::vector<uint64_t>& nodes) {
  const Vector2<double> p = projectAlongAxis(point, w);
  const int uAxis = w == 0 ? 2 : 0; // the 3D axis of the projection's first coordinate
  const Vector3<double> f = flatten(point, w);
  BoundingBox ray{f.x, f.y, f.z, f.x, f.y, f.z};
  ray[uAxis] = -DBL_MAX;
  nodes.clear();
  edges.collectOverlappingNodes(ray, nodes);
  bool inside = false;
  for (uint64_t index : nodes)
    for (const auto& entry : edges.findNode(index)->mEntries) {
      if (!entryOverlaps(ray, entry.mBox))
        continue;
      const Vector2<double> a = projectAlongAxis(coords[entry.mValue.second], w);
      const Vector2<double> b = projectAlongAxis(coords[entry.mValue.first], w);
      const bool straddles = (a.y < p.y && p.y <= b.y) || (b.y < p.y && p.y <= a.y);
      if (straddles && p.x > a.x + (p.y - a.y) / (b.y - a.y) * (b.x - a.x))
        inside = !inside;
    }
  return inside;
}

} // namespace

void setHoleRepairTrace(HoleRepairTrace* trace) {
  tTrace = trace;
}

BoundingBox& BBox::addPointsProjected(BoundingBox& box, const std::vector<Vector3<double>>& coords,
                                      const MeshFace& face, int axis) {
  for (uint32_t v : face.mVertexIndices) {
    const Vector3<double> p = flatten(coords[v], axis);
    for (int a = 0; a < 3; ++a) {
      box[a] = std::min(box[a], p[a]);
      box[a + 3] = std::max(box[a + 3], p[a]);
    }
  }
  for (int a = 0; a < 3; ++a) {
    box[a] -= kBoxPadding;
    box[a + 3] += kBoxPadding;
  }
  return box;
}

void addFaceEdgesToOctree(EdgeOctree& tree, const std::vector<Vector3<double>>& coords, const MeshFace& face,
                          int axis) {
  const size_t n = face.mVertexIndices.size();
  for (size_t i = 0; i < n; ++i) {
    const uint32_t p = face.mVertexIndices[i], q = face.mVertexIndices[(i + 1) % n];
    BoundingBox box = kEmptyBox;
    BBox::addPointsProjected(box, coords, MeshFace(IndexList{p, q}), axis);
    tree.ensureContains(box);
    tree.add(box, std::make_pair(p, q));
  }
}

void removeHolesOutsideBoundary(std::vector<MeshFace>& faces, const std::vector<Vector3<double>>& coords,
                                const IndexList& holes) {
  if (holes.empty())
    return;
  const FaceHoleMap map(holes);
  for (const auto& entry : map.mHolesOf) {
    const uint32_t o = entry.first;
    for (uint32_t h : entry.second) {
      if (faces[o].mVertexIndices.empty())
        emptyFace(faces[h]);
      else if (!faces[h].mVertexIndices.empty() &&
               (Mesh::isFaceInside(coords, faces, o, h) || Mesh::isFaceOutside(coords, faces, h, o) ||
                Mesh::faceEdgesIntersect(coords, faces[o], faces[h])))
        emptyFace(faces[h]);
    }
  }
}

void Mesh::fixHolesWithOctree(uint64_t& removed, uint64_t& inverted, uint32_t outer, const uint32_t* holes,
                              uint32_t holeCount) {
  const MeshFace& o = mFaces[outer];
  const int w = dominantAxis(o.mNormal);
  BoundingBox box = kEmptyBox;
  BBox::addPointsProjected(box, mVertexCoords, o, w);
  Vector3<double> centre;
  double half = 0.0;
  for (int a = 0; a < 3; ++a) {
    centre[size_t(a)] = (box[a] + box[a + 3]) * 0.5;
    half = std::max(half, (box[a + 3] - box[a]) * 0.5);
  }
  // Every box is flat at 0 on the dropped axis: centred there, each would
  // straddle the root's plane and the trees would be flat lists. Off
  // centre by a third of the half size no cell plane of a useful depth
  // passes 0, so boxes sink to their cells; the searches answer the same
  // entries either way, only faster.
  centre[size_t(w)] = half / 3.0;
  HoleOctree kept(boxOctreeDepth(holeCount), centre, half);
  EdgeOctree edges(boxOctreeDepth(o.mVertexIndices.size()), centre, half);
  addFaceEdgesToOctree(edges, mVertexCoords, o, w);

  std::vector<uint64_t> nodes, rayNodes;
  for (uint32_t k = 0; k < holeCount; ++k) {
    const uint32_t h = holes[k];
    MeshFace& hole = mFaces[h];
    BoundingBox hb = kEmptyBox;
    BBox::addPointsProjected(hb, mVertexCoords, hole, w);

    bool remove = false;
    nodes.clear();
    edges.collectOverlappingNodes(hb, nodes);
    for (size_t i = 0; i < nodes.size() && !remove; ++i)
      for (const auto& entry : edges.findNode(nodes[i])->mEntries)
        if (entryOverlaps(hb, entry.mBox) &&
            edgeHitsHole(mVertexCoords, hole, entry.mValue.first, entry.mValue.second, w)) {
          remove = true;
          break;
        }
    // isFaceOutside(h, outer), its crossings summed over the outer edges
    // near each corner's ray.
    for (size_t i = 0; i < hole.mVertexIndices.size() && !remove; ++i)
      remove = !insideOutline(edges, mVertexCoords, mVertexCoords[hole.mVertexIndices[i]], w, rayNodes);
    if (!remove) {
      nodes.clear();
      kept.collectOverlappingNodes(hb, nodes);
      for (size_t i = 0; i < nodes.size() && !remove; ++i)
        for (const auto& entry : kept.findNode(nodes[i])->mEntries) {
          const uint32_t g = entry.mValue;
          if (entryOverlaps(hb, entry.mBox) &&
              (isFaceInside(mVertexCoords, mFaces, h, g) || isFaceInside(mVertexCoords, mFaces, g, h) ||
               faceEdgesIntersect(mVertexCoords, mFaces[g], hole))) {
            remove = true;
            break;
          }
        }
    }
    if (remove) {
      emptyFace(hole);
      ++removed;
      continue;
    }
    kept.ensureContains(hb);
    kept.add(hb, h);
    if (o.mNormal.dot(hole.mNormal) > 0.0) {
      hole.reverse();
      ++inverted;
    }
  }
}

void Mesh::fixHoles(uint64_t& illegal, uint64_t& removed, uint64_t& inverted, bool /*unused*/, bool normalise) {
  illegal = removed = inverted = 0;
  if (mHoles.empty())
    return;
  if (normalise) {
    IndexList cleaned;
    normalizeHolesArray(mHoles.data(), mHoles.size(), mFaces.size(), cleaned);
    illegal = mHoles.size() - cleaned.size();
    mHoles.swap(cleaned);
  }
  const size_t faceCount = mFaces.size();
  const bool large = mVertexCoords.size() > kLargeVertexCount || mHoles.size() > kLargeHoleListLength;

  // The first group of each outer face: where its holes start, how many.
  std::unordered_map<uint32_t, std::pair<size_t, size_t>> firstGroup;
  if (large)
    for (size_t k = 0; k < mHoles.size();) {
      size_t end = k;
      while (end < mHoles.size() && mHoles[end] != kNoIndex)
        ++end;
      if (end > k)
        firstGroup.emplace(mHoles[k], std::make_pair(k + 1, end - k - 1));
      k = end + 1;
    }

  const int force = tTrace != nullptr ? tTrace->mForce : 0;
  for (size_t k = 0; k < mHoles.size();) {
    size_t end = k;
    while (end < mHoles.size() && mHoles[end] != kNoIndex)
      ++end;
    const size_t first = k + 1;
    const uint32_t o = end > k ? mHoles[k] : kNoIndex;
    k = end + 1;
    if (o == kNoIndex || o >= faceCount)
      continue; // only an unnormalised list gets here
    const MeshFace& outer = mFaces[o];

    if ((large || force == 2) && force != 1 && !outer.mVertexIndices.empty()) {
      const auto& group = firstGroup.count(o) ? firstGroup[o] : std::make_pair(first, end - first);
      const size_t n = group.second;
      bool sameAxis = true;
      const int axis = dominantAxis(outer.mNormal);
      for (size_t j = group.first; j < group.first + n && sameAxis; ++j)
        sameAxis = mHoles[j] < faceCount && dominantAxis(mFaces[mHoles[j]].mNormal) == axis;
      const bool many = n > kOctreeHoleCount || (n > 0 && outer.mVertexIndices.size() > kOctreeCornerCount);
      if (sameAxis && (many || force == 2)) {
        if (tTrace != nullptr)
          ++tTrace->mOctreeGroups;
        // This group's own holes: after normalising it is the first one.
        std::vector<uint32_t> holes;
        for (size_t j = first; j < end; ++j)
          if (mHoles[j] < faceCount)
            holes.push_back(mHoles[j]);
        fixHolesWithOctree(removed, inverted, o, holes.data(), static_cast<uint32_t>(holes.size()));
        continue;
      }
    }

    if (tTrace != nullptr)
      ++tTrace->mSimpleGroups;
    for (size_t j = first; j < end; ++j) {
      const uint32_t h = mHoles[j];
      if (h >= faceCount)
        continue;
      bool remove = facesShareVertexPosition(mVertexCoords, outer, mFaces[h]) ||
                    isFaceInside(mVertexCoords, mFaces, o, h) || faceEdgesIntersect(mVertexCoords, outer, mFaces[h]) ||
                    isFaceOutside(mVertexCoords, mFaces, h, o);
      for (size_t i = first; i < j && !remove; ++i) {
        const uint32_t e = mHoles[i];
        if (e >= faceCount || mFaces[e].mVertexIndices.empty())
          continue;
        remove = isFaceInside(mVertexCoords, mFaces, h, e) || isFaceInside(mVertexCoords, mFaces, e, h) ||
                 faceEdgesIntersect(mVertexCoords, mFaces[e], mFaces[h]);
      }
      if (remove) {
        emptyFace(mFaces[h]);
        ++removed;
      } else if (outer.mNormal.dot(mFaces[h].mNormal) > 0.0) {
        mFaces[h].reverse();
        ++inverted;
      }
    }
  }

  if (removed != 0) {
    removeEmptyFaces();
    removeUnusedVertices();
  }
  if (illegal != 0 || removed != 0 || inverted != 0)
    invalidateCaches();
}

} // namespace util
