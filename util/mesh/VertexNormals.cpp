//===- util/mesh/VertexNormals.cpp - Vertex normals and face orientation --===//
#include "util/FaceHoleMap.h"
#include "util/FaceMeasures.h"
#include "util/Mesh.h"
#include "util/MeshEdges.h"
#include "util/mesh/SharedEdgeSearch.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <deque>

namespace util {

namespace {

// A hole counts as facing the way its outer face does.
Vector3<double> orientedNormal(const MeshFace& face, bool hole) {
  return hole ? -face.mNormal : face.mNormal;
}

// Tracks no upper y, because the reference point needs only the lowest one.
struct Bounds {
  double minX = DBL_MAX, maxX = -DBL_MAX, minY = DBL_MAX, minZ = DBL_MAX, maxZ = -DBL_MAX;

  void add(const Vector3<double>& p) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    minZ = std::min(minZ, p.z);
    maxZ = std::max(maxZ, p.z);
  }
  // Horizontally centred, one unit below the lowest point.
  Vector3<double> referencePoint() const {
    // A box with x from 0 to 4, y from 2 up and z from 0 to 2 gives (2, 1, 1).
    return Vector3<double>(minX + (maxX - minX) * 0.5, minY - 1.0, minZ + (maxZ - minZ) * 0.5);
  }
};

// The faces around each vertex, in face order (a face naming a vertex twice
// is listed twice), as one flat array: the faces of vertex v are
// mFaces[mStarts[v]] to mFaces[mStarts[v + 1] - 1]. Built from the face list
// only, whatever other records the mesh has.
struct FacesOfVertices {
  std::vector<uint32_t> mStarts;
  std::vector<uint32_t> mFaces;

  explicit FacesOfVertices(const Mesh& mesh) : mStarts(mesh.mVertexCoords.size() + 1, 0) {
    const size_t n = mesh.mVertexCoords.size();
    // Each vertex is counted one slot late, so that the running sum turns counts into starts:
    // counts 2, 0, 3 become 0, 2, 2, 5. Indices outside the vertex list are left out here and in
    // the filling loop alike, or the two would disagree.
    for (const MeshFace& face : mesh.mFaces)
      for (uint32_t v : face.mVertexIndices)
        if (v < n)
          ++mStarts[v + 1];
    for (size_t v = 0; v < n; ++v)
      mStarts[v + 1] += mStarts[v];
    mFaces.resize(mStarts[n]);
    // Write positions that advance as the lists fill, while mStarts keeps the beginnings.
    std::vector<uint32_t> next(mStarts.begin(), mStarts.end() - 1);
    for (uint32_t f = 0; f < mesh.mFaces.size(); ++f)
      for (uint32_t v : mesh.mFaces[f].mVertexIndices)
        if (v < n)
          mFaces[next[v]++] = f;
  }
};

// For every face corner, the two faces of the edge from that corner to the
// next when exactly two face sides run along it (a face using the edge twice
// counts twice), in face and corner order; kNoIndex otherwise. The same
// answer as the mesh's edge-use map, from one sort of the edge keys.
struct TwoSidedEdges {
  // Corner k of face f has the flat number mFirstCorner[f] + k, which indexes mFaces.
  std::vector<size_t> mFirstCorner;
  std::vector<std::array<uint32_t, 2>> mFaces;

  explicit TwoSidedEdges(const std::vector<MeshFace>& faces) : mFirstCorner(faces.size() + 1, 0) {
    for (size_t f = 0; f < faces.size(); ++f)
      mFirstCorner[f + 1] = mFirstCorner[f] + faces[f].getCornerCount();
    struct Side {
      uint64_t mKey;
      size_t mCorner;
      uint32_t mFace;
    };
    std::vector<Side> sides;
    sides.reserve(mFirstCorner.back());
    for (uint32_t f = 0; f < faces.size(); ++f) {
      const IndexList& v = faces[f].mVertexIndices;
      for (size_t k = 0; k < v.size(); ++k)
        sides.push_back({edgeKey(v[k], v[(k + 1) % v.size()]), mFirstCorner[f] + k, f});
    }
    // Sorting by key puts all sides of an edge next to each other; the corner number breaks ties,
    // so a pair comes out in face and corner order.
    std::sort(sides.begin(), sides.end(),
              [](const Side& a, const Side& b) { return a.mKey != b.mKey ? a.mKey < b.mKey : a.mCorner < b.mCorner; });
    mFaces.assign(sides.size(), {kNoIndex, kNoIndex});
    for (size_t i = 0; i < sides.size();) {
      size_t end = i + 1;
      while (end < sides.size() && sides[end].mKey == sides[i].mKey)
        ++end;
      // Borders with one side and edges with three or more keep kNoIndex, so orientation never
      // spreads across them.
      if (end - i == 2)
        mFaces[sides[i].mCorner] = mFaces[sides[i + 1].mCorner] = {sides[i].mFace, sides[i + 1].mFace};
      i = end;
    }
  }

