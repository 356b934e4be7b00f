//===- core/tracking/TrackedMeshAssembler.cpp - Rejoining tracked pieces --===//
#include "core/tracking/TrackedMeshAssembler.h"

#include "util/FaceHoleMap.h"
#include "util/Matrix.h"
#include "util/Mesh.h"
#include "util/PointClustering.h"

#include <algorithm>
#include <stdexcept>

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
constexpr int kFaces = 1;
constexpr int kLines = 2;
constexpr int kPoints = 3;

const char* const kTagsNotImplemented = "not implemented: TrackedMeshAssembler merging of vertex and edge tags";

const std::vector<MeshFace>& elementsOf(const Mesh& mesh) {
  return !mesh.mPoints.empty() ? mesh.mPoints : !mesh.mLines.empty() ? mesh.mLines : mesh.mFaces;
}

uint32_t mapped(const std::vector<uint32_t>& map, uint32_t v) {
  return v < map.size() ? map[v] : kNoIndex;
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

uint32_t resolve(const std::vector<uint32_t>& remap, uint32_t v) {
  while (v < remap.size() && remap[v] != v)
    v = remap[v];
  return v;
}

} // namespace

TrackedMeshAssembler::TrackedMeshAssembler(const Mesh& root, int meshType, bool restoreUnused)
    : mRoot(&root), mMeshType(meshType), mRestoreUnused(restoreUnused) {
  if (!root.mTagSets.empty())
    throw std::logic_error(kTagsNotImplemented);
  mPositions = root.mVertexCoords;
  mOwners.assign(mPositions.size(), 0);
  mUVSets.resize(Mesh::kUVSetCount);
  if (restoreUnused) {
    mUsedRootElements.resize(elementsOf(root).size());
    mUVSets = root.mUVSets;
    mUVSets.resize(Mesh::kUVSetCount);
    mNormals = root.mVertexNormals;
  }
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

void TrackedMeshAssembler::recordDisplacement(uint32_t vertex, const Vector3<double>& d, uint32_t piece) {
  const auto found = mVertexRecords.find(vertex);
  if (found == mVertexRecords.end())
    return;
  found->second.mPieces.push_back(piece);
  if (d.lengthSquared() > kDisplacementSquared)
    found->second.mDisplacements.emplace_back(d, piece);
}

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
    mPositions[r] += d;
    recordDisplacement(r, d, piece);
    if (map)
      (*map)[k] = r;
  }
  if (map)
    for (uint32_t k = 0; k < tracker.mVertexInfos.size(); ++k) {
      if (isRoot(tracker.mVertexInfos[k].mRootVertexIndex))
        continue;
      (*map)[k] = static_cast<uint32_t>(mPositions.size());
      mPositions.push_back(tracker.mVertexInfos[k].mPosition);
    }
  mOwners.resize(mPositions.size(), piece);
}

void TrackedMeshAssembler::queueSplitEdge(uint32_t index) {
  if (mQueued.size() <= index)
    mQueued.resize(index + 1);
  if (!mQueued.test(index)) {
    mQueued.set(index);
    mQueue.push_back(index);
  }
}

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
    if (a == kNoIndex || b == kNoIndex || a == b)
      continue;
    for (const EdgeSplit& split : edge.mSplits) {
      const uint32_t s = mapped(map, split.mVertex);
      if (s != kNoIndex)
        mSplits.addSplit(a, b, s, split.mT);
    }
  }
}

void TrackedMeshAssembler::appendMaterial(const util::Material& material) {
  if (mMaterials.empty() || !(mMaterials.back() == material)) {
    mMaterials.push_back(material);
    mMaterialStarts.push_back(static_cast<uint32_t>(mRecords.size()));
  }
}

