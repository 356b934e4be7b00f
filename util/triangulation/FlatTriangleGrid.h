//===- util/triangulation/FlatTriangleGrid.h - Triangles seen from above, bucketed ===//
//
// A uniform grid over the xz extent of a triangle mesh, for the weight search
// of points seen straight down the y axis. It answers exactly what the linear
// findInterpolationWeights answers with direction and normal (0, 1, 0): the
// lowest-index triangle under the point, else the nearest edge with the
// earliest triangle and edge on ties.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_UTIL_TRIANGULATION_FLATTRIANGLEGRID_H
#define VRD_UTIL_TRIANGULATION_FLATTRIANGLEGRID_H

#include "util/triangulation/InterpolationWeights.h"

#include <cstdint>
#include <vector>

namespace util {

class TriangleMesh;

class FlatTriangleGrid {
public:
  /// Buckets the triangles of \p triangles, which must outlive the grid and
  /// stay unchanged. A mesh with non-finite coordinates gets no buckets and
  /// every search runs the linear scan.
  explicit FlatTriangleGrid(const TriangleMesh& triangles);

  /// The weights of \p P viewed along (0, 1, 0).
  /// \pre the mesh has a triangle
  void findWeights(const Vector3<double>& P, bool outsideByArea, InterpolationWeights& out) const;

  /// Cells along x and z; 0 when the grid fell back to the linear scan.
  uint32_t getColumns() const { return mColumns; }
  uint32_t getRows() const { return mRows; }

private:
  struct CellRange {
    int64_t mFirstColumn, mLastColumn, mFirstRow, mLastRow;
  };

  bool build();
  int64_t columnOf(double x) const;
  int64_t rowOf(double z) const;
  CellRange cellsOfTriangle(size_t triangle) const;
  bool findContaining(const Vector3<double>& P, InterpolationWeights& out) const;
  void offerCell(const Vector3<double>& X, int64_t column, int64_t row, NearestTriangleEdge& nearest) const;
  double distanceOutside(const Vector3<double>& X, int64_t column0, int64_t column1, int64_t row0, int64_t row1) const;
  void findLinear(const Vector3<double>& P, bool outsideByArea, InterpolationWeights& out) const;

  const TriangleMesh& mTriangles;
  const std::vector<Vector3<double>>& mPositions;
  const IndexList& mIndices;
  size_t mTriangleCount = 0;
  // Per triangle, how far rounding may let the containment test reach
  // beyond its box.
  std::vector<double> mMargins;
  double mMinX = 0.0, mMinZ = 0.0, mMaxX = 0.0, mMaxZ = 0.0;
  double mCellSize = 1.0, mInverseCellSize = 1.0;
  // Slack that keeps rounding of distances from ending the ring search early.
  double mScale = 0.0;
  uint32_t mColumns = 0, mRows = 0;
  // Cell c holds mCellTriangles[mCellStarts[c] .. mCellStarts[c + 1]), in
  // ascending triangle order.
  std::vector<uint32_t> mCellStarts;
  std::vector<uint32_t> mCellTriangles;
};

} // namespace util

#endif // VRD_UTIL_TRIANGULATION_FLATTRIANGLEGRID_H