  const std::array<uint32_t, 2>& at(uint32_t face, uint32_t corner) const {
    return mFaces[mFirstCorner[face] + corner];
  }
};

} // namespace

SharedEdgeIndex::SharedEdgeIndex(const MeshFace& face) {
  const uint32_t n = face.getCornerCount();
  mEdges.reserve(n);
  for (uint32_t i = 0; i < n; ++i)
    mEdges.push_back({edgeKey(face.mVertexIndices[i], face.mVertexIndices[(i + 1) % n]), i});
  // Stable, so the lowest corner of a repeated edge comes first.
  std::stable_sort(mEdges.begin(), mEdges.end(), [](const Entry& a, const Entry& b) { return a.mKey < b.mKey; });
}

// Of all edges the two faces share, the one at the lowest corner of face decides: 1 if both run
// along it in the same direction, -1 if in opposite ones, 0 if none is shared. Faces (0, 1, 2) and
// (2, 1, 3) share the edge 1-2, which starts at 1 in one and at 2 in the other, so the answer is
// -1. The face passed in must be the one the index was built from.
int SharedEdgeIndex::findFirstSharedEdge(const MeshFace& face, const MeshFace& other) const {
  const uint32_t n = other.getCornerCount();
  uint32_t bestCorner = kNoIndex, bestOther = kNoIndex;
  for (uint32_t j = 0; j < n; ++j) {
    const uint32_t a = other.mVertexIndices[j], b = other.mVertexIndices[(j + 1) % n];
    const uint64_t key = edgeKey(a, b);
    const auto found =
        std::lower_bound(mEdges.begin(), mEdges.end(), key, [](const Entry& e, uint64_t k) { return e.mKey < k; });
    if (found != mEdges.end() && found->mKey == key && found->mCorner < bestCorner) {
      bestCorner = found->mCorner;
      bestOther = j;
    }
  }
  if (bestCorner == kNoIndex)
    return 0;
  return face.mVertexIndices[bestCorner] == other.mVertexIndices[bestOther] ? 1 : -1;
}

void Mesh::removeNormals() {
  mVertexNormals.clear();
  for (std::vector<MeshFace>* list : {&mFaces, &mLines, &mPoints})
    for (MeshFace& record : *list)
      record.mNormalIndices.clear();
  invalidateCaches();
}

void Mesh::computeSmoothVertexNormals(const FaceHoleMap& holes, const VertexRecordMap& lists,
                                      std::vector<Vector3<double>>& normals) const {
  normals.resize(mVertexCoords.size());
  for (size_t v = 0; v < normals.size(); ++v) {
    // A vertex beyond the lists or without faces gets the up vector, so the result has one normal
    // for every vertex.
    const IndexList* list = v < lists.size() ? &lists[v] : nullptr;
    if (!list || list->empty()) {
      normals[v] = Vector3<double>(0, 1, 0);
      continue;
    }
    Vector3<double> sum = orientedNormal(mFaces[(*list)[0]], holes.isHole((*list)[0]));
    for (size_t k = 1; k < list->size(); ++k)
      sum += orientedNormal(mFaces[(*list)[k]], holes.isHole((*list)[k]));
    // The normal of a single face is passed on as it is; only sums are rescaled. The one-pass form
    // in computeVertexNormals follows the same rule.
    if (list->size() > 1)
      sum.normalize();
    normals[v] = sum;
  }
}

