//===- util/cutting/CutVertices.cpp - Telling a part record of new vertices ===//
#include "util/cutting/CutVertices.h"

#include "util/mesh/EdgeSplitTracker.h"
#include "util/mesh/MeshPartRecord.h"

namespace util {

// Goes through the vertices in index order, so new record entries follow the order of the mesh.
// Linked vertices are skipped, which makes a repeated call add nothing.
void registerCutVertices(MeshPartRecord& record, const std::vector<Vector3<double>>& coords, IndexList& layer0,
                         uint32_t first) {
  if (layer0.size() < coords.size())
    layer0.resize(coords.size(), kNoIndex);
  for (size_t v = first; v < coords.size(); ++v) {
    if (layer0[v] != kNoIndex)
      continue;
    // The index is read before the push: with 40 record vertices, the new one gets link 40.
    layer0[v] = static_cast<uint32_t>(record.mCoords.size());
    record.mCoords.push_back(coords[v]);
  }
  if (!record.mVertexLayer.empty())
    record.mVertexLayer.resize(record.mCoords.size(), kNoIndex);
}

void copySplitsToRecord(const EdgeSplitTracker& splits, const IndexList& layer0, MeshPartRecord& record) {
  if (record.mVertexLayer.empty())
    return;
  // An empty layer passes indices through unchanged, while a vertex beyond a non-empty layer
  // becomes kNoIndex. New vertices must therefore be registered first.
  const auto mapped = [&](uint32_t v) { return layer0.empty() ? v : v < layer0.size() ? layer0[v] : kNoIndex; };
  for (const SplitEdge& edge : splits.mSplitEdges)
    for (const EdgeSplit& split : edge.mSplits)
      record.mEdgeSplits.addSplit(mapped(edge.mV0), mapped(edge.mV1), mapped(split.mVertex), split.mT);
}

} // namespace util
