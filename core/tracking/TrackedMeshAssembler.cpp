//===- core/tracking/TrackedMeshAssembler.cpp - Rejoining tracked pieces --===//
#include "core/tracking/TrackedMeshAssembler.h"

#include "util/FaceHoleMap.h"
#include "util/Matrix.h"
#include "util/Mesh.h"
#include "util/MeshEdges.h"
#include "util/PointClustering.h"

#include <algorithm>

using util::IndexList;
using util::kNoIndex;
using util::Mesh;
using util::MeshFace;
using util::Vector3;

namespace {

/// Moves at or below this squared length are not recorded.
constexpr double kDisplacementSquared = 1e-14;
/// Inserted vertices of one edge closer than this (inclusive) are one.
constexpr double kSplitWeldDistance = 0.0008;
/// From this many points on one edge the octree search takes over.
constexpr size_t kOctreeSplitPoints = 1000;
// mMeshType holds one of these values and is compared directly with Mesh::getMeshType(), so the
// numbers must agree with what that method returns.
constexpr int kFaces = 1;
constexpr int kLines = 2;
constexpr int kPoints = 3;

constexpr uint32_t kEdgeLayer = util::FaceIndexLayers::kEdgeTagLayer;
constexpr uint32_t kVertexLayer = util::FaceIndexLayers::kVertexTagLayer;

// Keeps the order of first appearance. In the tag lists kNoIndex is a value like any other: it
// records that some piece has no tag at this place.
void appendUnique(IndexList& list, uint32_t value) {
  if (std::find(list.begin(), list.end(), value) == list.end())
    list.push_back(value);
}

// A missing layer and a corner past the layer's count both read as "no tag", so callers need not
// test for the layer first.
uint32_t layerValue(const MeshFace& face, uint32_t layer, uint32_t i) {
  return face.mIndexLayers.hasLayer(layer) && i < face.mIndexLayers.mCount ? face.mIndexLayers.at(layer, i) : kNoIndex;
}

/// Writes \p value at corner \p i of \p layer: a value other than -1 adds
/// the layer (all -1) when missing, -1 is written only where it exists.
void writeLayerValue(MeshFace& face, uint32_t layer, uint32_t i, uint32_t value) {
  if (value == kNoIndex && !face.mIndexLayers.hasLayer(layer))
    return;
  if (!face.mIndexLayers.hasLayer(layer))
    face.mIndexLayers.fillLayer(layer, face.getCornerCount(), kNoIndex);
  face.mIndexLayers.at(layer, i) = value;
}

// The first non-empty list in the order points, lines, faces. Element indices such as those in
// mUsedRootElements refer to the list chosen here.
const std::vector<MeshFace>& elementsOf(const Mesh& mesh) {
  return !mesh.mPoints.empty() ? mesh.mPoints : !mesh.mLines.empty() ? mesh.mLines : mesh.mFaces;
}

uint32_t mapped(const std::vector<uint32_t>& map, uint32_t v) {
  return v < map.size() ? map[v] : kNoIndex;
}

/// Takes a piece's tag-set index to the assembler's table (-1 stays).
uint32_t mapTag(const std::vector<uint32_t>& tagMap, uint32_t x) {
  return x == kNoIndex ? kNoIndex : mapped(tagMap, x);
}

/// The merged list's value for \p key, else the root's tag, else -1.
template <typename Key>
uint32_t mergedTag(const std::unordered_map<Key, IndexList>& lists, const std::unordered_map<Key, uint32_t>& roots,
                   Key key) {
  // A collected list outranks the root's tag even when it holds kNoIndex. front() is the final
  // value only after mergeTagValues has reduced the list to one entry, which writeTags does before
  // it calls this.
  const auto list = lists.find(key);
  if (list != lists.end())
    return list->second.front();
  const auto root = roots.find(key);
  return root != roots.end() ? root->second : kNoIndex;
}

/// The assembler vertex of each piece vertex: layer 0 through the tracker
/// map; kNoIndex where either is missing.
std::vector<uint32_t> pieceVertexMap(const Mesh& piece, const std::vector<uint32_t>& trackerMap) {
  std::vector<uint32_t> out(piece.mVertexCoords.size(), kNoIndex);
  if (piece.mVertexLayers.empty())
    return out;
  const IndexList& layer = piece.mVertexLayers[0];
  for (size_t v = 0; v < out.size() && v < layer.size(); ++v)
    out[v] = mapped(trackerMap, layer[v]);
  return out;
}

// Stops at the first corner without an assembler vertex and then leaves out partly filled, so out
// may be used only when the answer is true.
bool translateCorners(const IndexList& corners, const std::vector<uint32_t>& map, IndexList& out) {
  out.clear();
  for (const uint32_t v : corners) {
    const uint32_t a = mapped(map, v);
    if (a == kNoIndex)
      return false;
    out.push_back(a);
  }
  return true;
}

// Follows the chain of welds to the vertex that maps to itself. An empty map, the state before the
// first weld, or an index past its end makes the vertex its own representative.
uint32_t resolve(const std::vector<uint32_t>& remap, uint32_t v) {
  while (v < remap.size() && remap[v] != v)
    v = remap[v];
  return v;
}

} // namespace

// Assembler vertices 0 to n - 1 are the root's vertices under their own numbers; those that pieces
// add come after them. Owner 0 stands for the root, as pieces are numbered by the incremented
// mPieceCount.
TrackedMeshAssembler::TrackedMeshAssembler(const Mesh& root, int meshType, bool restoreUnused)
    : mRoot(&root), mMeshType(meshType), mRestoreUnused(restoreUnused) {
  mPositions = root.mVertexCoords;
  mTagSets = root.mTagSets;
  mOwners.assign(mPositions.size(), 0);
  mUVSets.resize(Mesh::kUVSetCount);
  // Restored elements are copied from the root with their UV and normal indices unchanged. The
  // root's values must therefore come first in the lists, with the pieces' values appended behind
  // them.
  if (restoreUnused) {
    mUsedRootElements.resize(elementsOf(root).size());
    mUVSets = root.mUVSets;
    mUVSets.resize(Mesh::kUVSetCount);
    mNormals = root.mVertexNormals;
  }
  if (!root.mTagSets.empty())
    gatherRootTags();
  // Root vertices get their record at once because their undisturbed position is known. Vertices
  // added by pieces have none until a split edge supplies their base.
  mVertexRecords.reserve(mPositions.size());
  for (uint32_t v = 0; v < mPositions.size(); ++v)
    mVertexRecords[v].mBase = mPositions[v];
}

