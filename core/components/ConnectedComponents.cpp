//===- core/components/ConnectedComponents.cpp - Touching components -----===//
#include "core/components/ConnectedComponents.h"

#include "core/components/Component.h"
#include "core/components/ComponentExtraction.h"
#include "core/components/ComponentSource.h"
#include "util/FaceHoleMap.h"
#include "util/UnionFind.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

namespace {

// Partitions selected components with a union-find over their positions in the selection. Edges
// and vertices become 64-bit keys filed per source mesh, and a position that meets a filed key is
// joined to the key's first holder. A last pass turns the roots into ordered groups. Edge keys
// ignore direction: (3, 7) and (7, 3) both give 7 << 32 | 3.
uint64_t edgeKey(uint32_t a, uint32_t b) {
  const uint64_t high = std::max(a, b), low = std::min(a, b);
  return (high << 32) | low;
}

/// Per source mesh, per key, the first position filed under it: every
/// later one is joined to it.
using KeyMap = std::unordered_map<const ComponentSource*, std::unordered_map<uint64_t, size_t>>;

void file(KeyMap& keys, util::UnionFind& sets, const ComponentSource* source, uint64_t key, size_t position) {
  const auto inserted = keys[source].emplace(key, position);
  if (!inserted.second)
    sets.join(static_cast<uint32_t>(inserted.first->second), static_cast<uint32_t>(position));
}

void fileFaceEdges(KeyMap& keys, util::UnionFind& sets, const ComponentSource* source, const util::MeshFace& face,
                   size_t position) {
  const uint32_t n = face.getCornerCount();
  for (uint32_t k = 0; k < n; ++k)
    file(keys, sets, source, edgeKey(face.mVertexIndices[k], face.mVertexIndices[(k + 1) % n]), position);
}

} // namespace

void groupConnectedComponents(int32_t selector, const std::vector<std::unique_ptr<Component>>& components,
                              const util::IndexList& selected, std::vector<util::IndexList>& groups) {
  groups.clear();
  if (selector == COMP_SELECTOR_GROUPS || selector == COMP_SELECTOR_HOLES) {
    for (const uint32_t index : selected)
      groups.push_back(util::IndexList{index});
    return;
  }
  util::UnionFind sets(selected.size());
  KeyMap keys;
  std::vector<SingleComponent*> singles;
  for (size_t i = 0; i < selected.size(); ++i) {
    singles.clear();
    flattenComponents(*components[selected[i]], singles);
    // Every single files under the same position i, so a grouped component stays whole even where
    // its parts do not touch.
    for (SingleComponent* single : singles) {
      ComponentSource* source = single->mSource;
      const util::MeshFace& face = single->getFace();
      if (face.getCornerCount() < 3) {
        // Bare vertex indices stay below 2^32, while an edge between two distinct vertices has a
        // key of at least 2^32, so the two kinds share one map without clashing.
        for (const uint32_t vertex : face.mVertexIndices)
          file(keys, sets, source, vertex, i);
        continue;
      }
      fileFaceEdges(keys, sets, source, face, i);
      const util::Mesh& mesh = *source->mMesh;
      if (mesh.mHoles.empty() || single->mIndex >= mesh.mFaces.size())
        continue;
      if (const util::IndexList* holes = source->getHoleMap().getHoles(single->mIndex))
        for (const uint32_t hole : *holes)
          if (hole < mesh.mFaces.size())
            fileFaceEdges(keys, sets, source, mesh.mFaces[hole], i);
    }
  }
  // Maps a root to its group number, SIZE_MAX meaning none yet. With positions 0 and 2 joined out
  // of three, the groups are {0, 2} and {1}, whichever position is the root.
  std::vector<size_t> groupOfRoot(selected.size(), SIZE_MAX);
  for (size_t i = 0; i < selected.size(); ++i) {
    size_t& group = groupOfRoot[sets.find(static_cast<uint32_t>(i))];
    if (group == SIZE_MAX) {
      group = groups.size();
      groups.emplace_back();
    }
    groups[group].push_back(selected[i]);
  }
}
