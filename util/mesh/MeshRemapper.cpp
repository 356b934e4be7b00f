//===- util/mesh/MeshRemapper.cpp - Tag sets into a rebuilt mesh's table --===//
#include "util/mesh/MeshRemapper.h"

#include "util/mesh/TagSetRemapper.h"

namespace util {

// Translates the tag-set indices stored in faces so that they address the working table. The other
// constructors delegate to this one and then either link a second table, which mapVertex
// translates set by set, or strip tags and replace the identity mRemap. The face functions read
// old indices through mRemap, while merging edge tags into face tags may add sets to mTable.
MeshRemapper::MeshRemapper(const TagSetTable& source) : mTable(source), mSource(&source) {
  mRemap.resize(source.size());
  for (uint32_t i = 0; i < mRemap.size(); ++i)
    mRemap[i] = i;
}

MeshRemapper::MeshRemapper(const TagSetTable& source, const TagSetTable& linked) : MeshRemapper(source) {
  mLinked = &linked;
}

uint32_t MeshRemapper::mapVertex(uint32_t index) {
  if (index == kNoIndex || mLinked == nullptr || index >= mLinked->size())
    return kNoIndex;
  const auto found = mLinkedMap.find(index);
  if (found != mLinkedMap.end())
    return found->second;
  const uint32_t mapped = mTable.findOrAdd((*mLinked)[index]);
  mLinkedMap.emplace(index, mapped);
  return mapped;
}

MeshRemapper::MeshRemapper(const TagSetTable& source, const TagQuery& query) : MeshRemapper(source) {
  std::vector<uint32_t> indexMap;
  // The identity map stays only when removal reports 0 and indexMap does not have one entry per
  // source set; otherwise indexMap replaces it.
  if (mTable.removeTags(query, indexMap) == 0 && indexMap.size() != mRemap.size())
    return;
  mRemap.assign(indexMap.begin(), indexMap.end());
}

void MeshRemapper::copyFaceLayers(MeshFace& face, const MeshFace& source, uint32_t edgeCorner, uint32_t cornerA,
                                  uint32_t cornerB, const MeshFace* tagSource) {
  constexpr uint32_t kEdge = FaceIndexLayers::kEdgeTagLayer, kVertex = FaceIndexLayers::kVertexTagLayer;
  if (tagSource)
    face.mTagSet = map(tagSource->mTagSet);
  else if (source.mTagSet != kNoIndex)
    face.mTagSet = map(source.mTagSet);
  FaceIndexLayers& layers = face.mIndexLayers;
  // Old layers go first, so a face whose source has no edge or vertex tags ends without them. The
  // source layers are read afterwards, so face and source must be different objects.
  layers.removeLayer(kVertex);
  layers.removeLayer(kEdge);
  const uint32_t m = face.getCornerCount();
  const FaceIndexLayers& from = source.mIndexLayers;
  // Writes to positions the face lacks (fewer than two corners) are dropped.
  const auto put = [&](uint32_t k, uint32_t i, uint32_t value) {
    if (i < m)
      layers.at(k, i) = value;
  };
  if (m == 0)
    return;
  if (from.hasLayer(kEdge) && edgeCorner < from.mCount && from.at(kEdge, edgeCorner) != kNoIndex) {
    const uint32_t edgeTags = map(from.at(kEdge, edgeCorner));
    layers.fillLayer(kEdge, m, kNoIndex);
    put(kEdge, 0, edgeTags);
    face.mTagSet = mTable.merge(face.mTagSet, edgeTags);
  }
  if (!from.hasLayer(kVertex) || cornerA >= from.mCount || cornerB >= from.mCount)
    return;
  const uint32_t va = map(from.at(kVertex, cornerA)), vb = map(from.at(kVertex, cornerB));
  if (va == kNoIndex && vb == kNoIndex)
    return;
  layers.fillLayer(kVertex, m, kNoIndex);
  put(kVertex, 0, va);
  put(kVertex, 1, vb);
  if (!layers.hasLayer(kEdge))
    layers.fillLayer(kEdge, m, kNoIndex);
  // Edge k runs from corner k to the next, so on a quad the edges at corners 0 and 1 besides edge
  // 0 are 3 and 1. Edge 0 keeps the tags put there above.
  put(kEdge, m - 1, va);
  put(kEdge, 1, vb);
}

void MeshRemapper::copyFaceAttributes(MeshFace& record, const MeshFace& source) {
  record.mTagSet = source.mTagSet;
  copyIndexLayer(record, source, FaceIndexLayers::kEdgeTagLayer);
  copyIndexLayer(record, source, FaceIndexLayers::kVertexTagLayer);
  remapFaceIndices(record);
}

// Expects source indices and overwrites them with indices into mTable, so a record should pass
// through once; a second pass would read the new indices as source ones.
void MeshRemapper::remapFaceIndices(MeshFace& record) {
  if (record.mTagSet != kNoIndex)
    record.mTagSet = map(record.mTagSet);
  FaceIndexLayers& layers = record.mIndexLayers;
  for (const uint32_t k : {FaceIndexLayers::kEdgeTagLayer, FaceIndexLayers::kVertexTagLayer})
    if (layers.hasLayer(k))
      for (uint32_t i = 0; i < layers.mCount; ++i)
        if (layers.at(k, i) != kNoIndex)
          layers.at(k, i) = map(layers.at(k, i));
}

} // namespace util