TrackedMeshAssembler::~TrackedMeshAssembler() = default;

const TrackedMeshAssembler::VertexRecord* TrackedMeshAssembler::findRecord(uint32_t vertex) const {
  const auto found = mVertexRecords.find(vertex);
  return found == mVertexRecords.end() ? nullptr : &found->second;
}

TrackedMeshAssembler::VertexRecord& TrackedMeshAssembler::recordOf(uint32_t vertex, const Vector3<double>& base) {
  const auto [it, added] = mVertexRecords.try_emplace(vertex);
  if (added)
    it->second.mBase = base;
  return it->second;
}

uint32_t TrackedMeshAssembler::ownerOf(uint32_t vertex) const {
  return vertex < mOwners.size() ? mOwners[vertex] : 0;
}

// A piece is noted as touching the vertex even if it did not move it, since positionSplitVertices
// uses the pieces as anchors. The displacement itself is kept only when longer than 1e-7, the root
// of the squared limit. Vertices without a record are passed over, so the record must be made
// before this call.
void TrackedMeshAssembler::recordDisplacement(uint32_t vertex, const Vector3<double>& d, uint32_t piece) {
  const auto found = mVertexRecords.find(vertex);
  if (found == mVertexRecords.end())
    return;
  found->second.mPieces.push_back(piece);
  if (d.lengthSquared() > kDisplacementSquared)
    found->second.mDisplacements.emplace_back(d, piece);
}

// Moves root vertices by what the piece did to them and, if a map is asked for, gives the other
// tracker vertices new assembler vertices. A null map therefore adds no vertex.
void TrackedMeshAssembler::mapTrackerVertices(const ComponentTracker& tracker, std::vector<uint32_t>* map,
                                              uint32_t piece) {
  const size_t rootVertices = mRoot->mVertexCoords.size();
  const auto isRoot = [&](uint32_t r) { return r != kNoIndex && r < rootVertices; };
  if (map)
    map->assign(tracker.mVertexInfos.size(), kNoIndex);
  for (uint32_t k = 0; k < tracker.mVertexInfos.size(); ++k) {
    const ComponentTracker::VertexInfo& info = tracker.mVertexInfos[k];
    if (!isRoot(info.mRootVertexIndex))
      continue;
    const uint32_t r = info.mRootVertexIndex;
    const Vector3<double> d = info.mPosition - mRoot->mVertexCoords[r];
    // Displacements from several pieces add up. A root vertex at 1 that one piece puts at 3 and
    // another at 0 ends at 1 + 2 - 1 = 2.
    mPositions[r] += d;
    recordDisplacement(r, d, piece);
    if (map)
      (*map)[k] = r;
  }
  // New vertices are appended in a second pass at the position the tracker holds. Their map entry
  // is the size of mPositions before the push.
  if (map)
    for (uint32_t k = 0; k < tracker.mVertexInfos.size(); ++k) {
      if (isRoot(tracker.mVertexInfos[k].mRootVertexIndex))
        continue;
      (*map)[k] = static_cast<uint32_t>(mPositions.size());
      mPositions.push_back(tracker.mVertexInfos[k].mPosition);
    }
  // resize fills only the entries it adds, so earlier vertices keep their owner and just the new
  // ones get this piece.
  mOwners.resize(mPositions.size(), piece);
}

// The bit set keeps an edge from entering the queue twice and grows with the largest index seen.
void TrackedMeshAssembler::queueSplitEdge(uint32_t index) {
  if (mQueued.size() <= index)
    mQueued.resize(index + 1);
  if (!mQueued.test(index)) {
    mQueued.set(index);
    mQueue.push_back(index);
  }
}

// Queues edges that an earlier piece has already split. Both pieces may have put a vertex at the
// same place there, which weldSplitVertices later joins.
void TrackedMeshAssembler::markSharedSplitEdges(const EdgeSplitTracker& splits, const std::vector<uint32_t>& map) {
  for (const SplitEdge& edge : splits.mSplitEdges) {
    const uint32_t a = mapped(map, edge.mV0), b = mapped(map, edge.mV1);
    uint32_t index = 0;
    if (a == kNoIndex || b == kNoIndex || !mSplits.findEdge(a, b, index))
      continue;
    queueSplitEdge(index);
  }
}

void TrackedMeshAssembler::addSplitPoints(const EdgeSplitTracker& splits, const std::vector<uint32_t>& map) {
  for (const SplitEdge& edge : splits.mSplitEdges) {
    const uint32_t a = mapped(map, edge.mV0), b = mapped(map, edge.mV1);
    // An edge whose ends are one assembler vertex has no length to place a split on.
    if (a == kNoIndex || b == kNoIndex || a == b)
      continue;
    for (const EdgeSplit& split : edge.mSplits) {
      const uint32_t s = mapped(map, split.mVertex);
      if (s != kNoIndex)
        mSplits.addSplit(a, b, s, split.mT);
    }
  }
}

// Starts a new material run at the next record, so it must be called before that record is pushed.
// Equal neighbours share a run: materials A, A, B for records 0, 1, 2 give the starts 0 and 2.
void TrackedMeshAssembler::appendMaterial(const util::Material& material) {
  if (mMaterials.empty() || !(mMaterials.back() == material)) {
    mMaterials.push_back(material);
    mMaterialStarts.push_back(static_cast<uint32_t>(mRecords.size()));
  }
}

