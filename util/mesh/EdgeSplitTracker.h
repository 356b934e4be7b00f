//===- util/mesh/EdgeSplitTracker.h - Vertices inserted on cut edges ------===//
//
// A cut that puts a new vertex on a mesh edge leaves a T-junction in the
// face on the other side of the edge. The tracker records, per undirected
// edge, every vertex placed on it and where; afterwards it inserts those
// vertices into every face that still uses the edge or a piece of it, with
// interpolated normals and uvs, so neighbours share their boundary again.
//
// A tracked edge split at s has the pieces (mV0, s) and (s, mV1); a piece
// cut again is tracked itself. The family of an edge is the edge with all
// its tracked pieces, recursively; a root belongs to no other family.
//
// The tracker works on the plain lists of a mesh that the caller passes
// and never invalidates a mesh's lazy data: the caller does that after the
// faces changed. Input the cutters never produce (indices outside the
// lists, a face listed for an edge it lacks, a piece end missing from its
// family) is skipped, never read out of range.
//
//===----------------------------------------------------------------------===//
#ifndef UTIL_MESH_EDGESPLITTRACKER_H
#define UTIL_MESH_EDGESPLITTRACKER_H

#include "util/MeshEdges.h"
#include "util/MeshFace.h"
#include "util/Vector.h"

#include <boost/dynamic_bitset.hpp>

#include <cstdint>
#include <unordered_map>
#include <vector>

/// A vertex lying on an edge: (1 - mT)·P(mV0) + mT·P(mV1) of its edge, or,
/// in a family split list, mT measured along the family's root edge.
struct EdgeSplit {
  uint32_t mVertex = 0;
  double mT = 0.0;
};

/// A tracked undirected edge with the vertices recorded on it, in the order
/// they were added (neither sorted nor checked for repeats).
struct SplitEdge {
  uint32_t mV0 = 0; ///< the smaller vertex index
  uint32_t mV1 = 0; ///< the larger
  std::vector<EdgeSplit> mSplits;
};

/// One tracked edge in the family graph.
struct EdgeFamilyNode {
  /// The tracked pieces of this edge.
  util::IndexList mChildren;
  /// The root of the family (kNoIndex before labelling).
  uint32_t mRoot = util::kNoIndex;
};

/// The families of a tracker: one node per tracked edge, in edge order.
struct EdgeFamilyGraph {
  std::vector<EdgeFamilyNode> mNodes;
  /// Root edge indices, ascending.
  util::IndexList mRoots;
};

/// Root edge index -> its family split list: one entry per distinct vertex
/// of the family, parameters along the root, sorted by (mT, mVertex).
using EdgeFamilyLists = std::unordered_map<uint32_t, std::vector<EdgeSplit>>;

/// A uv set list of a mesh (10 sets).
using UVSetList = std::vector<std::vector<util::Vector2<double>>>;

class EdgeSplitTracker {
public:
  /// The tracked edges in creation order; the position is the edge index.
  std::vector<SplitEdge> mSplitEdges;
  /// Edge key (util::edgeKey) -> edge index, one entry per tracked edge.
  std::unordered_map<uint64_t, uint32_t> mEdgeIndex;

  /// Sets \p index and answers true when edge (a, b) is tracked.
  bool findEdge(uint32_t a, uint32_t b, uint32_t& index) const;
  /// The index of edge (a, b), appended (without splits) when untracked.
  uint32_t getOrAddEdge(uint32_t a, uint32_t b);
  /// Records \p vertex on edge (a, b) at fraction t from a towards b; the
  /// stored parameter is measured from the smaller index.
  void addSplit(uint32_t a, uint32_t b, uint32_t vertex, double t);
  /// The first vertex recorded on edge (a, b) lying closer than 0.0008
  /// (strictly) to \p point; sets \p vertex only when found.
  bool findSplitNear(uint32_t a, uint32_t b, const std::vector<util::Vector3<double>>& coords,
                     const util::Vector3<double>& point, uint32_t& vertex) const;

  EdgeFamilyGraph buildEdgeFamilies() const;
  /// Fills \p list (cleared first) with the family split list of \p root;
  /// the edges walked are added to \p visited when given (sized to the edge
  /// count at least).
  void collectFamilySplits(uint32_t root, std::vector<EdgeSplit>& list,
                           boost::dynamic_bitset<uint32_t>* visited = nullptr) const;
  /// Welds split vertices of one family lying within 0.0008 (inclusive) of
  /// each other: \p remap (cleared first) receives a vertex renumbering over
  /// the coordinates and the tracker is rebuilt in it. Answers whether
  /// \p remap is not empty; the caller applies it to its faces.
  bool mergeCoincidentSplits(const std::vector<util::Vector3<double>>& coords, std::vector<uint32_t>& remap);
  /// Rebuilds the tracker with every vertex v replaced by remap[v] (indices
  /// past the remap stay). \p merged receives the old edges that fell onto
  /// an edge rebuilt before them, \p oldToNew every old edge's new index.
  void remapVertices(const std::vector<uint32_t>& remap, std::vector<uint32_t>& merged,
                     std::vector<uint32_t>& oldToNew);

  /// The entries of \p family strictly between vertices a and b (each the
  /// root's end or a vertex of the list), reparametrised from a (0) to b (1)
  /// and in that order. Empty when an end is neither.
  static void splitsBetween(uint32_t a, uint32_t b, const SplitEdge& root, const std::vector<EdgeSplit>& family,
                            std::vector<EdgeSplit>& out);
  /// Inserts the vertices of \p list (ordered and parametrised from the
  /// edge's mV0 to its mV1) into every face of \p edge, with interpolated
  /// uvs and normals appended to their lists; the split edge's tag set
  /// stays on every piece, new corners get no vertex tags.
  static void insertIntoEdgeFaces(const util::MeshEdge& edge, const std::vector<EdgeSplit>& list,
                                  std::vector<util::MeshFace>& faces, std::vector<util::Vector3<double>>& vertexNormals,
                                  UVSetList& uvSets);
  /// Inserts every family's vertices into the faces using a tracked edge or
  /// a piece of one. Throws std::out_of_range when \p familyLists lacks the
  /// list of a family met (what was inserted before stays).
  void splitFaces(const EdgeFamilyGraph& graph, const EdgeFamilyLists& familyLists, std::vector<util::MeshFace>& faces,
                  std::vector<util::Vector3<double>>& vertexNormals, UVSetList& uvSets) const;
};

#endif // UTIL_MESH_EDGESPLITTRACKER_H
