//===- core/tracking/TrackedMeshAssembler.h - Rejoining tracked pieces ----===//
//
// Puts one root mesh of a subdivision node back together from the pieces
// its children's results made of it: a vertex several pieces took from one
// root vertex is one vertex again, moved by the sum of what the pieces did
// to it; vertices the pieces inserted on one root edge are welded, moved
// with the edge and inserted into the faces along it; on request the root
// elements no piece used come back. Root vertices keep their index, so they
// are found without a search; only inserted vertices are compared.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_TRACKING_TRACKEDMESHASSEMBLER_H
#define VRD_CORE_TRACKING_TRACKEDMESHASSEMBLER_H

#include "core/tracking/ComponentTracker.h"
#include "core/tracking/MeshTracker.h"
#include "util/Material.h"
#include "util/MeshFace.h"
#include "util/TagSetTable.h"
#include "util/Vector.h"
#include "util/mesh/EdgeSplitTracker.h"

#include <boost/dynamic_bitset.hpp>
#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace util {
class Mesh;
} // namespace util

class TrackedMeshAssembler {
public:
  /// Where an assembler vertex started and what the pieces did to it.
  struct VertexRecord {
    util::Vector3<double> mBase{0.0, 0.0, 0.0};
    /// Moves longer than 1e-7, with the piece that made each.
    std::vector<std::pair<util::Vector3<double>, uint32_t>> mDisplacements;
    /// Every piece that had the vertex, repeats kept.
    util::IndexList mPieces;
  };

  /// For root mesh \p root (read, not owned, until build), taking only the
  /// elements of \p meshType (1 faces, 2 lines, 3 points) from the pieces;
  /// \p restoreUnused brings back the root elements no piece used. The
  /// root's vertex and edge tags are gathered.
  TrackedMeshAssembler(const util::Mesh& root, int meshType, bool restoreUnused);
  TrackedMeshAssembler(const TrackedMeshAssembler&) = delete;
  TrackedMeshAssembler& operator=(const TrackedMeshAssembler&) = delete;
  ~TrackedMeshAssembler();

  /// Adds a piece with geometry: \p piece's layer 0 names the vertices of
  /// \p tracker; what it says about vertex and edge tags is collected.
  void addPiece(const util::Mesh& piece, const ComponentTracker& tracker);
  /// Adds a piece whose shape was deleted: its vertices still move shared
  /// root vertices, its root elements count as used.
  void addDeletedPiece(const ComponentTracker& tracker);
  /// The rebuilt mesh, or null when nothing is left; with a \p tracker that
  /// has component trackers, current mesh \p rootMeshIndex of it is told
  /// about the result. Empties the assembler.
  std::unique_ptr<util::Mesh> build(uint32_t rootMeshIndex, boost::intrusive_ptr<MeshTracker>& tracker);
  /// Empties every container.
  void clear();

  /// Moves the root vertices \p tracker has by its positions' offsets from
  /// the root, recording the displacements for piece \p piece; with
  /// \p map (one entry per tracker vertex) its other vertices become new
  /// assembler vertices and \p map receives every tracker vertex's
  /// assembler vertex.
  void mapTrackerVertices(const ComponentTracker& tracker, std::vector<uint32_t>* map, uint32_t piece);
  /// Notes piece \p piece at vertex \p vertex and, when longer than
  /// sqrt(1e-14), its move \p d; a vertex without record is left alone.
  void recordDisplacement(uint32_t vertex, const util::Vector3<double>& d, uint32_t piece);
  /// Queues the assembler's split edges that the piece's splits (over the
  /// piece's tracker vertices, mapped by \p map) lie on as well.
  void markSharedSplitEdges(const EdgeSplitTracker& splits, const std::vector<uint32_t>& map);
  /// Welds the inserted vertices of every queued edge that lie within
  /// 0.0008 of each other, until no merged edge is left to look at.
  void weldSplitVertices();
  /// Moves the inserted vertices \p splits of edge \p edge (t from its
  /// first vertex, ascending) with the pieces that moved the edge.
  void positionSplitVertices(const SplitEdge& edge, const std::vector<EdgeSplit>& splits);
  /// Moves each vertex of \p list to where piece \p piece put the straight
  /// line between anchors \p a and \p b, at its t'.
  void interpolateSplitDisplacements(uint32_t a, uint32_t b, uint32_t piece,
                                     const std::vector<std::pair<uint32_t, double>>& list);

