//===- util/mesh/OpenEdges.cpp - Edges used by one face only --------------===//
#include "util/mesh/OpenEdges.h"

namespace util {

bool faceHasOpenEdge(const EdgeUseMap& edges, const MeshFace& face) {
  const uint32_t n = face.getCornerCount();
  for (uint32_t k = 0; k < n; ++k) {
    // The last corner pairs with corner 0, so a triangle looks up sides 0-1, 1-2 and 2-0.
    const auto found = edges.find(edgeKey(face.mVertexIndices[k], face.mVertexIndices[k + 1 == n ? 0 : k + 1]));
    if (found != edges.end() && found->second == 1)
      return true;
  }
  return false;
}

void markBoundaryVertices(const EdgeUseMap& edges, VertexSelection& boundary) {
  boundary.reset();
  for (const auto& [key, uses] : edges) {
    if (uses != 1)
      continue;
    // Splits the key into its two vertex indices, larger first: 0x0000000500000002 marks vertices
    // 5 and 2.
    for (const uint64_t end : {key >> 32, key & 0xFFFFFFFFu})
      if (end < boundary.size())
        boundary.set(static_cast<size_t>(end));
  }
}

} // namespace util
