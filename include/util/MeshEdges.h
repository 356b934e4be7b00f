//===- util/MeshEdges.h - Undirected edges of a face list ------------------===//
#ifndef UTIL_MESHEDGES_H
#define UTIL_MESHEDGES_H

#include "util/MeshFace.h"
#include "util/MeshLazyData.h"
#include "vrd/Export.h"

#include <boost/dynamic_bitset.hpp>

#include <cstdint>
#include <map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace util {

class Mesh;

/// The key of the undirected edge between a and b: the larger index in the
/// high 32 bits.
inline uint64_t edgeKey(uint32_t a, uint32_t b) {
  return a > b ? (uint64_t(a) << 32) | b : (uint64_t(b) << 32) | a;
}

/// Counts every face side under its undirected key (a face passing an edge
/// twice counts twice).
VRD_API EdgeUseMap buildEdgeMap(const std::vector<MeshFace>& faces);

/// The contents of buildEdgeMap as two flat arrays: every undirected edge
/// key once, ascending, and the number of face sides along it.
VRD_API void collectEdgeUses(const std::vector<MeshFace>& faces, std::vector<uint64_t>& keys,
                             std::vector<uint32_t>& uses);

/// Searches the faces of \p faceSets[a] in set order, each in corner order,
/// for the first edge joining a and b either way: (true, that edge's layer-10
/// value or kNoIndex without the layer), or (false, kNoIndex).
VRD_API std::pair<bool, uint32_t> findEdgeTagSet(uint32_t a, uint32_t b, const std::vector<IndexList>& faceSets,
                                                 const std::vector<MeshFace>& faces);

/// One undirected edge with every face side along it.
struct VRD_API MeshEdge {
  uint32_t mV0 = 0; ///< the smaller vertex index
  uint32_t mV1 = 0; ///< the larger
  /// 1 when the side that created the record ran from mV1 to mV0.
  uint8_t mReversed = 0;
  IndexList mFaceIndices;
};

/// A selection of vertices (one bit per vertex).
using VertexSelection = boost::dynamic_bitset<uint32_t>;
/// Edge keys an edge map is limited to.
using EdgeKeyFilter = std::unordered_set<uint64_t>;

/// The undirected edges of a mesh's faces in order of first use, built for
/// one operation (stale after any change of the faces).
class VRD_API MeshEdgeMap {
public:
  const std::vector<MeshFace>* mFaces;
  std::vector<MeshEdge> mEdges;
  std::map<uint64_t, uint64_t> mIndex;

  /// Every edge of the faces; with a selection, mode 0 keeps edges with one
  /// selected end, mode 1 edges with both; with a filter only its keys.
  MeshEdgeMap(const Mesh& mesh, const VertexSelection* selection, int mode, const EdgeKeyFilter* filter);

  void addAllEdges(const VertexSelection* selection, int mode, const EdgeKeyFilter* filter);
  /// Adds the side from corner j of face i to the next corner.
  void addEdge(uint32_t i, uint32_t j, const VertexSelection* selection, int mode, const EdgeKeyFilter* filter);
};

} // namespace util

#endif // UTIL_MESHEDGES_H
