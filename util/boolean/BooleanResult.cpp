//===- util/boolean/BooleanResult.cpp - Labelled operands to one mesh -----===//
#include "util/boolean/MeshBoolean.h"

#include "util/Mesh.h"
#include "util/MeshEdges.h"
#include "util/Shader.h"
#include "util/boolean/BooleanTolerances.h"
#include "util/mesh/MeshRemapper.h"

#include <boost/dynamic_bitset.hpp>

#include <unordered_set>

namespace util {

namespace {

// The working copies mark a missing tag set with -1, while mesh faces and the tag table use
// kNoIndex.
uint32_t tagIndex(int32_t tag) {
  return tag < 0 ? kNoIndex : static_cast<uint32_t>(tag);
}

/// Copies one operand's normals or uv coordinates into the result on their
/// first use.
class AttributeMap {
public:
  // Must run before the first map call of an operand: the same source index means a different
  // value in the other operand, so old entries must be forgotten.
  void reset(size_t count) { mMap.assign(count, kNoIndex); }
  // The slot takes the size of out before the push, which is the index the new value gets. If
  // source value 7 is first used while out holds 3 entries, it becomes 3, and later uses of 7
  // answer 3 without calling make. Values no kept face uses are not copied.
  template <typename T, typename Make> uint32_t map(uint32_t index, std::vector<T>& out, Make&& make) {
    uint32_t& slot = mMap[index];
    if (slot == kNoIndex) {
      slot = static_cast<uint32_t>(out.size());
      out.push_back(make());
    }
    return slot;
  }

private:
  std::vector<uint32_t> mMap;
};

/// The result under construction and what it needs of both operands.
class ResultBuilder {
public:
  // The lowest bit of n picks P, the operand whose vertex and tag-set numbers carry over
  // unchanged: operand 0 for n = 4, operand 1 for n = 5. The builder stores pointers and
  // references to its arguments, so they must outlive it.
  ResultBuilder(const BoolMesh& mesh0, const BoolMesh& mesh1, const MeshBoolean& engine, uint32_t n,
                const std::vector<BooleanIntersectionPoint>& points, const Tag* tag)
      : mMeshes{&mesh0, &mesh1}, mEngine(engine), mN(n), mP(n & 1), mPoints(points), mTag(tag),
        mRemapper(engine.operand(n & 1).mTagSets, engine.operand((n & 1) ^ 1).mTagSets) {}

  std::unique_ptr<Mesh> build();

private:
  std::array<const BoolMesh*, 2> mMeshes;
  const MeshBoolean& mEngine;
  uint32_t mN;
  uint32_t mP;
  const std::vector<BooleanIntersectionPoint>& mPoints;
  const Tag* mTag;
  // Built with P's table first, which is why mapTag passes P's indices through and maps only those
  // of the other operand.
  MeshRemapper mRemapper;

  std::vector<Vector3<double>> mCoords;
  std::vector<Vector3<double>> mNormals;
  std::vector<std::vector<Vector2<double>>> mUVSets = std::vector<std::vector<Vector2<double>>>(Mesh::kUVSetCount);
  std::vector<MeshFace> mFaces;
  std::vector<Material> mMaterials;
  // The first face of each run of consecutive faces with equal material values, parallel to
  // mMaterials. Faces with materials A, A, B, A give three runs starting at 0, 2 and 3.
  IndexList mMaterialStarts;
  // Keys, in result vertex numbers, of the edges over which the clean-up may join coplanar faces.
  std::unordered_set<uint64_t> mMergeEdges;

  AttributeMap mNormalMap;
  std::array<AttributeMap, BoolMesh::kUVSetCount> mUVMaps;
  /// Per uv set the operand's single (0, 0) coordinate, once needed.
  std::array<uint32_t, BoolMesh::kUVSetCount> mZeroUV{};