void TrackedMeshAssembler::appendPieceFaces(const Mesh& piece, const std::vector<uint32_t>& map) {
  std::vector<uint32_t> uvOffsets(Mesh::kUVSetCount);
  for (size_t j = 0; j < Mesh::kUVSetCount; ++j) {
    uvOffsets[j] = static_cast<uint32_t>(mUVSets[j].size());
    if (j < piece.mUVSets.size())
      mUVSets[j].insert(mUVSets[j].end(), piece.mUVSets[j].begin(), piece.mUVSets[j].end());
  }
  const uint32_t normalOffset = static_cast<uint32_t>(mNormals.size());
  mNormals.insert(mNormals.end(), piece.mVertexNormals.begin(), piece.mVertexNormals.end());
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
    } else {
      out.clear();
    }
    appendMaterial(piece.findFaceGroup(f));
    mRecords.push_back(std::move(out));
  }
}

void TrackedMeshAssembler::addPiece(const Mesh& piece, const ComponentTracker& tracker) {
  if (!piece.mTagSets.empty())
    throw std::logic_error(kTagsNotImplemented);
  const uint32_t p = ++mPieceCount;
  std::vector<uint32_t> trackerMap;
  mapTrackerVertices(tracker, &trackerMap, p);
  if (mRestoreUnused)
    for (const uint32_t e : tracker.mRootFaceIndices)
      if (e < mUsedRootElements.size())
        mUsedRootElements.set(e);
  if (!tracker.mEdgeSplitTracker.mSplitEdges.empty()) {
    markSharedSplitEdges(tracker.mEdgeSplitTracker, trackerMap);
    addSplitPoints(tracker.mEdgeSplitTracker, trackerMap);
  }
  if (piece.getMeshType() != mMeshType)
    return;
  const std::vector<uint32_t> map = pieceVertexMap(piece, trackerMap);
  if (mMeshType == kFaces) {
    appendPieceFaces(piece, map);
    return;
  }
  IndexList corners;
  for (const MeshFace& element : mMeshType == kLines ? piece.mLines : piece.mPoints) {
    if (!translateCorners(element.mVertexIndices, map, corners))
      continue;
    MeshFace out(corners, element.mNormal);
    mRecords.push_back(std::move(out));
  }
}

void TrackedMeshAssembler::addDeletedPiece(const ComponentTracker& tracker) {
  const uint32_t p = ++mPieceCount;
  const bool splits = !tracker.mEdgeSplitTracker.mSplitEdges.empty();
  std::vector<uint32_t> trackerMap;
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
    if (mUsedRootElements.test(e) || (faces && holes.isHole(e)))
      continue;
    appendMaterial(root.mMaterials.empty() ? root.mMaterial : root.mMaterials[root.faceMaterialIndex(e)]);
    const uint32_t outer = static_cast<uint32_t>(mRecords.size());
    mRecords.push_back(elements[e]);
    const IndexList* holesOfE = faces ? holes.getHoles(e) : nullptr;
    if (holesOfE == nullptr || holesOfE->empty())
      continue;
    mHoles.push_back(outer);
    for (const uint32_t h : *holesOfE) {
      mHoles.push_back(static_cast<uint32_t>(mRecords.size()));
      mRecords.push_back(root.mFaces[h]);
    }
    mHoles.push_back(kNoIndex);
  }
}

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
    const uint32_t index = static_cast<uint32_t>(mNormals.size());
    mNormals.push_back(holes.isHole(f) ? -face.mNormal : face.mNormal);
    face.mNormalIndices.assign(face.getCornerCount(), index);
  }
}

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
        const Vector3<double> g = p0 * (1.0 - t) + p1 * t;
        if (findRecord(split.mVertex) == nullptr) {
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
        const uint32_t c = resolve(mRemap, ids[cluster[0]]);
        for (size_t m = 1; m < cluster.size(); ++m) {
          const uint32_t v = resolve(mRemap, ids[cluster[m]]);
          if (v == c)
            continue;
          recordDisplacement(c, mPositions[v] - points[cluster[m]], ownerOf(v));
          mRemap[v] = c;
          welded = true;
        }
      }
    }
    mQueue.clear();
    mQueued.reset();
    if (welded) {
      for (uint32_t v = 0; v < mRemap.size(); ++v)
        mRemap[v] = resolve(mRemap, v);
      std::vector<uint32_t> merged, oldToNew;
      mSplits.remapVertices(mRemap, merged, oldToNew);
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
  if (!mRemap.empty())
    for (MeshFace& record : mRecords)
      for (uint32_t& v : record.mVertexIndices)
        v = resolve(mRemap, v);
}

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

