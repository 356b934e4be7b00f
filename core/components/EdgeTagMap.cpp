//===- core/components/EdgeTagMap.cpp - Tag sets per edge of a mesh ------===//
#include "core/components/EdgeTagMap.h"

#include "util/Mesh.h"
#include "util/MeshEdges.h"

using util::FaceIndexLayers;
using util::kNoIndex;

// Each face adds to the map in one pass. Faces without a tag set, edge layer or vertex layer are
// skipped since they have nothing to give.
EdgeTagMap::EdgeTagMap(const util::Mesh& mesh) {
  if (mesh.mTagSets.empty())
    return;
  for (const util::MeshFace& face : mesh.mFaces) {
    const bool edgeLayer = face.hasIndexLayer10();
    const bool vertexLayer = face.hasIndexLayer11();
    if (face.mTagSet == kNoIndex && !edgeLayer && !vertexLayer)
      continue;
    const uint32_t n = face.getCornerCount();
    for (uint32_t i = 0; i < n; ++i) {
      const uint32_t edgeTag = cornerLayerValue(face, FaceIndexLayers::kEdgeTagLayer, i);
      if (face.mTagSet != kNoIndex || edgeTag != kNoIndex) {
        // The key ignores direction, so two faces that run along a shared edge in opposite senses
        // add to the same entry. The modulo closes the outline: in a face of 4 corners, corner 3
        // pairs with corner 0.
        TagEntry& entry = mEdges[util::edgeKey(face.mVertexIndices[i], face.mVertexIndices[(i + 1) % n])];
        if (face.mTagSet != kNoIndex)
          entry.addSet(face.mTagSet);
        if (edgeLayer)
          entry.mOwn = edgeTag;
      }
      const uint32_t vertexTag = cornerLayerValue(face, FaceIndexLayers::kVertexTagLayer, i);
      if (vertexTag != kNoIndex)
        mVertexTags[face.mVertexIndices[i]] = vertexTag;
    }
  }
}

// The reference points into the map or at the one shared empty entry, so a found entry is good
// only while this map lives.
const TagEntry& EdgeTagMap::find(uint64_t key) const {
  const auto found = mEdges.find(key);
  return found == mEdges.end() ? emptyTagEntry() : found->second;
}

uint32_t EdgeTagMap::findVertexTag(uint32_t vertex) const {
  const auto found = mVertexTags.find(vertex);
  return found == mVertexTags.end() ? kNoIndex : found->second;
}