  /// A tag-set index of operand \p operand in the result's table.
  uint32_t mapTag(uint32_t operand, int32_t tag) {
    const uint32_t index = tagIndex(tag);
    return operand == mP ? index : mRemapper.mapVertex(index);
  }
  uint32_t resultVertex(uint32_t operand, uint32_t v) const;
  /// The vertex on operand \p other of the point on vertex \p v of \p own.
  uint32_t otherVertex(uint32_t own, uint32_t v, uint32_t other) const {
    // The vertex must carry a point, since front() of an empty list is undefined. addFace checks
    // this for single corners and otherwise passes only the ends of edges on an intersection
    // curve.
    return mPoints[mMeshes[own]->mVertices[v].mPoints.front()].mElement[other];
  }
  void addOperand(uint32_t c);
  void addFace(uint32_t c, const BoolMesh::Face& f, bool reverse, bool otherHasNormals);
  void clean(Mesh& mesh);
};

// The result lists all of P's vertices and then all of the other operand's, so a plain vertex of
// the latter is shifted by P's count: with 10 vertices in P, vertex 3 becomes 13. A vertex with an
// intersection point exists in both operands, and both must answer the same number here, or the
// two surfaces would not be joined along the curve.
uint32_t ResultBuilder::resultVertex(uint32_t operand, uint32_t v) const {
  const BoolMesh& own = *mMeshes[operand];
  const uint32_t pCount = static_cast<uint32_t>(mMeshes[mP]->mVertices.size());
  if (own.mVertices[v].mPoints.empty())
    return operand == mP ? v : v + pCount;
  const BooleanIntersectionPoint& point = mPoints[own.mVertices[v].mPoints.front()];
  const uint32_t vP = point.mElement[mP], vQ = point.mElement[mP ^ 1];
  // A curve vertex that only one operand had before keeps that position.
  if (!mMeshes[mP]->mVertices[vP].mSource && mMeshes[mP ^ 1]->mVertices[vQ].mSource)
    return vQ + pCount;
  return vP;
}

// Appends one kept face, translating its vertex, tag, normal and uv indices into the result's
// lists. Corner k of the new face matches corner k of f only until face.reverse(), so everything
// looked up through f.mCorners has to be finished before that call.
void ResultBuilder::addFace(uint32_t c, const BoolMesh::Face& f, bool reverse, bool otherHasNormals) {
  const BoolMesh& own = *mMeshes[c];
  const BoolMesh& other = *mMeshes[c ^ 1];
  const uint32_t o = c ^ 1;
  MeshFace face = toMeshFace(f.mCorners, f.mNormalIndices, f.mNormal, f.mUVIndices);
  const uint32_t n = face.getCornerCount();
  for (uint32_t k = 0; k < n; ++k)
    face.mVertexIndices[k] = resultVertex(c, f.mCorners[k]);

  face.mTagSet = mapTag(c, f.mTagSet);
  if (f.mPartnerTagSet != -1)
    face.mTagSet = mRemapper.mTable.merge(face.mTagSet, mapTag(o, f.mPartnerTagSet));

  FaceIndexLayers& layers = face.mIndexLayers;
  // A tag layer is created only once some corner or side has a value for it. Its other entries
  // start as kNoIndex, and a face without tags gets no layer.
  const auto ensureLayer = [&](uint32_t layer) {
    if (!layers.hasLayer(layer))
      layers.fillLayer(layer, n, kNoIndex);
  };
  for (uint32_t k = 0; k < n; ++k) {
    const BoolMesh::Vertex& vertex = own.mVertices[f.mCorners[k]];
    if (vertex.mTagSet == -1)
      continue;
    ensureLayer(FaceIndexLayers::kVertexTagLayer);
    uint32_t value = mapTag(c, vertex.mTagSet);
    // A curve vertex stands for one vertex in each operand, so the tag sets of both are merged.
    if (!vertex.mPoints.empty()) {
      const int32_t otherTag = other.mVertices[otherVertex(c, f.mCorners[k], o)].mTagSet;
      if (otherTag != -1)
        value = mRemapper.mTable.merge(value, mapTag(o, otherTag));
    }
    layers.at(FaceIndexLayers::kVertexTagLayer, k) = value;
  }
  for (uint32_t k = 0; k < n; ++k) {
    const uint32_t a = f.mCorners[k], b = f.mCorners[(k + 1) % n];
    const int64_t found = own.findEdge(a, b);
    if (found < 0)
      continue;
    const BoolMesh::Edge& e = own.mEdges[static_cast<uint32_t>(found)];
    if (e.mTagSet != -1) {
      ensureLayer(FaceIndexLayers::kEdgeTagLayer);
      layers.at(FaceIndexLayers::kEdgeTagLayer, k) = mapTag(c, e.mTagSet);
    }
    const uint64_t key = edgeKey(face.mVertexIndices[k], face.mVertexIndices[(k + 1) % n]);
    // An edge that is neither on a curve nor a source side was added by a triangulation, so the
    // faces beside it may be joined again.
    if (!e.mOnIntersection) {
      if (!e.mSource)
        mMergeEdges.insert(key);
      continue;
    }
    // The same piece of curve is sought in the other operand through the points at its two ends.
    // It may be missing there, and then otherEdge stays null.
    const int64_t otherFound = other.findEdge(otherVertex(c, a, o), otherVertex(c, b, o));
    const BoolMesh::Edge* otherEdge = otherFound < 0 ? nullptr : &other.mEdges[static_cast<uint32_t>(otherFound)];
    if (otherEdge != nullptr && otherEdge->mTagSet != -1) {
      ensureLayer(FaceIndexLayers::kEdgeTagLayer);
      // This entry is still kNoIndex when the own edge had no tag set.
      uint32_t& value = layers.at(FaceIndexLayers::kEdgeTagLayer, k);
      value = mRemapper.mTable.merge(value, mapTag(o, otherEdge->mTagSet));
    }
    if (mTag != nullptr) {
      ensureLayer(FaceIndexLayers::kEdgeTagLayer);
      uint32_t& value = layers.at(FaceIndexLayers::kEdgeTagLayer, k);
      value = mRemapper.mTable.addTag(value, *mTag);
    }
    // A curve that only separates coplanar pieces of one face: the pieces
    // join again when the other operand's edge there is its own diagonal.
    if (e.mFaces.size() == 2) {
      const int32_t label = own.mFaces[e.mFaces[0]].mLabel;
      if (label == own.mFaces[e.mFaces[1]].mLabel && (label == kLabelCoplanarSame || label == kLabelCoplanarOpposite) &&
          otherEdge != nullptr && !otherEdge->mSource && otherEdge->mFaces.size() == 2)
        mMergeEdges.insert(key);
    }
  }

  if (reverse)
    face.reverse();

  if (own.mNormals.empty()) {
    // When only the other operand has normals, this face gets a single flat one, its own face
    // normal, shared by all n corners. When neither has any, the result stays without.
    if (otherHasNormals) {
      const uint32_t index = static_cast<uint32_t>(mNormals.size());
      mNormals.push_back(face.mNormal);
      face.mNormalIndices.assign(n, index);
    }
  } else {
    for (uint32_t& index : face.mNormalIndices) {
      // The old index is copied first because the entry it came from is overwritten with the
      // mapped one. Negating inside the map is sound because reverse is the same for every face of
      // an operand and the map is reset between operands.
      const uint32_t source = index;
      index = mNormalMap.map(source, mNormals, [&] { return reverse ? -own.mNormals[source] : own.mNormals[source]; });
    }
  }

  for (uint32_t i = 0; i < BoolMesh::kUVSetCount; ++i) {
    const bool ownSet = !own.mUVSets[i].empty();
    if (ownSet && layers.hasLayer(i)) {
      for (uint32_t k = 0; k < n; ++k) {
        uint32_t& value = layers.at(i, k);
        const uint32_t source = value;
        value = mUVMaps[i].map(source, mUVSets[i], [&] { return own.mUVSets[i][source]; });
      }
    } else if (ownSet || !other.mUVSets[i].empty()) {
      // A face without the layer of a set its operand has gets the single
      // (0, 0) coordinate, as faces of an operand without the set do.
      if (mZeroUV[i] == kNoIndex) {
        mZeroUV[i] = static_cast<uint32_t>(mUVSets[i].size());
        mUVSets[i].emplace_back(0.0, 0.0);
      }
      layers.fillLayer(i, n, mZeroUV[i]);
    }
  }

  // Only the last run is compared, so a material that returns after another one opens a new run.
  if (mMaterials.empty() || !(f.mMaterial.getValues() == mMaterials.back().getValues())) {
    mMaterials.push_back(f.mMaterial);
    mMaterialStarts.push_back(static_cast<uint32_t>(mFaces.size()));
  }
  mFaces.push_back(std::move(face));
}

// Every vertex is added, even those no kept face uses, because resultVertex relies on unbroken
// numbering; the clean-up drops the unused ones.
void ResultBuilder::addOperand(uint32_t c) {
  const BoolMesh& own = *mMeshes[c];
  for (const BoolMesh::Vertex& v : own.mVertices)
    mCoords.push_back(v.mPosition * (1.0 / BoolMesh::kScale));
  // Labels are single bits, so one mask can accept several: 6 would keep outside (2) and coplanar
  // with the same orientation (4). An unlabelled face has 0 and matches no mask.
  const uint32_t mask = kBooleanLabelMask[c][mN];
  // In both cases the reversed operand is the one that is not P.
  const bool reverse = (mN == 4 && c == 1) || (mN == 5 && c == 0);
  mNormalMap.reset(own.mNormals.size());
  for (uint32_t i = 0; i < BoolMesh::kUVSetCount; ++i)
    mUVMaps[i].reset(own.mUVSets[i].size());
  mZeroUV.fill(kNoIndex);
  const bool otherHasNormals = !mMeshes[c ^ 1]->mNormals.empty();
  for (uint32_t d : own.mFaceOrder) {
    const BoolMesh::Face& f = own.mFaces[d];
    if ((static_cast<uint32_t>(f.mLabel) & mask) != 0)
      addFace(c, f, reverse, otherHasNormals);
  }
}

// The bitset is indexed by vertex number, so it is handed through the steps that drop vertices and
// still fits when removeCollinearVertices selects by it.
void ResultBuilder::clean(Mesh& mesh) {
  boost::dynamic_bitset<uint32_t> removable(mesh.mVertexCoords.size());
  for (const BooleanIntersectionPoint& point : mPoints)
    if (point.mRemovable && point.mElement[mP] < removable.size())
      removable.set(point.mElement[mP]);
  mesh.updateFaceNormals();
  // With edge keys the merge does not read the selection, but its compaction
  // renumbers it with the vertices.
  mesh.mergeCoplanarFaces(0.0, false, false, &removable, false, false, &mMergeEdges);
  mesh.removeUnusedVertices(&removable);
  mesh.removeCollinearVertices(180.0, true, &removable, false, true);
  mesh.removeZeroLengthEdges(kBooleanShortEdge);
  const double height = kBooleanZeroAngleHeight;
  // Collapsing short edges can create new thin corners and the reverse, so the two passes
  // alternate until one of them changes nothing.
  if (mesh.removeZeroAngles(kBooleanZeroAngleDegrees, &height) > 0)
    while (mesh.removeZeroLengthEdges(kBooleanShortEdge) > 0 &&
           mesh.removeZeroAngles(kBooleanZeroAngleDegrees, &height) > 0) {
    }
}

// Can run only once per builder, since it gives away the collected lists and the tag table. P has
// to be added first, because resultVertex and the removable numbers in clean count from its
// vertices.
std::unique_ptr<Mesh> ResultBuilder::build() {
  const Mesh& p = mEngine.operand(mP);
  size_t vertices = 0, faces = 0, normals = 0;
  for (const BoolMesh* m : mMeshes) {
    vertices += m->mVertices.size();
    faces += m->mFaces.size();
    normals += m->mNormals.size();
  }
  mCoords.reserve(vertices);
  mFaces.reserve(faces);
  mNormals.reserve(normals);
  for (uint32_t i = 0; i < BoolMesh::kUVSetCount; ++i)
    mUVSets[i].reserve(mMeshes[0]->mUVSets[i].size() + mMeshes[1]->mUVSets[i].size());
  mMaterials.reserve(faces);
  addOperand(mP);
  addOperand(mP ^ 1);
  IndexList holes;
  auto mesh = Mesh::createBySwapping(p.mName, mCoords, mNormals, mUVSets, mFaces, p.mMaterial, holes);
  if (mMaterials.size() == 1)
    mesh->setMaterial(mMaterials.front());
  else if (!mMaterials.empty())
    mesh->setMaterials(mMaterials, mMaterialStarts);
  // The table is handed over only after both operands are added, since addFace still merges tag
  // sets into it.
  mesh->mTagSets = std::move(mRemapper.mTable);
  // The removable vertices are numbered as P's working copy, which the
  // result's vertex list starts with.
  clean(*mesh);
  mesh->invalidateCaches();
  return mesh;
}

} // namespace

// Leaves the tag set empty for the caller to fill. Each non-empty uv list must hold one index per
// corner, because n entries are read from it.
MeshFace toMeshFace(const IndexList& corners, const IndexList& normalIndices, const Vector3<double>& normal,
                    const std::array<IndexList, BoolMesh::kUVSetCount>& uvIndices) {
  MeshFace face(corners, normal);
  face.mNormalIndices = normalIndices;
  face.mNormalsPerEdge = 0;
  face.mTagSet = kNoIndex;
  const uint32_t n = face.getCornerCount();
  for (uint32_t i = 0; i < BoolMesh::kUVSetCount; ++i)
    if (!uvIndices[i].empty())
      face.mIndexLayers.setLayer(i, uvIndices[i].data(), n);
  return face;
}

// Both meshes must already be labelled, as faces with label 0 are dropped.
std::unique_ptr<Mesh> buildBooleanResult(const BoolMesh& mesh0, const BoolMesh& mesh1, const MeshBoolean& engine,
                                         uint32_t n, const std::vector<BooleanIntersectionPoint>& points,
                                         const Tag* tag) {
  return ResultBuilder(mesh0, mesh1, engine, n, points, tag).build();
}

// Turns the intersection curves into a mesh of two-corner lines. It works on copies of the points
// and segments, so the engine's records stay as they are. Element numbers are read as vertex
// numbers, so the points must already be inserted into both operands.
std::unique_ptr<Mesh> MeshBoolean::createIntersectionSegments() const {
  std::vector<IntersectionPoint> points = mPoints;
  std::vector<IntersectionSegment> segments = mSegments;
  std::vector<bool> deleted(segments.size(), false);
  const auto farEnd = [&](uint32_t s, uint32_t p) {
    return segments[s].mPointA == p ? segments[s].mPointB : segments[s].mPointA;
  };
  // Dissolves each removable point between exactly two segments. With segments 0 = (0, 1), 1 = (1,
  // 2), 2 = (2, 3) and points 1 and 2 removable, point 1 makes segment 0 into (0, 2) and deletes
  // 1, then point 2 makes it (0, 3) and deletes 2.
  for (uint32_t p = 0; p < points.size(); ++p) {
    IntersectionPoint& point = points[p];
    if (!point.mRemovable || point.mSegments.size() != 2)
      continue;
    const uint32_t kept = point.mSegments[0], gone = point.mSegments[1];
    const uint32_t a = farEnd(kept, p), b = farEnd(gone, p);
    segments[kept].mPointA = a;
    segments[kept].mPointB = b;
    deleted[gone] = true;
    // The far point must now name the kept segment, or dissolving that point later would extend a
    // deleted one.
    for (uint32_t& s : points[b].mSegments)
      if (s == gone)
        s = kept;
    point.mSegments.clear();
  }
  std::vector<Vector3<double>> coords;
  coords.reserve(points.size());
  // Dissolved points are added too, so that point numbers remain vertex numbers;
  // removeUnusedVertices drops them at the end.
  for (const IntersectionPoint& point : points)
    coords.push_back(point.mPosition * (1.0 / BoolMesh::kScale));
  MeshRemapper remapper(mOperands[0]->mTagSets, mOperands[1]->mTagSets);
  const BoolMesh& m0 = *mBoolMeshes[0];
  const BoolMesh& m1 = *mBoolMeshes[1];
  std::vector<MeshFace> lines;
  for (uint32_t s = 0; s < segments.size(); ++s) {
    if (deleted[s])
      continue;
    const IntersectionSegment& segment = segments[s];
    Vector3<double> normal = m0.mFaces[segment.mFace[0]].mNormal + m1.mFaces[segment.mFace[1]].mNormal;
    const double length = normal.length();
    // Opposite face normals cancel out and leave no direction, so a fixed one is used instead of
    // dividing by almost zero.
    normal = length <= kDegenerateLength ? Vector3<double>(0, 1, 0) : normal * (1.0 / length);
    MeshFace line(segment.mPointA, segment.mPointB, normal);
    const uint32_t ends[2] = {segment.mPointA, segment.mPointB};
    int32_t tags[2][2];
    bool tagged = false;
    for (int j = 0; j < 2; ++j)
      for (uint32_t operand = 0; operand < 2; ++operand) {
        tags[j][operand] = mBoolMeshes[operand]->mVertices[points[ends[j]].mElement[operand]].mTagSet;
        tagged = tagged || tags[j][operand] != -1;
      }
    if (tagged) {
      line.mIndexLayers.fillLayer(FaceIndexLayers::kVertexTagLayer, 2, kNoIndex);
      for (uint32_t j = 0; j < 2; ++j) {
        // The remapper was built with operand 0's table first, so here operand 0's indices pass
        // unchanged, whichever operand is P in a result.
        uint32_t value = tagIndex(tags[j][0]);
        if (tags[j][1] != -1)
          value = remapper.mTable.merge(value, remapper.mapVertex(tagIndex(tags[j][1])));
        line.mIndexLayers.at(FaceIndexLayers::kVertexTagLayer, j) = value;
      }
    }
    lines.push_back(std::move(line));
  }
  auto mesh = std::make_unique<Mesh>("IntersectionSegments", coords, lines, std::vector<MeshFace>(),
                                     Material(Shader::getDefaultShader()));
  mesh->mTagSets = std::move(remapper.mTable);
  mesh->removeUnusedVertices();
  mesh->invalidateCaches();
  return mesh;
}

} // namespace util
