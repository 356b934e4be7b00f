//===- core/components/EdgeTagMap.h - Tag sets per edge of a mesh --------===//
#ifndef VRD_CORE_COMPONENTS_EDGETAGMAP_H
#define VRD_CORE_COMPONENTS_EDGETAGMAP_H

#include "core/components/TagEntry.h"

#include <cstdint>
#include <unordered_map>

namespace util {
class Mesh;
}

/// The tag sets of a mesh's face edges under their undirected key
/// (util::edgeKey), and the own vertex tag sets the faces name. Empty for a
/// mesh whose tag-set table is empty.
class EdgeTagMap {
public:
  std::unordered_map<uint64_t, TagEntry> mEdges;
  std::unordered_map<uint32_t, uint32_t> mVertexTags;

  explicit EdgeTagMap(const util::Mesh& mesh);

  /// The entry of an edge; the empty entry for an edge without one.
  const TagEntry& find(uint64_t key) const;
  /// The own tag set of a vertex, or kNoIndex.
  uint32_t findVertexTag(uint32_t vertex) const;
};

#endif // VRD_CORE_COMPONENTS_EDGETAGMAP_H