void TrackedMeshAssembler::appendPieceFaces(const Mesh& piece, const std::vector<uint32_t>& map,
                                            const std::vector<uint32_t>& tagMap) {
  // The piece's UV sets are appended whole, and the size of each set before that is the offset for
  // the piece's indices. With 8 values present, the piece's index 3 becomes 11.
  std::vector<uint32_t> uvOffsets(Mesh::kUVSetCount);
  for (size_t j = 0; j < Mesh::kUVSetCount; ++j) {
    uvOffsets[j] = static_cast<uint32_t>(mUVSets[j].size());
    if (j < piece.mUVSets.size())
      mUVSets[j].insert(mUVSets[j].end(), piece.mUVSets[j].begin(), piece.mUVSets[j].end());
  }
  const uint32_t normalOffset = static_cast<uint32_t>(mNormals.size());
  mNormals.insert(mNormals.end(), piece.mVertexNormals.begin(), piece.mVertexNormals.end());
  // Face f of the piece becomes record recordBase + f, so hole entries shift by the same amount
  // while the kNoIndex terminators stay. With recordBase 5 the list 0, 2, -1 becomes 5, 7, -1.
  // This relies on every face getting a record in the loop below.
  const uint32_t recordBase = static_cast<uint32_t>(mRecords.size());
  for (const uint32_t h : piece.mHoles)
    mHoles.push_back(h == kNoIndex ? kNoIndex : h + recordBase);

  IndexList corners;
  for (uint32_t f = 0; f < piece.mFaces.size(); ++f) {
    const MeshFace& face = piece.mFaces[f];
    MeshFace out = face;
    // A face whose corners the trackers do not know keeps its slot, empty,
    // so that the hole list still counts right.
    if (translateCorners(face.mVertexIndices, map, corners)) {
      out.mVertexIndices = corners;
      for (uint32_t j = 0; j < util::FaceIndexLayers::kUVLayerCount; ++j)
        if (out.mIndexLayers.hasLayer(j))
          for (uint32_t i = 0; i < out.mIndexLayers.mCount; ++i)
            out.mIndexLayers.at(j, i) += uvOffsets[j];
      if (!out.mNormalsPerEdge && !out.mNormalIndices.empty())
        for (uint32_t& n : out.mNormalIndices)
          n += normalOffset;
      out.mTagSet = mapTag(tagMap, face.mTagSet);
      for (const uint32_t layer : {kEdgeLayer, kVertexLayer})
        if (out.mIndexLayers.hasLayer(layer))
          for (uint32_t i = 0; i < out.mIndexLayers.mCount; ++i)
            out.mIndexLayers.at(layer, i) = mapTag(tagMap, out.mIndexLayers.at(layer, i));
    } else {
      out.clear();
    }
    appendMaterial(piece.findFaceGroup(f));
    mRecords.push_back(std::move(out));
  }
}

// Takes up the piece's vertices, used root elements, splits, tags and elements, in that order,
// because each later step translates through the tracker map or tag map made before it.
void TrackedMeshAssembler::addPiece(const Mesh& piece, const ComponentTracker& tracker) {
  const uint32_t p = ++mPieceCount;
  std::vector<uint32_t> trackerMap;
  mapTrackerVertices(tracker, &trackerMap, p);
  if (mRestoreUnused)
    for (const uint32_t e : tracker.mRootFaceIndices)
      if (e < mUsedRootElements.size())
        mUsedRootElements.set(e);
  if (!tracker.mEdgeSplitTracker.mSplitEdges.empty()) {
    // Must run before addSplitPoints: once this piece's own splits are in mSplits, each of its
    // edges would be found there and look shared.
    markSharedSplitEdges(tracker.mEdgeSplitTracker, trackerMap);
    addSplitPoints(tracker.mEdgeSplitTracker, trackerMap);
  }
  std::vector<uint32_t> tagMap;
  if (!piece.mTagSets.empty()) {
    tagMap.resize(piece.mTagSets.size());
    // An empty table takes over the piece's sets with unchanged indices. Otherwise each set is
    // looked up or added, and tagMap leads from the piece's index to the assembler's.
    if (mTagSets.empty()) {
      mTagSets = piece.mTagSets;
      for (uint32_t i = 0; i < tagMap.size(); ++i)
        tagMap[i] = i;
    } else {
      for (uint32_t i = 0; i < tagMap.size(); ++i)
        tagMap[i] = mTagSets.findOrAdd(piece.mTagSets[i]);
    }
  }
  const std::vector<uint32_t> map = pieceVertexMap(piece, trackerMap);
  // The root's tags count even for a piece without any, because a missing tag there means that the
  // piece has dropped the root's.
  if (!piece.mTagSets.empty() || hasRootTags()) {
    if (!tracker.mEdgeSplitTracker.mSplitEdges.empty())
      inheritRootEdgeTags(tracker.mEdgeSplitTracker, trackerMap);
    collectPieceTags(piece, tagMap, map);
  }
  // A piece that changed its mesh type has still contributed its vertex moves, splits and tags;
  // only its elements stay out of the result.
  if (piece.getMeshType() != mMeshType)
    return;
  if (mMeshType == kFaces) {
    appendPieceFaces(piece, map, tagMap);
    return;
  }
  IndexList corners;
  for (const MeshFace& element : mMeshType == kLines ? piece.mLines : piece.mPoints) {
    if (!translateCorners(element.mVertexIndices, map, corners))
      continue;
    MeshFace out(corners, element.mNormal);
    out.mTagSet = mapTag(tagMap, element.mTagSet);
    if (mMeshType == kLines && element.mIndexLayers.hasLayer(kVertexLayer))
      for (uint32_t i = 0; i < element.mIndexLayers.mCount && i < 2; ++i)
        writeLayerValue(out, kVertexLayer, i, mapTag(tagMap, element.mIndexLayers.at(kVertexLayer, i)));
    mRecords.push_back(std::move(out));
  }
}

// A deleted piece leaves no elements, but its vertex moves count, and marking its root elements
// keeps restoreUnusedElements from bringing them back.
void TrackedMeshAssembler::addDeletedPiece(const ComponentTracker& tracker) {
  const uint32_t p = ++mPieceCount;
  const bool splits = !tracker.mEdgeSplitTracker.mSplitEdges.empty();
  std::vector<uint32_t> trackerMap;
  // New vertices are needed only as split points. Without splits a null map keeps vertices that
  // nothing would use out of mPositions.
  mapTrackerVertices(tracker, splits ? &trackerMap : nullptr, p);
  if (mRestoreUnused)
    for (const uint32_t e : tracker.mRootFaceIndices)
      if (e < mUsedRootElements.size())
        mUsedRootElements.set(e);
  if (splits) {
    markSharedSplitEdges(tracker.mEdgeSplitTracker, trackerMap);
    addSplitPoints(tracker.mEdgeSplitTracker, trackerMap);
  }
}

