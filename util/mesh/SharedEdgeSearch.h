//===- util/mesh/SharedEdgeSearch.h - First edge two faces share ----------===//
#ifndef UTIL_MESH_SHAREDEDGESEARCH_H
#define UTIL_MESH_SHAREDEDGESEARCH_H

#include "util/MeshFace.h"

#include <cstdint>
#include <vector>

namespace util {

/// A face's edges sorted by their undirected key, built once per face so that
/// each neighbour is matched in time linear in its own corners instead of
/// comparing every pair of edges.
class SharedEdgeIndex {
public:
  explicit SharedEdgeIndex(const MeshFace& face);

  /// Of the edges of \p face (in corner order) the first that \p other has
  /// too, paired with the first such edge of \p other: 1 when both run the
  /// same way, -1 when they run opposite ways, 0 when they share no edge.
  /// \p face must be the face the index was built from.
  int findFirstSharedEdge(const MeshFace& face, const MeshFace& other) const;

private:
  struct Entry {
    uint64_t mKey;
    uint32_t mCorner;
  };
  std::vector<Entry> mEdges;
};

} // namespace util

#endif // UTIL_MESH_SHAREDEDGESEARCH_H
