//===- util/meshrepair/OverlappingEdgeIndex.h - Join partners by their boxes ===//
//
// The edges of one group's faces bucketed in a uniform grid by their boxes,
// each widened by how far from an edge a join partner may reach: the distance
// tolerance plus the edge's length times the tangent of the angle by which
// two partners may stray from running back along each other. An edge whose
// widened box misses another's box never joins it, so scanning the candidates
// in (face, corner) order finds the same first join as scanning every edge.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_UTIL_MESHREPAIR_OVERLAPPINGEDGEINDEX_H
#define VRD_UTIL_MESHREPAIR_OVERLAPPINGEDGEINDEX_H

#include "util/MeshFace.h"
#include "util/Vector.h"

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace util {

class OverlappingEdgeIndex {
public:
  /// A face's place in the group and one of its corners (the edge to the
  /// next corner).
  using Candidate = std::pair<uint32_t, uint32_t>;

  /// Buckets the edges of the faces of \p group as they are now. Answers
  /// null when no widening bounds the partners (an angle \p b of 90 degrees
  /// or less, non-finite input): the caller then scans every edge.
  /// \p coords and \p faces must outlive the index.
  static std::unique_ptr<OverlappingEdgeIndex> build(const std::vector<Vector3<double>>& coords,
                                                     const std::vector<MeshFace>& faces, const IndexList& group,
                                                     double a, double b);

  /// The face at \p position has changed: its edges are re-bucketed as the
  /// face is then before they can next be found.
  void refresh(uint32_t position);

  /// Into \p out (cleared first): the edges of faces after \p after in the
  /// group whose widened boxes meet the box of \p p0 - \p p1, in ascending
  /// (position, corner) order, each once.
  void findCandidates(const Vector3<double>& p0, const Vector3<double>& p1, uint32_t after,
                      std::vector<Candidate>& out);

private:
  OverlappingEdgeIndex(const std::vector<Vector3<double>>& coords, const std::vector<MeshFace>& faces,
                       const IndexList& group);
  using CellRange = std::array<std::array<uint32_t, 2>, 3>;
  CellRange cellsOf(const Vector3<double>& lo, const Vector3<double>& hi) const;
  void insert(uint32_t position);
  void rebucket(uint32_t position);

  const std::vector<Vector3<double>>& mCoords;
  const std::vector<MeshFace>& mFaces;
  const IndexList& mGroup;
  double mBaseWidening = 0.0;
  double mWideningPerLength = 0.0;
  Vector3<double> mMin;
  double mInverseCellSize = 1.0;
  std::array<uint32_t, 3> mCellCounts{{1, 1, 1}};
  std::vector<std::vector<Candidate>> mCells;
  // Per group position, the cells holding its edges.
  std::vector<std::vector<uint32_t>> mCellsOfPosition;
  // Positions whose faces changed since they were bucketed.
  std::set<uint32_t> mStale;
};

} // namespace util

#endif // VRD_UTIL_MESHREPAIR_OVERLAPPINGEDGEINDEX_H