void TrackedMeshAssembler::restoreUnusedElements() {
  const Mesh& root = *mRoot;
  if (root.getMeshType() != mMeshType)
    return;
  const std::vector<MeshFace>& elements = elementsOf(root);
  const util::FaceHoleMap holes(root.mHoles);
  const bool faces = mMeshType == kFaces;
  for (uint32_t e = 0; e < elements.size() && e < mUsedRootElements.size(); ++e) {
    // Holes are not restored on their own; they follow their outer face below.
    if (mUsedRootElements.test(e) || (faces && holes.isHole(e)))
      continue;
    appendMaterial(root.mMaterials.empty() ? root.mMaterial : root.mMaterials[root.faceMaterialIndex(e)]);
    const uint32_t outer = static_cast<uint32_t>(mRecords.size());
    mRecords.push_back(elements[e]);
    const IndexList* holesOfE = faces ? holes.getHoles(e) : nullptr;
    if (holesOfE == nullptr || holesOfE->empty())
      continue;
    // One group of the hole list is the outer record, its hole records and a closing kNoIndex. An
    // outer face at record 6 with two holes gives 6, 7, 8, -1. The holes join the outer face's
    // material run, as no material is appended for them.
    mHoles.push_back(outer);
    for (const uint32_t h : *holesOfE) {
      mHoles.push_back(static_cast<uint32_t>(mRecords.size()));
      mRecords.push_back(root.mFaces[h]);
    }
    mHoles.push_back(kNoIndex);
  }
}

// A UV set or normal list in use has to be indexed by the faces throughout, but pieces and
// restored elements may come without one. The gaps are filled here, before the split vertices add
// corners to the faces.
void TrackedMeshAssembler::completeUVsAndNormals() {
  for (uint32_t j = 0; j < Mesh::kUVSetCount; ++j) {
    if (mUVSets[j].empty())
      continue;
    // One (0, 0) serves every face that lacked the set.
    uint32_t zero = kNoIndex;
    for (MeshFace& face : mRecords) {
      if (face.mIndexLayers.hasLayer(j) || face.mVertexIndices.empty())
        continue;
      if (zero == kNoIndex) {
        zero = static_cast<uint32_t>(mUVSets[j].size());
        mUVSets[j].emplace_back(0.0, 0.0);
      }
      face.mIndexLayers.fillLayer(j, face.getCornerCount(), zero);
    }
  }
  if (mNormals.empty())
    return;
  const util::FaceHoleMap holes(mHoles);
  for (uint32_t f = 0; f < mRecords.size(); ++f) {
    MeshFace& face = mRecords[f];
    if (!face.mNormalsPerEdge && !face.mNormalIndices.empty())
      continue;
    // A face without usable normal indices gets one normal for all of its corners, its own face
    // normal, reversed for a hole.
    const uint32_t index = static_cast<uint32_t>(mNormals.size());
    mNormals.push_back(holes.isHole(f) ? -face.mNormal : face.mNormal);
    face.mNormalIndices.assign(face.getCornerCount(), index);
  }
}

// Joins vertices that different pieces put at the same place on one edge. It works in rounds,
// because a weld can make two edges one and so bring together split points not compared before.
// Edges are queued again only after a weld, and each weld lowers the number of separate vertices,
// so the rounds come to an end.
void TrackedMeshAssembler::weldSplitVertices() {
  std::vector<EdgeSplit> splits;
  std::vector<Vector3<double>> points;
  std::vector<uint32_t> ids;
  util::PointClusters clusters;
  while (!mQueue.empty()) {
    boost::dynamic_bitset<uint32_t> examined(mSplits.mSplitEdges.size());
    bool welded = false;
    const std::vector<uint32_t> queue = mQueue;
    for (const uint32_t e : queue) {
      if (e >= mSplits.mSplitEdges.size())
        continue;
      mSplits.collectFamilySplits(e, splits, &examined);
      const uint32_t v0 = mSplits.mSplitEdges[e].mV0, v1 = mSplits.mSplitEdges[e].mV1;
      const Vector3<double> p0 = recordOf(v0, Vector3<double>()).mBase;
      const Vector3<double> p1 = recordOf(v1, Vector3<double>()).mBase;
      points.clear();
      ids.clear();
      for (const EdgeSplit& split : splits) {
        const double t = split.mT;
        // Points are compared where they lay on the undisturbed edge, not at their present
        // positions. Two pieces that moved apart thus still match. With the ends at 0 and 10, t =
        // 0.25 gives 2.5 whatever the pieces did later.
        const Vector3<double> g = p0 * (1.0 - t) + p1 * t;
        if (findRecord(split.mVertex) == nullptr) {
          // The record comes first because recordDisplacement ignores vertices without one. The
          // move is then the difference between the present position and the point on the
          // undisturbed edge, credited to the vertex's owner.
          recordOf(split.mVertex, g);
          recordDisplacement(split.mVertex, mPositions[split.mVertex] - g, ownerOf(split.mVertex));
        }
        points.push_back(g);
        ids.push_back(split.mVertex);
      }
      if (points.empty())
        continue;
      clusters.clear();
      if (points.size() < kOctreeSplitPoints)
        util::findPointClustersPairwise(points, kSplitWeldDistance, 0, 0, nullptr, clusters);
      else
        util::findPointClustersOctree(points, kSplitWeldDistance, 0, 0, nullptr, clusters);
      for (const IndexList& cluster : clusters) {
        if (cluster.size() < 2)
          continue;
        if (mRemap.empty()) {
          mRemap.resize(mPositions.size());
          for (uint32_t v = 0; v < mRemap.size(); ++v)
            mRemap[v] = v;
        }
        // The ids come from the split list, which is rewritten only at the end of a round. A
        // vertex may have been welded through another edge meanwhile, so both sides are resolved
        // first.
        const uint32_t c = resolve(mRemap, ids[cluster[0]]);
        for (size_t m = 1; m < cluster.size(); ++m) {
          const uint32_t v = resolve(mRemap, ids[cluster[m]]);
          if (v == c)
            continue;
          // The representative takes over the move of the vertex that disappears, so that the
          // other piece's displacement is not lost.
          recordDisplacement(c, mPositions[v] - points[cluster[m]], ownerOf(v));
          mRemap[v] = c;
          welded = true;
          const auto tags = mVertexTagLists.find(v);
          if (tags != mVertexTagLists.end()) {
            // Copied because erasing destroys the list. The entry is erased before c is looked up,
            // as inserting c may rehash the map and invalidate the iterator.
            const IndexList values = tags->second;
            mVertexTagLists.erase(tags);
            IndexList& target = mVertexTagLists[c];
            for (const uint32_t x : values)
              appendUnique(target, x);
          }
        }
      }
    }
    mQueue.clear();
    mQueued.reset();
    if (welded) {
      // Flattens the chains so that each entry names its final vertex directly: 9 to 7 and 7 to 4
      // becomes 9 to 4.
      for (uint32_t v = 0; v < mRemap.size(); ++v)
        mRemap[v] = resolve(mRemap, v);
      std::vector<uint32_t> merged, oldToNew;
      mSplits.remapVertices(mRemap, merged, oldToNew);
      // The merged edges are given by their old numbers. Those already marked in examined this
      // round are left out, and the rest are queued under their new numbers.
      for (const uint32_t old : merged) {
        if (old < examined.size() && examined.test(old))
          continue;
        const uint32_t index = old < oldToNew.size() ? oldToNew[old] : kNoIndex;
        if (index == kNoIndex)
          continue;
        queueSplitEdge(index);
      }
    }
  }
  if (mRemap.empty())
    return;
  for (MeshFace& record : mRecords)
    for (uint32_t& v : record.mVertexIndices)
      v = resolve(mRemap, v);
  // Edge tag lists follow their ends; an edge whose ends became one goes.
  std::unordered_map<uint64_t, IndexList> rekeyed;
  // The key holds the two ends in its upper and lower 32 bits. Edges that have become the same one
  // have their lists united, so a value from either is still seen by mergeTagValues.
  for (const auto& [key, list] : mEdgeTagLists) {
    const uint32_t a = resolve(mRemap, static_cast<uint32_t>(key >> 32));
    const uint32_t b = resolve(mRemap, static_cast<uint32_t>(key & 0xFFFFFFFFu));
    if (a == b)
      continue;
    IndexList& target = rekeyed[util::edgeKey(a, b)];
    for (const uint32_t x : list)
      appendUnique(target, x);
  }
  mEdgeTagLists.swap(rekeyed);
}