// The angle picks one of three results: 0 or less removes all normals, 180 or more gives one
// smooth normal per vertex, and anything between gives each corner a sum over the faces around its
// vertex that turn away by less than the angle. Face normals must be current, as they are read and
// not recomputed.
void Mesh::computeVertexNormals(double angle) {
  if (mFaces.empty())
    return;
  if (angle <= 0) {
    removeNormals();
    return;
  }
  const FaceHoleMap holes(mHoles);
  if (angle >= 180) {
    // The sums of computeSmoothVertexNormals in one pass over the faces:
    // each vertex starts with its first face's normal and adds the others in
    // face order, so the results are the same bit for bit.
    const size_t vertexCount = mVertexCoords.size();
    mVertexNormals.assign(vertexCount, Vector3<double>(0, 1, 0));
    // Tells a vertex's first face, which replaces the default up vector, from later ones, which
    // add to it.
    std::vector<uint32_t> uses(vertexCount, 0);
    for (uint32_t f = 0; f < mFaces.size(); ++f) {
      MeshFace& face = mFaces[f];
      const Vector3<double> nf = orientedNormal(face, holes.isHole(f));
      for (uint32_t v : face.mVertexIndices)
        if (v < vertexCount) {
          if (uses[v]++ == 0)
            mVertexNormals[v] = nf;
          else
            mVertexNormals[v] += nf;
        }
      // There is one normal per vertex in vertex order, so the vertex indices serve as normal
      // indices.
      face.mNormalIndices = face.mVertexIndices;
    }
    for (size_t v = 0; v < vertexCount; ++v)
      if (uses[v] > 1)
        mVertexNormals[v].normalize();
    invalidateCaches();
    return;
  }
  const FacesOfVertices lists(*this);
  // The small addition keeps faces that meet at exactly the given angle apart: at 90 degrees the
  // threshold is about 1e-6, and the dot product 0 of perpendicular faces stays below it.
  const double threshold = std::cos(angle * kDegreesToRadians) + 1e-6;
  size_t corners = 0;
  for (const MeshFace& face : mFaces)
    corners += face.getCornerCount();
  // One slot per corner to begin with; a cube of six quads fills 24.
  mVertexNormals.resize(corners);
  uint32_t c = 0;
  for (uint32_t f = 0; f < mFaces.size(); ++f) {
    MeshFace& face = mFaces[f];
    const uint32_t n = face.getCornerCount();
    face.mNormalIndices.resize(n);
    const Vector3<double> nf = orientedNormal(face, holes.isHole(f));
    for (uint32_t j = 0; j < n; ++j) {
      face.mNormalIndices[j] = c;
      Vector3<double> sum = nf;
      const uint32_t v = face.mVertexIndices[j];
      if (v < mVertexCoords.size())
        for (uint32_t k = lists.mStarts[v]; k < lists.mStarts[v + 1]; ++k) {
          const uint32_t g = lists.mFaces[k];
          // The face's own normal already starts the sum. The test also stops a face that names
          // the vertex twice from adding itself again.
          if (g == f)
            continue;
          const Vector3<double> ng = orientedNormal(mFaces[g], holes.isHole(g));
          if (ng.dot(nf) > threshold)
            sum += ng;
        }
      sum.normalize();
      mVertexNormals[c++] = sum;
    }
  }
  mergeNormals(1e-8, 0);
  invalidateCaches();
}

void Mesh::fillMissingNormals() {
  const FaceHoleMap holes(mHoles);
  // All corners of a record share the one normal appended here, and records that already have
  // normal indices are left as they are.
  auto fill = [this](MeshFace& record, const Vector3<double>& normal) {
    if (!record.mNormalIndices.empty())
      return;
    const uint32_t index = static_cast<uint32_t>(mVertexNormals.size());
    mVertexNormals.push_back(normal);
    record.mNormalIndices.assign(record.getCornerCount(), index);
  };
  for (uint32_t f = 0; f < mFaces.size(); ++f)
    fill(mFaces[f], orientedNormal(mFaces[f], holes.isHole(f)));
  for (MeshFace& point : mPoints)
    fill(point, point.mNormal);
  for (MeshFace& line : mLines)
    fill(line, line.mNormal);
}

