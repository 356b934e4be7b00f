//===- core/components/VertexTagMap.h - Tag sets per vertex of a mesh ----===//
#ifndef VRD_CORE_COMPONENTS_VERTEXTAGMAP_H
#define VRD_CORE_COMPONENTS_VERTEXTAGMAP_H

#include "core/components/TagEntry.h"

#include <cstdint>
#include <unordered_map>

namespace util {
class Mesh;
}

/// The tag sets around each vertex of a mesh: its faces' sets and the edge
/// tag sets of the edges it ends (or, without faces, its lines' sets), with
/// its own vertex tag set. Empty for a mesh whose tag-set table is empty.
class VertexTagMap {
public:
  std::unordered_map<uint32_t, TagEntry> mVertices;

  explicit VertexTagMap(const util::Mesh& mesh);

  /// The entry of a vertex; the empty entry for a vertex without one.
  const TagEntry& find(uint32_t vertex) const;
};

#endif // VRD_CORE_COMPONENTS_VERTEXTAGMAP_H