// Gives split vertices that a piece did not have the move they would have made with it. With a at
// 0 lifted by 2 and b at 10 unmoved, t = 0.5 gives (5, 0, 1) against the base (5, 0, 0), so a
// displacement of 1 upwards. Here t runs from a to b, not along the whole edge.
void TrackedMeshAssembler::interpolateSplitDisplacements(uint32_t a, uint32_t b, uint32_t piece,
                                                         const std::vector<std::pair<uint32_t, double>>& list) {
  const auto firstOf = [&](uint32_t v, Vector3<double>& out) {
    const VertexRecord* record = findRecord(v);
    if (record)
      for (const auto& [d, p] : record->mDisplacements)
        if (p == piece) {
          out = d;
          return true;
        }
    return false;
  };
  Vector3<double> dA, dB;
  const bool hasA = firstOf(a, dA), hasB = firstOf(b, dB);
  // An end without a displacement from this piece counts as unmoved; if that holds for both,
  // nothing needs recording.
  if (!hasA && !hasB)
    return;
  const VertexRecord* ra = findRecord(a);
  const VertexRecord* rb = findRecord(b);
  const Vector3<double> qa = (ra ? ra->mBase : Vector3<double>()) + dA;
  const Vector3<double> qb = (rb ? rb->mBase : Vector3<double>()) + dB;
  for (const auto& [v, t] : list) {
    const Vector3<double> base = recordOf(v, Vector3<double>()).mBase;
    recordDisplacement(v, qa * (1.0 - t) + qb * t - base, piece);
  }
}

// Places the split vertices of one edge as their base plus the moves of all pieces involved. For
// each piece the vertices it lacks are interpolated between the ones it has.
void TrackedMeshAssembler::positionSplitVertices(const SplitEdge& edge, const std::vector<EdgeSplit>& splits) {
  IndexList pieces;
  bool moved = false;
  const auto gather = [&](uint32_t v) {
    const VertexRecord* record = findRecord(v);
    // Without a record just the owner is known. Its move is worked out below, after the test that
    // may end the method early.
    if (record == nullptr) {
      pieces.push_back(ownerOf(v));
      return;
    }
    pieces.insert(pieces.end(), record->mPieces.begin(), record->mPieces.end());
    moved = moved || !record->mDisplacements.empty();
  };
  gather(edge.mV0);
  gather(edge.mV1);
  for (const EdgeSplit& split : splits)
    gather(split.mVertex);
  std::sort(pieces.begin(), pieces.end());
  pieces.erase(std::unique(pieces.begin(), pieces.end()), pieces.end());
  // With no recorded move, or with one piece alone, there is nothing to combine and the positions
  // already held stand.
  if (!moved || pieces.size() < 2)
    return;

  const Vector3<double> p0 = recordOf(edge.mV0, Vector3<double>()).mBase;
  const Vector3<double> p1 = recordOf(edge.mV1, Vector3<double>()).mBase;
  for (const EdgeSplit& split : splits)
    if (findRecord(split.mVertex) == nullptr) {
      const Vector3<double> base = p0 * (1.0 - split.mT) + p1 * split.mT;
      recordOf(split.mVertex, base);
      recordDisplacement(split.mVertex, mPositions[split.mVertex] - base, ownerOf(split.mVertex));
    }

  std::vector<std::pair<uint32_t, double>> between;
  // pieces is sorted and free of duplicates, so each piece is interpolated once and its moves are
  // not added twice.
  for (const uint32_t l : pieces) {
    // Anchors: the edge's ends and the split points piece l had.
    uint32_t anchor = edge.mV0;
    double anchorT = 0.0;
    size_t from = 0;
    const auto flush = [&](uint32_t next, double nextT, size_t to) {
      between.clear();
      // Rescales t from the whole edge to the stretch between two anchors: with anchors at 0.25
      // and 0.75, a split at 0.5 becomes (0.5 - 0.25) / (0.75 - 0.25) = 0.5.
      for (size_t k = from; k < to; ++k)
        between.emplace_back(splits[k].mVertex, (splits[k].mT - anchorT) / (nextT - anchorT));
      if (!between.empty())
        interpolateSplitDisplacements(anchor, next, l, between);
    };
    for (size_t k = 0; k < splits.size(); ++k) {
      const VertexRecord* record = findRecord(splits[k].mVertex);
      if (record == nullptr || std::find(record->mPieces.begin(), record->mPieces.end(), l) == record->mPieces.end())
        continue;
      // Interpolating adds piece l to the records of the vertices before k only. The scan has
      // passed those, so they do not turn into anchors for the same piece.
      flush(splits[k].mVertex, splits[k].mT, k);
      anchor = splits[k].mVertex;
      anchorT = splits[k].mT;
      from = k + 1;
    }
    // The last stretch runs to the edge's far end at t = 1; for a piece with no split point here
    // it is the whole edge.
    flush(edge.mV1, 1.0, splits.size());
  }
  for (const EdgeSplit& split : splits) {
    // at() cannot miss, as the loop above made a record for every split vertex that had none.
    const VertexRecord& record = mVertexRecords.at(split.mVertex);
    Vector3<double> position = record.mBase;
    for (const auto& [d, p] : record.mDisplacements)
      position += d;
    mPositions[split.mVertex] = position;
  }
}