  /// What \p piece says about the tags of its vertices and edges (-1: it
  /// has none where the root has some); \p tagMap takes its sets to the
  /// assembler's table, \p vertexMap its vertices to assembler vertices.
  void collectPieceTags(const util::Mesh& piece, const std::vector<uint32_t>& tagMap,
                        const std::vector<uint32_t>& vertexMap);
  /// Hands the root edge tag of every split root edge of a piece to the
  /// pieces of the edge (over tracker vertices mapped by \p map).
  void inheritRootEdgeTags(const EdgeSplitTracker& splits, const std::vector<uint32_t>& map);
  /// Hands the tag lists of the assembler's split edges down to their
  /// pieces.
  void inheritSplitEdgeTags(const EdgeFamilyGraph& graph, const EdgeFamilyLists& lists);
  /// Along \p chain: the root edge tag of \p family's edge where a piece
  /// has none, and the values of \p list appended to every piece's list.
  void inheritEdgeTagsAlong(const std::vector<uint32_t>& chain, const util::IndexList& list, const SplitEdge& family);

  /// Reduces \p list to one value against the root's \p rootValue: tags
  /// some piece added stay, tags of the root some piece removed (a -1
  /// removes them all) go; the result set is found or added in \p table.
  static void mergeTagValues(util::IndexList& list, uint32_t rootValue, util::TagSetTable& table);

  const std::vector<util::Vector3<double>>& positions() const { return mPositions; }
  const std::vector<util::MeshFace>& records() const { return mRecords; }
  const EdgeSplitTracker& splitTracker() const { return mSplits; }
  /// The vertex's record, or null.
  const VertexRecord* findRecord(uint32_t vertex) const;

private:
  /// Queues split edge \p index unless it is queued already.
  void queueSplitEdge(uint32_t index);
  void addSplitPoints(const EdgeSplitTracker& splits, const std::vector<uint32_t>& map);
  VertexRecord& recordOf(uint32_t vertex, const util::Vector3<double>& base);
  uint32_t ownerOf(uint32_t vertex) const;
  void appendMaterial(const util::Material& material);
  void appendPieceFaces(const util::Mesh& piece, const std::vector<uint32_t>& map, const std::vector<uint32_t>& tagMap);
  void restoreUnusedElements();
  void completeUVsAndNormals();
  void insertSplitVertices();
  void gatherRootTags();
  bool hasRootTags() const { return !mRootEdgeTags.empty() || !mRootVertexTags.empty(); }
  void writeTags();

  const util::Mesh* mRoot;
  int mMeshType;
  bool mRestoreUnused;
  boost::dynamic_bitset<uint32_t> mUsedRootElements;
  std::vector<util::Vector3<double>> mPositions;
  std::vector<util::MeshFace> mRecords;
  std::vector<util::Vector3<double>> mNormals;
  std::vector<std::vector<util::Vector2<double>>> mUVSets;
  util::IndexList mHoles;
  std::vector<util::Material> mMaterials;
  util::IndexList mMaterialStarts;
  util::TagSetTable mTagSets;
  uint32_t mPieceCount = 0;
  EdgeSplitTracker mSplits;
  // Queued split edges in the order they were queued, each once.
  std::vector<uint32_t> mQueue;
  boost::dynamic_bitset<uint32_t> mQueued;
  std::vector<uint32_t> mOwners;
  std::unordered_map<uint32_t, VertexRecord> mVertexRecords;
  std::vector<uint32_t> mRemap;
  std::unordered_map<uint64_t, uint32_t> mRootEdgeTags;
  std::unordered_map<uint32_t, uint32_t> mRootVertexTags;
  std::unordered_map<uint64_t, util::IndexList> mEdgeTagLists;
  std::unordered_map<uint32_t, util::IndexList> mVertexTagLists;
};

#endif // VRD_CORE_TRACKING_TRACKEDMESHASSEMBLER_H
