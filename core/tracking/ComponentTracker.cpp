//===- core/tracking/ComponentTracker.cpp - Tracked vertices of one mesh --===//
#include "core/tracking/ComponentTracker.h"

#include "util/Mesh.h"

#include <ostream>
#include <string>

// Ties the vertices of one mesh to those of its root mesh through the mesh's vertex layer 0, whose
// entries index mVertexInfos. The constructor lays down one info per root vertex, update appends
// infos for mesh vertices that have none yet, and check verifies that the layer and the edge
// splits stay within the list. Since infos are not removed here, indices already handed out remain
// valid.
ComponentTracker::ComponentTracker(const util::IndexList& rootVertexIndices, const util::IndexList& rootFaceIndices)
    : mRootFaceIndices(rootFaceIndices) {
  mVertexInfos.resize(rootVertexIndices.size());
  for (size_t k = 0; k < rootVertexIndices.size(); ++k)
    mVertexInfos[k].mRootVertexIndex = rootVertexIndices[k];
}

void ComponentTracker::update(util::Mesh& mesh) {
  util::IndexList layer;
  if (!mesh.mVertexLayers.empty())
    layer = mesh.mVertexLayers[0];
  // With 3 infos and 4 mesh vertices, a layer {0, none} is padded to {0, none, none, none} and
  // leaves the loop as {0, 3, 4, 5}.
  layer.resize(mesh.mVertexCoords.size(), util::kNoIndex);
  for (uint32_t& entry : layer)
    if (entry == util::kNoIndex) {
      // The size before the append is the index of the info appended next, so these two statements
      // must keep their order.
      entry = static_cast<uint32_t>(mVertexInfos.size());
      mVertexInfos.emplace_back();
    }
  mesh.setVertexLayer(0, layer);
}

bool ComponentTracker::check(const util::Mesh& mesh, std::ostream& out) const {
  // Returns before the edge splits are looked at, so for an empty mesh they go unchecked too.
  if (mesh.isEmpty())
    return true;
  if (mesh.mVertexLayers.empty() || mesh.mVertexLayers[0].empty()) {
    out << "      cur2TrackerVtxIndMap is empty!\n";
    out << "    ComponentTracker::check(mesh) failed!\n";
    return false;
  }
  // std::to_string: decimal whatever flags or locale the stream carries.
  const std::string count = std::to_string(mVertexInfos.size());
  bool valid = true;
  const util::IndexList& layer = mesh.mVertexLayers[0];
  for (size_t i = 0; i < layer.size(); ++i) {
    // Tested before the range, so that an unassigned entry gets its own message instead of being
    // reported as out of range.
    if (layer[i] == util::kNoIndex) {
      out << "      cur2TrackerVtxIndMap[" << std::to_string(i) << "] contains undefined index\n";
      valid = false;
    } else if (layer[i] >= mVertexInfos.size()) {
      out << "      cur2TrackerVtxIndMap[" << std::to_string(i)
          << "] contains invalid index: " << std::to_string(layer[i]) << " >= " << count << " (mVertexInfos.size()) \n";
      valid = false;
    }
  }
  const std::vector<SplitEdge>& edges = mEdgeSplitTracker.mSplitEdges;
  for (size_t j = 0; j < edges.size(); ++j) {
    // Edge ends and split vertices are tracker vertex numbers, not mesh vertices, hence the bound
    // by mVertexInfos.
    for (const uint32_t v : {edges[j].mV0, edges[j].mV1})
      if (v >= mVertexInfos.size()) {
        out << "      EdgeSplitTracker: edge " << std::to_string(j)
            << " has invalid vertex index: " << std::to_string(v) << " >= " << count << " (mVertexInfos.size()) \n";
        valid = false;
      }
    for (const EdgeSplit& split : edges[j].mSplits)
      if (split.mVertex >= mVertexInfos.size()) {
        out << "      EdgeSplitTracker: edge " << std::to_string(j)
            << " has invalid split vertex index: " << std::to_string(split.mVertex) << " >= " << count
            << " (mVertexInfos.size()) \n";
        valid = false;
      }
  }
  if (!valid)
    out << "    ComponentTracker::check(mesh) failed!\n";
  return valid;
}