// Welding comes first because it renumbers edges and vertices, and the families and their split
// lists are built on the final numbers. Positions and edge tags are settled per family before the
// faces are split.
void TrackedMeshAssembler::insertSplitVertices() {
  weldSplitVertices();
  const EdgeFamilyGraph graph = mSplits.buildEdgeFamilies();
  EdgeFamilyLists lists;
  for (const uint32_t root : graph.mRoots) {
    std::vector<EdgeSplit>& list = lists[root];
    mSplits.collectFamilySplits(root, list);
    positionSplitVertices(mSplits.mSplitEdges[root], list);
  }
  inheritSplitEdgeTags(graph, lists);
  mSplits.splitFaces(graph, lists, mRecords, mNormals, mUVSets);
}

// Turns the gathered data into one mesh and brings the tracker up to date. It ends in clear(),
// while the root's positions and the UV set slots are loaded only by the constructor, so no piece
// may be added afterwards.
std::unique_ptr<Mesh> TrackedMeshAssembler::build(uint32_t rootMeshIndex, boost::intrusive_ptr<MeshTracker>& tracker) {
  if (mPositions.empty()) {
    clear();
    return nullptr;
  }
  // Restored elements must be in mRecords before normals are completed and edges split, so that
  // they too receive the vertices inserted on the edges they share with pieces.
  if (mRestoreUnused)
    restoreUnusedElements();
  if (mMeshType == kFaces) {
    completeUVsAndNormals();
    if (!mSplits.mSplitEdges.empty())
      insertSplitVertices();
  }

  // Tags are written after the split, when each record has its final corners, and before the tag
  // table is copied to the result, because merging may add sets to it.
  writeTags();

  const Mesh& root = *mRoot;
  std::unique_ptr<Mesh> result;
  if (mMeshType == kFaces)
    result = std::make_unique<Mesh>(root.mName, mPositions, mNormals, mUVSets, mRecords, root.mMaterial, mHoles);
  else if (mMeshType == kLines)
    result = std::make_unique<Mesh>(root.mName, mPositions, mRecords, std::vector<MeshFace>(), root.mMaterial);
  else
    result = std::make_unique<Mesh>(root.mName, mPositions, std::vector<MeshFace>(), mRecords, root.mMaterial);
  if (!mMaterials.empty())
    result->setMaterials(mMaterials, mMaterialStarts);
  result->mTagSets = mTagSets;

  if (tracker && tracker->hasComponentTrackers()) {
    // Root vertices keep the root's layer-0 entries and all others start as kNoIndex, which makes
    // updateMesh create tracker vertices for them.
    IndexList layer(result->mVertexCoords.size(), kNoIndex);
    if (!root.mVertexLayers.empty())
      for (size_t v = 0; v < root.mVertexCoords.size() && v < root.mVertexLayers[0].size() && v < layer.size(); ++v)
        layer[v] = root.mVertexLayers[0][v];
    if (result->mVertexLayers.empty())
      result->mVertexLayers.resize(1);
    result->mVertexLayers[0] = layer;
    // The order matters: the update first gives the new vertices their layer entries, through
    // which the next two calls then find the tracker vertices for positions and splits.
    MeshTracker::updateMesh(tracker, rootMeshIndex, *result);
    MeshTracker::transformMeshVertices(tracker, rootMeshIndex, *result, util::Matrix<double>());
    MeshTracker::recordEdgeSplits(tracker, rootMeshIndex, *result, mSplits);
  }
  // Comes after the last use of mSplits. The tracker work also precedes removeUnusedVertices,
  // since the ends and split vertices in mSplits are numbered as in mPositions.
  clear();
  if (result->isEmpty())
    return nullptr;
  result->updateFaceNormals();
  result->removeUnusedVertices();
  return result;
}

void TrackedMeshAssembler::clear() {
  mUsedRootElements.clear();
  mPositions.clear();
  mRecords.clear();
  mNormals.clear();
  mUVSets.clear();
  mHoles.clear();
  mMaterials.clear();
  mMaterialStarts.clear();
  mTagSets.clear();
  mSplits = EdgeSplitTracker();
  mQueue.clear();
  mQueued.clear();
  mVertexRecords.clear();
  mOwners.clear();
  mRemap.clear();
  mRootEdgeTags.clear();
  mRootVertexTags.clear();
  mEdgeTagLists.clear();
  mVertexTagLists.clear();
}

