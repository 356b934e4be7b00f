//===- util/mesh/VertexCollapseReducer.h - Reduction by vertex collapse ---===//
//
// Removes vertices of one mesh by moving them onto a neighbour, cheapest
// first: edge length times curvature, with penalties for very sharp or very
// flat corners and a prohibitive one for folding or crossing a face. Open
// borders and faces with holes are locked.
//
//===----------------------------------------------------------------------===//
#ifndef UTIL_MESH_VERTEXCOLLAPSEREDUCER_H
#define UTIL_MESH_VERTEXCOLLAPSEREDUCER_H

#include "util/FaceHoleMap.h"
#include "util/MeshFace.h"
#include "util/Vector.h"

#include <boost/dynamic_bitset.hpp>

#include <cstdint>
#include <vector>

namespace util {

/// The process-wide table behind tabledAcosDegrees, built once on first use.
const std::vector<double>& getCornerAngleTable();
/// acos in degrees through the table: one-degree cells next to 0 degrees,
/// much finer elsewhere; a cell reads as its larger angle. \p u is clamped
/// to [-1, 1]; NaN gives NaN.
double tabledAcosDegrees(double u);

class VertexCollapseReducer {
public:
  /// A collapse at or above this cost is never made.
  static constexpr double kProhibitiveCost = 1000.0;

  /// An entry of the collapse queue: the cost it was queued at and when.
  struct QueueEntry {
    double mCost;
    uint64_t mOrder;
    uint32_t mVertex;
  };

  struct VertexState {
    uint8_t mInvalid = 1;
    uint32_t mTarget = 0;
    double mCost = 0.0;
  };

  /// Locks the vertices of edges used by one face and those of faces with
  /// holes (and of their holes), then queues every other vertex.
  VertexCollapseReducer(const std::vector<Vector3<double>>& coords, std::vector<MeshFace>& faces,
                        const FaceHoleMap& holes);

  /// Collapses at most \p n vertices; answers how many went. Faces are
  /// emptied or lose corners in place; the caller compacts.
  uint64_t reduce(uint64_t n);

  /// One angle in degrees per corner measured against \p normal through the
  /// table; corners of faces of four or more that turn against the normal
  /// read above 180.
  static void computeCornerAngles(const MeshFace& face, const std::vector<Vector3<double>>& coords,
                                  const Vector3<double>& normal, std::vector<double>& out);

  const std::vector<VertexState>& getVertexStates() const { return mVertexStates; }
  bool isLocked(uint32_t v) const { return mLocked[v]; }

private:
  void collectNeighbours(uint32_t v, IndexList& out) const;
  void cornerAngleRange(uint32_t v, double& minAngle, double& maxAngle);
  void evaluateVertex(uint32_t v);
  double collapseCost(uint32_t v, uint32_t u, double minAngle, double maxAngle);
  void simulateCollapse(uint32_t v, uint32_t u, const IndexList& shared, double& newMin, double& newMax, bool& flip);
  void collapseVertex(uint32_t v);
  void reevaluateDirty();
  void sharedFaces(uint32_t v, uint32_t u, IndexList& out) const;
  void enqueue(uint32_t v);
  void popFront();

  const std::vector<Vector3<double>>& mCoordsRef;
  std::vector<MeshFace>& mFaceList;
  boost::dynamic_bitset<uint32_t> mLocked;
  std::vector<IndexList> mIncidentFaces;
  std::vector<VertexState> mVertexStates;
  // Queued vertices, cheapest first and, at equal costs, first queued first:
  // a binary heap over (cost, queue order).
  std::vector<QueueEntry> mQueue;
  uint64_t mQueued = 0;
  // Vertices to re-evaluate: a flag per vertex and the list of flagged ones.
  std::vector<uint8_t> mIsDirty;
  std::vector<uint32_t> mDirty;
  // Scratch lists reused between evaluations.
  std::vector<double> mAngles;
  MeshFace mScratch;
  IndexList mNeighbours;
  IndexList mIncidentCopy;
  std::vector<uint32_t> mTouched;
};

} // namespace util

#endif // UTIL_MESH_VERTEXCOLLAPSEREDUCER_H
