//===- core/components/VertexTagMap.cpp - Tag sets per vertex of a mesh --===//
#include "core/components/VertexTagMap.h"

#include "util/Mesh.h"

using util::FaceIndexLayers;
using util::kNoIndex;

// With faces present, the lines are not looked at; they count only in a mesh that has no faces.
VertexTagMap::VertexTagMap(const util::Mesh& mesh) {
  if (mesh.mTagSets.empty())
    return;
  if (!mesh.mFaces.empty()) {
    for (const util::MeshFace& face : mesh.mFaces) {
      if (face.mTagSet == kNoIndex && !face.hasIndexLayer10() && !face.hasIndexLayer11())
        continue;
      const uint32_t n = face.getCornerCount();
      for (uint32_t i = 0; i < n; ++i) {
        const uint32_t edgeTag = cornerLayerValue(face, FaceIndexLayers::kEdgeTagLayer, i);
        const uint32_t vertexTag = cornerLayerValue(face, FaceIndexLayers::kVertexTagLayer, i);
        // Leaves before the map is indexed, since indexing alone would create an entry for a
        // vertex without tags.
        if (face.mTagSet == kNoIndex && edgeTag == kNoIndex && vertexTag == kNoIndex)
          continue;
        TagEntry& entry = mVertices[face.mVertexIndices[i]];
        if (face.mTagSet != kNoIndex)
          entry.addSet(face.mTagSet);
        // The edge runs from this corner to the next, so its set goes to both ends. In a triangle,
        // the edge tag at corner 2 reaches the vertices of corners 2 and 0.
        if (edgeTag != kNoIndex) {
          entry.addSet(edgeTag);
          mVertices[face.mVertexIndices[(i + 1) % n]].addSet(edgeTag);
        }
        if (vertexTag != kNoIndex)
          mVertices[face.mVertexIndices[i]].mOwn = vertexTag;
      }
    }
    return;
  }
  for (const util::MeshFace& line : mesh.mLines) {
    // Only the first two corners of a line are read below, so shorter records are passed over, as
    // are lines with neither a tag set nor a vertex layer.
    if (line.getCornerCount() < 2 || (line.mTagSet == kNoIndex && !line.hasIndexLayer11()))
      continue;
    for (uint32_t end = 0; end < 2; ++end) {
      TagEntry& entry = mVertices[line.mVertexIndices[end]];
      if (line.mTagSet != kNoIndex)
        entry.addSet(line.mTagSet);
      if (line.hasIndexLayer11())
        entry.mOwn = cornerLayerValue(line, FaceIndexLayers::kVertexTagLayer, end);
    }
  }
}

const TagEntry& VertexTagMap::find(uint32_t vertex) const {
  const auto found = mVertices.find(vertex);
  return found == mVertices.end() ? emptyTagEntry() : found->second;
}