void Mesh::orientFacesOutward(const Matrix<double>& transform) {
  // Reversing faces would leave stored normals pointing the wrong way, so they are dropped first.
  removeNormals();
  const TwoSidedEdges edges(mFaces);
  const FaceHoleMap holes(mHoles);
  std::vector<Vector3<double>> coords(mVertexCoords.size());
  Bounds all;
  for (size_t i = 0; i < coords.size(); ++i) {
    transform.transformPoint(coords[i], mVertexCoords[i]);
    all.add(coords[i]);
  }
  const size_t faceCount = mFaces.size();
  // 0 means not reached yet; 1 and 2 are the two opposite windings within a group, with 1 given to
  // its starting face.
  std::vector<uint8_t> label(faceCount, 0);
  std::deque<uint32_t> queue;
  std::vector<uint32_t> group;
  for (uint32_t s = 0; s < faceCount; ++s) {
    if (label[s] != 0)
      continue;
    label[s] = 1;
    queue.assign(1, s);
    group.assign(1, s);
    auto take = [&](uint32_t face, uint8_t value) {
      label[face] = value;
      queue.push_back(face);
      group.push_back(face);
    };
    while (!queue.empty()) {
      const uint32_t v = queue.front();
      queue.pop_front();
      const uint8_t w = label[v];
      const MeshFace& face = mFaces[v];
      const uint32_t n = face.getCornerCount();
      // Built at most once per face taken from the queue, and only if an unlabelled neighbour
      // needs it.
      std::unique_ptr<SharedEdgeIndex> index;
      for (uint32_t k = 0; k < n; ++k) {
        const std::array<uint32_t, 2>& partners = edges.at(v, k);
        if (partners[0] == kNoIndex)
          continue;
        // The pair includes the current face itself, which is skipped because it already has a
        // label.
        for (uint32_t g : partners) {
          if (label[g] != 0)
            continue;
          if (!index)
            index = std::make_unique<SharedEdgeIndex>(face);
          // Neighbours with matching winding run along their shared edge in opposite directions.
          // The same direction means that one of them is turned over, so the label switches
          // between 1 and 2; otherwise it carries over.
          const int direction = index->findFirstSharedEdge(face, mFaces[g]);
          take(g, direction > 0 ? uint8_t(w == 1 ? 2 : 1) : w);
        }
      }
      // Holes and their outer face need not share an edge, so they are linked here and take the
      // label unchanged.
      const uint32_t outer = holes.getOuterFace(v);
      if (outer != kNoIndex && outer < faceCount && label[outer] == 0)
        take(outer, w);
      if (const IndexList* holeList = holes.getHoles(v))
        for (uint32_t hole : *holeList)
          if (hole < faceCount && label[hole] == 0)
            take(hole, w);
    }
    Bounds bounds;
    // A face on its own is judged against the whole mesh, a larger group against its own extent.
    if (group.size() >= 2) {
      for (uint32_t f : group)
        for (uint32_t vertex : mFaces[f].mVertexIndices)
          bounds.add(coords[vertex]);
    } else {
      bounds = all;
    }
    const Vector3<double> r = bounds.referencePoint();
    double score = 0.0;
    for (uint32_t f : group) {
      const MeshFace& face = mFaces[f];
      if (holes.isHole(f) || face.mVertexIndices.empty())
        continue;
      Vector3<double> normal;
      // Computed from the transformed coordinates, since the stored normal belongs to the
      // untransformed ones.
      computeFaceNormal(coords, &face, normal);
      const double area = computeFaceArea(coords, face, normal);
      // Area times the distance of the face's plane from the reference point, positive when the
      // face looks away from it. An area of 4 at distance 1 adds 4, or takes 4 away if the face is
      // labelled 2.
      const double term = area * normal.dot(coords[face.mVertexIndices[0]] - r);
      score += label[f] == 2 ? -term : term;
    }
    // A positive score means the faces labelled 1 already look outward, so those labelled 2 are
    // turned; otherwise, a score of 0 included, those labelled 1 are. Turning waits until the
    // group is scored, because labels and normals are derived from the winding as it was found.
    const uint8_t reversed = score > 0 ? 2 : 1;
    for (uint32_t f : group)
      if (label[f] == reversed)
        mFaces[f].reverse();
  }
  invalidateCaches();
}

} // namespace util