void TrackedMeshAssembler::positionSplitVertices(const SplitEdge& edge, const std::vector<EdgeSplit>& splits) {
  IndexList pieces;
  bool moved = false;
  const auto gather = [&](uint32_t v) {
    const VertexRecord* record = findRecord(v);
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
  for (const uint32_t l : pieces) {
    // Anchors: the edge's ends and the split points piece l had.
    uint32_t anchor = edge.mV0;
    double anchorT = 0.0;
    size_t from = 0;
    const auto flush = [&](uint32_t next, double nextT, size_t to) {
      between.clear();
      for (size_t k = from; k < to; ++k)
        between.emplace_back(splits[k].mVertex, (splits[k].mT - anchorT) / (nextT - anchorT));
      if (!between.empty())
        interpolateSplitDisplacements(anchor, next, l, between);
    };
    for (size_t k = 0; k < splits.size(); ++k) {
      const VertexRecord* record = findRecord(splits[k].mVertex);
      if (record == nullptr || std::find(record->mPieces.begin(), record->mPieces.end(), l) == record->mPieces.end())
        continue;
      flush(splits[k].mVertex, splits[k].mT, k);
      anchor = splits[k].mVertex;
      anchorT = splits[k].mT;
      from = k + 1;
    }
    flush(edge.mV1, 1.0, splits.size());
  }
  for (const EdgeSplit& split : splits) {
    const VertexRecord& record = mVertexRecords.at(split.mVertex);
    Vector3<double> position = record.mBase;
    for (const auto& [d, p] : record.mDisplacements)
      position += d;
    mPositions[split.mVertex] = position;
  }
}

void TrackedMeshAssembler::insertSplitVertices() {
  weldSplitVertices();
  const EdgeFamilyGraph graph = mSplits.buildEdgeFamilies();
  EdgeFamilyLists lists;
  for (const uint32_t root : graph.mRoots) {
    std::vector<EdgeSplit>& list = lists[root];
    mSplits.collectFamilySplits(root, list);
    positionSplitVertices(mSplits.mSplitEdges[root], list);
  }
  mSplits.splitFaces(graph, lists, mRecords, mNormals, mUVSets);
}

std::unique_ptr<Mesh> TrackedMeshAssembler::build(uint32_t rootMeshIndex, boost::intrusive_ptr<MeshTracker>& tracker) {
  if (mPositions.empty()) {
    clear();
    return nullptr;
  }
  if (mRestoreUnused)
    restoreUnusedElements();
  if (mMeshType == kFaces) {
    completeUVsAndNormals();
    if (!mSplits.mSplitEdges.empty())
      insertSplitVertices();
  }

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
    IndexList layer(result->mVertexCoords.size(), kNoIndex);
    if (!root.mVertexLayers.empty())
      for (size_t v = 0; v < root.mVertexCoords.size() && v < root.mVertexLayers[0].size() && v < layer.size(); ++v)
        layer[v] = root.mVertexLayers[0][v];
    if (result->mVertexLayers.empty())
      result->mVertexLayers.resize(1);
    result->mVertexLayers[0] = layer;
    MeshTracker::updateMesh(tracker, rootMeshIndex, *result);
    MeshTracker::transformMeshVertices(tracker, rootMeshIndex, *result, util::Matrix<double>());
    MeshTracker::recordEdgeSplits(tracker, rootMeshIndex, *result, mSplits);
  }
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
}