// Stores the root's tags by vertex and by edge, so that pieces can later be compared with them. If
// several elements tag the same place, the last one read stays.
void TrackedMeshAssembler::gatherRootTags() {
  const Mesh& root = *mRoot;
  if (!root.mFaces.empty()) {
    for (const MeshFace& element : elementsOf(root)) {
      const uint32_t n = element.getCornerCount();
      if (n == 0 || (!element.hasIndexLayer10() && !element.hasIndexLayer11()))
        continue;
      for (uint32_t i = 0; i < n; ++i) {
        const uint32_t v = element.mVertexIndices[i];
        const uint32_t vertexTag = layerValue(element, kVertexLayer, i);
        if (vertexTag != kNoIndex)
          mRootVertexTags[v] = vertexTag;
        const uint32_t edgeTag = layerValue(element, kEdgeLayer, i);
        // Edge i runs from corner i to the next one, and the modulo closes the loop: in a
        // triangle, edge 2 joins corners 2 and 0.
        if (edgeTag != kNoIndex)
          mRootEdgeTags[util::edgeKey(v, element.mVertexIndices[(i + 1) % n])] = edgeTag;
      }
    }
  } else if (!root.mLines.empty()) {
    for (const MeshFace& line : root.mLines) {
      if (line.getCornerCount() < 2)
        continue;
      for (uint32_t i = 0; i < 2; ++i) {
        const uint32_t vertexTag = layerValue(line, kVertexLayer, i);
        if (vertexTag != kNoIndex)
          mRootVertexTags[line.mVertexIndices[i]] = vertexTag;
      }
      // For a face result the tag of a root line counts as the tag of the edge between its two
      // ends.
      if (mMeshType == kFaces && line.mTagSet != kNoIndex)
        mRootEdgeTags[util::edgeKey(line.mVertexIndices[0], line.mVertexIndices[1])] = line.mTagSet;
    }
  } else if (mMeshType != kPoints) {
    for (const MeshFace& point : root.mPoints)
      if (point.getCornerCount() > 0 && point.mTagSet != kNoIndex)
        mRootVertexTags[point.mVertexIndices[0]] = point.mTagSet;
  }
}

// Collects the distinct values the pieces give each vertex and edge. Nothing is decided here;
// mergeTagValues weighs them once all pieces are in.
void TrackedMeshAssembler::collectPieceTags(const Mesh& piece, const std::vector<uint32_t>& tagMap,
                                            const std::vector<uint32_t>& vertexMap) {
  // A missing tag is noted only where the root has one, because only there does it mean a removal.
  // Elsewhere it says nothing and would just fill the lists.
  const auto noteVertex = [&](uint32_t h, uint32_t x) {
    if (h == kNoIndex)
      return;
    if (x != kNoIndex)
      appendUnique(mVertexTagLists[h], mapTag(tagMap, x));
    else if (mRootVertexTags.count(h) != 0)
      appendUnique(mVertexTagLists[h], kNoIndex);
  };
  const auto noteEdge = [&](uint32_t a, uint32_t b, uint32_t x) {
    if (a == kNoIndex || b == kNoIndex)
      return;
    const uint64_t key = util::edgeKey(a, b);
    if (x != kNoIndex)
      appendUnique(mEdgeTagLists[key], mapTag(tagMap, x));
    else if (mRootEdgeTags.count(key) != 0)
      appendUnique(mEdgeTagLists[key], kNoIndex);
  };
  if (piece.mFaces.empty() && piece.mLines.empty()) {
    if (mMeshType == kPoints)
      return;
    for (const MeshFace& point : piece.mPoints)
      if (point.getCornerCount() > 0)
        noteVertex(mapped(vertexMap, point.mVertexIndices[0]), point.mTagSet);
    return;
  }
  for (const MeshFace& element : elementsOf(piece))
    for (uint32_t i = 0; i < element.getCornerCount(); ++i)
      noteVertex(mapped(vertexMap, element.mVertexIndices[i]), layerValue(element, kVertexLayer, i));
  if (!piece.mFaces.empty()) {
    for (const MeshFace& face : piece.mFaces) {
      const uint32_t n = face.getCornerCount();
      for (uint32_t i = 0; i < n; ++i)
        noteEdge(mapped(vertexMap, face.mVertexIndices[i]), mapped(vertexMap, face.mVertexIndices[(i + 1) % n]),
                 layerValue(face, kEdgeLayer, i));
    }
  } else if (mMeshType == kFaces) {
    for (const MeshFace& line : piece.mLines)
      if (line.getCornerCount() >= 2)
        noteEdge(mapped(vertexMap, line.mVertexIndices[0]), mapped(vertexMap, line.mVertexIndices[1]), line.mTagSet);
  }
}

// Carries a root edge's tag to the parts the piece divided it into. Without this, collectPieceTags
// would find no root tag on the parts and miss that a piece had removed it.
void TrackedMeshAssembler::inheritRootEdgeTags(const EdgeSplitTracker& splits, const std::vector<uint32_t>& map) {
  const EdgeFamilyGraph graph = splits.buildEdgeFamilies();
  std::vector<EdgeSplit> list;
  for (const uint32_t root : graph.mRoots) {
    const SplitEdge& edge = splits.mSplitEdges[root];
    const uint32_t a = mapped(map, edge.mV0), b = mapped(map, edge.mV1);
    if (a == kNoIndex || b == kNoIndex)
      continue;
    const auto found = mRootEdgeTags.find(util::edgeKey(a, b));
    if (found == mRootEdgeTags.end())
      continue;
    // Copied out, since the insertions below may rehash the map and invalidate the iterator.
    const uint32_t g = found->second;
    splits.collectFamilySplits(root, list);
    uint32_t previous = a;
    // Walks from a over the split vertices to b. With splits 8 and 9 on the edge 2 to 5, the parts
    // 2-8, 8-9 and 9-5 get the tag. try_emplace leaves a part's existing tag alone, and vertices
    // without a mapping are bridged.
    for (size_t k = 0; k <= list.size(); ++k) {
      const uint32_t next = k < list.size() ? mapped(map, list[k].mVertex) : b;
      if (next == kNoIndex)
        continue;
      if (next != previous)
        mRootEdgeTags.try_emplace(util::edgeKey(previous, next), g);
      previous = next;
    }
  }
}

// Adds the list's values to each link of the chain and, where the family's whole edge has a root
// tag, that tag too, so that the later merge can compare both on every part.
void TrackedMeshAssembler::inheritEdgeTagsAlong(const std::vector<uint32_t>& chain, const IndexList& list,
                                                const SplitEdge& family) {
  const auto root = mRootEdgeTags.find(util::edgeKey(family.mV0, family.mV1));
  const bool hasRoot = root != mRootEdgeTags.end();
  const uint32_t g = hasRoot ? root->second : kNoIndex;
  for (size_t k = 0; k + 1 < chain.size(); ++k) {
    // Welding can make neighbours in the chain the same vertex, and such a link is no edge.
    if (chain[k] == chain[k + 1])
      continue;
    const uint64_t key = util::edgeKey(chain[k], chain[k + 1]);
    if (hasRoot)
      mRootEdgeTags.try_emplace(key, g);
    IndexList& target = mEdgeTagLists[key];
    for (const uint32_t x : list)
      appendUnique(target, x);
  }
}

