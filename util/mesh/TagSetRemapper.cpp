//===- util/mesh/TagSetRemapper.cpp - Tag sets into a compact new table ---===//
#include "util/mesh/TagSetRemapper.h"

namespace util {

// Moves the tag references of copied faces from a source table's numbering to a new table's.
// copyFaceTags takes over the raw source indices, then remapFaceTags passes each through
// mapTagSet, which fills the table and the index cache. Layers the source lacks are removed, since
// stale values would otherwise be mapped as source indices.
void copyIndexLayer(MeshFace& record, const MeshFace& source, uint32_t k) {
  const FaceIndexLayers& from = source.mIndexLayers;
  if (!from.hasLayer(k)) {
    record.mIndexLayers.removeLayer(k);
    return;
  }
  record.mIndexLayers.setLayer(k, from.mValues.data() + from.blockStart(k), from.mCount);
}

uint32_t TagSetRemapper::mapTagSet(uint32_t index) {
  if (index == kNoIndex)
    return kNoIndex;
  const auto found = mIndexMap.find(index);
  if (found != mIndexMap.end())
    return found->second;
  // Misses are cached too, as kNoIndex.
  const uint32_t mapped = index < mSource->size() ? mTable.findOrAdd((*mSource)[index]) : kNoIndex;
  mIndexMap.emplace(index, mapped);
  return mapped;
}

// Run this once per record: a second pass would read the new indices as source indices.
void TagSetRemapper::remapFaceTags(MeshFace& record) {
  record.mTagSet = mapTagSet(record.mTagSet);
  FaceIndexLayers& layers = record.mIndexLayers;
  for (const uint32_t k : {FaceIndexLayers::kEdgeTagLayer, FaceIndexLayers::kVertexTagLayer})
    if (layers.hasLayer(k))
      for (uint32_t i = 0; i < layers.mCount; ++i)
        layers.at(k, i) = mapTagSet(layers.at(k, i));
}

void TagSetRemapper::copyFaceTags(MeshFace& record, const MeshFace& source) {
  record.mTagSet = source.mTagSet;
  copyIndexLayer(record, source, FaceIndexLayers::kEdgeTagLayer);
  copyIndexLayer(record, source, FaceIndexLayers::kVertexTagLayer);
  remapFaceTags(record);
}

} // namespace util