// Tag lists are keyed by the edges as the pieces had them, but the finished faces have shorter
// ones. Each list is therefore handed down to the parts between all split vertices of the family,
// which include those of other pieces.
void TrackedMeshAssembler::inheritSplitEdgeTags(const EdgeFamilyGraph& graph, const EdgeFamilyLists& lists) {
  std::vector<EdgeSplit> between;
  const auto chainOf = [&](uint32_t a, uint32_t b, const SplitEdge& family, const std::vector<EdgeSplit>& splits) {
    EdgeSplitTracker::splitsBetween(a, b, family, splits, between);
    std::vector<uint32_t> chain{a};
    for (const EdgeSplit& s : between)
      chain.push_back(s.mVertex);
    chain.push_back(b);
    return chain;
  };
  for (uint32_t e = 0; e < mSplits.mSplitEdges.size() && e < graph.mNodes.size(); ++e) {
    // An edge without a root above it is the root of its own family. The split lists are kept
    // under the roots alone.
    const uint32_t top = graph.mNodes[e].mRoot == kNoIndex ? e : graph.mNodes[e].mRoot;
    const auto familyList = lists.find(top);
    if (familyList == lists.end())
      continue;
    // Copies: the splits tracker and the tag lists are read while lists grow.
    const SplitEdge edge = mSplits.mSplitEdges[e];
    const SplitEdge& family = mSplits.mSplitEdges[top];
    const auto own = mEdgeTagLists.find(util::edgeKey(edge.mV0, edge.mV1));
    if (own != mEdgeTagLists.end()) {
      const IndexList list = own->second;
      inheritEdgeTagsAlong(chainOf(edge.mV0, edge.mV1, family, familyList->second), list, family);
    }
    // Each split has two sides. When at least that many child edges are recorded, each is dealt
    // with on its own turn of the outer loop and no side is left to treat here.
    if (graph.mNodes[e].mChildren.size() >= 2 * edge.mSplits.size())
      continue;
    for (const EdgeSplit& split : edge.mSplits)
      for (const uint32_t end : {edge.mV0, edge.mV1}) {
        uint32_t index = 0;
        // A side that is a recorded edge itself is handled under its own index; the others may
        // still carry a tag list, which is spread here.
        if (split.mVertex == end || mSplits.findEdge(split.mVertex, end, index))
          continue;
        const auto sub = mEdgeTagLists.find(util::edgeKey(split.mVertex, end));
        if (sub == mEdgeTagLists.end())
          continue;
        const IndexList list = sub->second;
        const uint32_t lo = std::min(split.mVertex, end), hi = std::max(split.mVertex, end);
        inheritEdgeTagsAlong(chainOf(lo, hi, family, familyList->second), list, family);
      }
  }
}

// Reduces the values at one place to a single set: the union of the pieces' tags without those of
// the root that some piece dropped. With the root {a, b} and the pieces {a, c} and {a, b}, b is
// removed and the result is {a, c}.
void TrackedMeshAssembler::mergeTagValues(IndexList& list, uint32_t rootValue, util::TagSetTable& table) {
  // An empty list can come from a lookup that created it. It takes the root's value, so each
  // merged list has the one entry that mergedTag reads.
  if (list.empty()) {
    list.assign(1, rootValue);
    return;
  }
  const auto setOf = [&](uint32_t x) -> const util::TagSet* { return x < table.size() ? &table[x] : nullptr; };
  std::vector<util::Tag> removed;
  const util::TagSet* rootSet = setOf(rootValue);
  if (rootSet)
    for (const uint32_t x : list) {
      // A piece without any tag here has dropped the root's whole set, so no further value can
      // remove more.
      if (x == kNoIndex) {
        removed = *rootSet;
        break;
      }
      if (x == rootValue)
        continue;
      const util::TagSet* set = setOf(x);
      for (const util::Tag& tag : *rootSet)
        if ((set == nullptr || std::find(set->begin(), set->end(), tag) == set->end()) &&
            std::find(removed.begin(), removed.end(), tag) == removed.end())
          removed.push_back(tag);
    }
  // A single value with nothing removed is already the answer, and its index is kept without
  // touching the table.
  if (list.size() <= 1 && removed.empty())
    return;
  util::TagSet result;
  for (const uint32_t x : list) {
    const util::TagSet* set = setOf(x);
    if (set == nullptr)
      continue;
    for (const util::Tag& tag : *set)
      if (std::find(removed.begin(), removed.end(), tag) == removed.end() &&
          std::find(result.begin(), result.end(), tag) == result.end())
        result.push_back(tag);
  }
  // The table may grow here, so this comes after the last use of the set pointers taken from it.
  list.assign(1, table.findOrAdd(result));
}

// All lists are merged before any record is written, because one vertex or edge is shared by
// several records. Point results take no part, as their tag sits on the element itself.
void TrackedMeshAssembler::writeTags() {
  if (mMeshType != kPoints && (!mVertexTagLists.empty() || !mRootVertexTags.empty())) {
    for (auto& [v, list] : mVertexTagLists) {
      const auto root = mRootVertexTags.find(v);
      mergeTagValues(list, root == mRootVertexTags.end() ? kNoIndex : root->second, mTagSets);
    }
    for (MeshFace& record : mRecords)
      for (uint32_t i = 0; i < record.getCornerCount(); ++i) {
        writeLayerValue(record, kVertexLayer, i, mergedTag(mVertexTagLists, mRootVertexTags, record.mVertexIndices[i]));
      }
  }
  // The edge keys are built from the corners as they are now, which match the lists because those
  // were re-keyed after welding and handed down to the split edges.
  if (mMeshType == kFaces && (!mEdgeTagLists.empty() || !mRootEdgeTags.empty())) {
    for (auto& [key, list] : mEdgeTagLists) {
      const auto root = mRootEdgeTags.find(key);
      mergeTagValues(list, root == mRootEdgeTags.end() ? kNoIndex : root->second, mTagSets);
    }
    for (MeshFace& face : mRecords) {
      const uint32_t n = face.getCornerCount();
      for (uint32_t i = 0; i < n; ++i) {
        const uint64_t key = util::edgeKey(face.mVertexIndices[i], face.mVertexIndices[(i + 1) % n]);
        writeLayerValue(face, kEdgeLayer, i, mergedTag(mEdgeTagLists, mRootEdgeTags, key));
      }
    }
  }
}
