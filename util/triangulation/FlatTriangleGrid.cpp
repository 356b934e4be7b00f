//===- util/triangulation/FlatTriangleGrid.cpp - Triangles seen from above, bucketed ===//
#include "util/triangulation/FlatTriangleGrid.h"

#include "util/MeshAttributeTransfer.h"
#include "util/TriangleMesh.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace util {

namespace {

// Answers point queries against a triangle mesh seen along y by sorting the triangles into a
// uniform grid over x and z. Construction computes a margin per triangle, picks a cell size and
// fills the cell lists. A query first tests the triangles in the point's own cell, then searches
// rings of cells around it for the nearest edge. When no grid could be built, or the point is not
// finite, the query goes to the linear search over the whole mesh instead.
const Vector3<double> kUp(0.0, 1.0, 0.0);

// Rounding in the containment test is a few units in the last place of the
// barycentric coordinates, scaled up by how thin the triangle is; these
// factors are hundreds of times that, so a point the test accepts always
// lies in one of the triangle's cells.
constexpr double kAbsoluteMargin = 1e-12;
constexpr double kSliverMargin = 1e-13;
// Below this doubled area the containment test never accepts; margins of such
// triangles need not grow further.
constexpr double kSmallestHitArea = 5e-6;
// Distances rounded differently from the cell bounds still get their cells
// searched.
constexpr double kRingSlack = 1e-9;
// Buckets per triangle on average, and cells per triangle at most.
constexpr size_t kEntriesPerTriangle = 8;
constexpr size_t kCellsPerTriangle = 4;
// Keeps the limits from being too tight for tiny meshes: one triangle may use 4 + 64 = 68 cells
// and 8 + 64 = 72 entries.
constexpr size_t kFixedAllowance = 64;

bool finite(const Vector3<double>& p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

double hypotXZ(const Vector3<double>& d) {
  return std::sqrt(d.x * d.x + d.z * d.z);
}

// Needs count of at least 1. With 4 cells, -1 gives 0, 2 gives 2 and 7 gives 3, so positions
// beyond the grid land in a border cell.
int64_t clampedCell(double cell, uint32_t count) {
  // Written as a negation so that NaN also gives cell 0 and never reaches the integer conversion.
  if (!(cell >= 0.0))
    return 0;
  if (cell >= double(count - 1))
    return int64_t(count) - 1;
  return int64_t(cell);
}

// Distance in the xz plane, 0 inside the box: with x from 0 to 3, X.x = 5 gives dx = max(-5, 0, 2)
// = 2. Leaving out y can only make it smaller than the full distance, so it serves as a lower
// bound.
double distanceToBox(const Vector3<double>& X, double x0, double x1, double z0, double z1) {
  const double dx = std::max({x0 - X.x, 0.0, X.x - x1});
  const double dz = std::max({z0 - X.z, 0.0, X.z - z1});
  return std::sqrt(dx * dx + dz * dz);
}

} // namespace

FlatTriangleGrid::FlatTriangleGrid(const TriangleMesh& triangles)
    : mTriangles(triangles), mPositions(*triangles.mPositions), mIndices(*triangles.mIndices),
      mTriangleCount(mIndices.size() / 3) {
  // A failed build may leave some members filled. Resetting them puts the object in one known
  // state, and mColumns == 0 is what findWeights() tests to choose the linear search.
  if (!build()) {
    mColumns = mRows = 0;
    mCellStarts.clear();
    mCellTriangles.clear();
    mMargins.clear();
  }
}

// Triangle bounds and query points both go through this function. It never decreases as x grows,
// so a point between a triangle's widened bounds falls within that triangle's column range,
// however the product rounds.
int64_t FlatTriangleGrid::columnOf(double x) const {
  return clampedCell(std::floor((x - mMinX) * mInverseCellSize), mColumns);
}

int64_t FlatTriangleGrid::rowOf(double z) const {
  return clampedCell(std::floor((z - mMinZ) * mInverseCellSize), mRows);
}

// Inclusive range of the cells under the triangle's xz bounding box, widened by its margin. Valid
// only once build() has set the margins, the minimum corner, the cell size and the grid
// dimensions; build() calls it again for each candidate size.
FlatTriangleGrid::CellRange FlatTriangleGrid::cellsOfTriangle(size_t triangle) const {
  const Vector3<double>&a = mPositions[mIndices[3 * triangle]], &b = mPositions[mIndices[3 * triangle + 1]],
        &c = mPositions[mIndices[3 * triangle + 2]];
  const double m = mMargins[triangle];
  return {columnOf(std::min({a.x, b.x, c.x}) - m), columnOf(std::max({a.x, b.x, c.x}) + m),
          rowOf(std::min({a.z, b.z, c.z}) - m), rowOf(std::max({a.z, b.z, c.z}) + m)};
}

// Returns false, leaving queries to the linear search, for a mesh without triangles, an index past
// the positions, a vertex that is not finite (y included) or an extent that overflows.
bool FlatTriangleGrid::build() {
  if (mTriangleCount == 0)
    return false;
  double largest = 0.0;
  for (size_t k = 0; k < 3 * mTriangleCount; ++k) {
    if (mIndices[k] >= mPositions.size())
      return false;
    const Vector3<double>& p = mPositions[mIndices[k]];
    if (!finite(p))
      return false;
    largest = std::max({largest, std::fabs(p.x), std::fabs(p.z)});
  }

  mMargins.resize(mTriangleCount);
  mMinX = mMinZ = std::numeric_limits<double>::infinity();
  mMaxX = mMaxZ = -std::numeric_limits<double>::infinity();
  for (size_t t = 0; t < mTriangleCount; ++t) {
    const Vector3<double>&a = mPositions[mIndices[3 * t]], &b = mPositions[mIndices[3 * t + 1]],
          &c = mPositions[mIndices[3 * t + 2]];
    const Vector3<double> e1 = b - a, e2 = c - a;
    const double l1 = hypotXZ(e1), l2 = hypotXZ(e2), diameter = std::max({l1, l2, hypotXZ(c - b)});
    // Twice the triangle's area in the xz plane. The lower limit also keeps the division below
    // finite for triangles that are vertical or collapsed to a line.
    const double area = std::max(std::fabs(e1.x * e2.z - e1.z * e2.x), kSmallestHitArea);
    mMargins[t] = kAbsoluteMargin * largest + kSliverMargin * diameter * l1 * l2 / area;
    mMinX = std::min(mMinX, std::min({a.x, b.x, c.x}) - mMargins[t]);
    mMaxX = std::max(mMaxX, std::max({a.x, b.x, c.x}) + mMargins[t]);
    mMinZ = std::min(mMinZ, std::min({a.z, b.z, c.z}) - mMargins[t]);
    mMaxZ = std::max(mMaxZ, std::max({a.z, b.z, c.z}) + mMargins[t]);
  }
  const double width = mMaxX - mMinX, depth = mMaxZ - mMinZ;
  if (!std::isfinite(width) || !std::isfinite(depth))
    return false;
  // Magnitude of the coordinates involved, from which findWeights() scales its rounding slack.
  mScale = largest + width + depth;

  // About one cell per triangle; coarser while thin or long triangles would
  // be bucketed too often or the extent is long and narrow.
  const double n = double(mTriangleCount);
  // For 100 triangles over 20 by 5 the size is sqrt(100 / 100) = 1, giving 20 columns and 5 rows.
  // With no depth the width alone is divided: 20 / 100 = 0.2, giving 100 columns and 1 row.
  double size = width * depth > 0.0 ? std::sqrt(width * depth / n) : std::max(width, depth) / n;
  // Catches a size of 0, when all vertices share one xz position at the origin, and a product that
  // overflowed.
  if (!(size > 0.0) || !std::isfinite(size))
    size = 1.0;
  const size_t maxEntries = kEntriesPerTriangle * mTriangleCount + kFixedAllowance;
  const size_t maxCells = kCellsPerTriangle * mTriangleCount + kFixedAllowance;
  for (;;) {
    const double columns = std::max(1.0, std::ceil(width / size)), rows = std::max(1.0, std::ceil(depth / size));
    // Compared as doubles before the conversion to uint32_t, so an extreme ratio of extent to cell
    // size is rejected here rather than converted.
    if (columns * rows > double(maxCells)) {
      size *= 2.0;
      continue;
    }
    mColumns = uint32_t(columns);
    mRows = uint32_t(rows);
    mCellSize = size;
    mInverseCellSize = 1.0 / size;
    size_t entries = 0;
    // Counting stops once the limit is passed, since the size is then rejected anyway.
    for (size_t t = 0; t < mTriangleCount && entries <= maxEntries; ++t) {
      const CellRange r = cellsOfTriangle(t);
      entries += size_t((r.mLastColumn - r.mFirstColumn + 1) * (r.mLastRow - r.mFirstRow + 1));
    }
    // A single cell is accepted whatever the count, because doubling the size further would change
    // nothing; this ends the loop.
    if (entries <= maxEntries || (mColumns == 1 && mRows == 1))
      break;
    size *= 2.0;
  }

  // Counts are stored one place late, so the running sum turns them into start offsets: counts 2,
  // 0, 3 become 0, 2, 2, 5. Cell c then owns the entries from mCellStarts[c] up to, but not
  // including, mCellStarts[c + 1], and an empty cell has equal bounds.
  mCellStarts.assign(size_t(mColumns) * mRows + 1, 0);
  for (size_t t = 0; t < mTriangleCount; ++t) {
    const CellRange r = cellsOfTriangle(t);
    for (int64_t row = r.mFirstRow; row <= r.mLastRow; ++row)
      for (int64_t column = r.mFirstColumn; column <= r.mLastColumn; ++column)
        ++mCellStarts[size_t(row) * mColumns + size_t(column) + 1];
  }
  for (size_t c = 1; c < mCellStarts.size(); ++c)
    mCellStarts[c] += mCellStarts[c - 1];
  mCellTriangles.resize(mCellStarts.back());
  // Write position per cell, kept apart so that mCellStarts survives the filling. Both passes must
  // get the same ranges from cellsOfTriangle(), or entries would spill into the next cell.
  std::vector<uint32_t> fill(mCellStarts.begin(), mCellStarts.end() - 1);
  // Triangles in ascending order, so every cell lists them ascending.
  for (size_t t = 0; t < mTriangleCount; ++t) {
    const CellRange r = cellsOfTriangle(t);
    for (int64_t row = r.mFirstRow; row <= r.mLastRow; ++row)
      for (int64_t column = r.mFirstColumn; column <= r.mLastColumn; ++column)
        mCellTriangles[fill[size_t(row) * mColumns + size_t(column)]++] = uint32_t(t);
  }
  return true;
}

// One cell is enough, because the margins put each triangle into every cell where the containment
// test could accept a point. The ascending lists make the lowest-numbered accepting triangle win.
bool FlatTriangleGrid::findContaining(const Vector3<double>& P, InterpolationWeights& out) const {
  if (P.x < mMinX || P.x > mMaxX || P.z < mMinZ || P.z > mMaxZ)
    return false;
  const size_t cell = size_t(rowOf(P.z)) * mColumns + size_t(columnOf(P.x));
  for (uint32_t c = mCellStarts[cell]; c < mCellStarts[cell + 1]; ++c)
    if (weightsInTriangle(P, kUp, mPositions, mIndices, 3 * size_t(mCellTriangles[c]), out))
      return true;
  return false;
}

// A triangle that spans several cells is offered more than once. This is harmless: a repeat has
// the same distance, triangle and edge, so it does not replace the stored one.
void FlatTriangleGrid::offerCell(const Vector3<double>& X, int64_t column, int64_t row,
                                 NearestTriangleEdge& nearest) const {
  const size_t cell = size_t(row) * mColumns + size_t(column);
  Vector3<double> K;
  for (uint32_t c = mCellStarts[cell]; c < mCellStarts[cell + 1]; ++c) {
    const size_t k = 3 * size_t(mCellTriangles[c]);
    for (size_t edge = 0; edge < 3; ++edge) {
      const double distance =
          distanceToSegment(X, mPositions[mIndices[k + edge]], mPositions[mIndices[k + (edge + 1) % 3]], K);
      // Cells come in no index order: an equal distance goes to the earlier
      // triangle and edge, as in the linear scan.
      if (distance < nearest.mDistance || (distance == nearest.mDistance &&
                                           (k < nearest.mTriangle || (k == nearest.mTriangle && edge < nearest.mEdge))))
        nearest = {k, edge, K, distance};
    }
  }
}

// Lower bound on the distance from X to any triangle listed in none of the searched cells. Such a
// triangle's bounding box lies wholly to one side of the searched rectangle, so four boxes, one
// per side, cover every case. The range may reach past the grid; a side with no cells left is
// skipped, and infinity means that the whole grid was searched.
double FlatTriangleGrid::distanceOutside(const Vector3<double>& X, int64_t column0, int64_t column1, int64_t row0,
                                         int64_t row1) const {
  // The far edges take the larger of the mesh bound and the last cell's end, so rounding in the
  // cell count cannot leave part of the mesh outside the boxes.
  const double x0 = mMinX, x1 = std::max(mMaxX, mMinX + mColumns * mCellSize);
  const double z0 = mMinZ, z1 = std::max(mMaxZ, mMinZ + mRows * mCellSize);
  double outside = std::numeric_limits<double>::infinity();
  if (column0 > 0)
    outside = std::min(outside, distanceToBox(X, x0, mMinX + column0 * mCellSize, z0, z1));
  if (column1 + 1 < int64_t(mColumns))
    outside = std::min(outside, distanceToBox(X, mMinX + (column1 + 1) * mCellSize, x1, z0, z1));
  if (row0 > 0)
    outside = std::min(outside, distanceToBox(X, x0, x1, z0, mMinZ + row0 * mCellSize));
  if (row1 + 1 < int64_t(mRows))
    outside = std::min(outside, distanceToBox(X, x0, x1, mMinZ + (row1 + 1) * mCellSize, z1));
  return outside;
}

void FlatTriangleGrid::findLinear(const Vector3<double>& P, bool outsideByArea, InterpolationWeights& out) const {
  findInterpolationWeights(P, kUp, mTriangles, kUp, out.mIndex[0], out.mIndex[1], out.mIndex[2], out.mWeight[0],
                           out.mWeight[1], out.mWeight[2], outsideByArea);
}

void FlatTriangleGrid::findWeights(const Vector3<double>& P, bool outsideByArea, InterpolationWeights& out) const {
  if (mColumns == 0 || !finite(P)) {
    findLinear(P, outsideByArea, out);
    return;
  }
  if (findContaining(P, out))
    return;

  // Rings of cells around the point's cell until nothing outside them can
  // come as close as the nearest edge found.
  const Vector3<double> X = projectOntoTrianglePlane(P, kUp, mPositions, kUp);
  // If X lies off the grid this is the nearest border cell; the stopping test still holds, since
  // it measures from X itself.
  const int64_t column = columnOf(X.x), row = rowOf(X.z);
  const int64_t lastColumn = int64_t(mColumns) - 1, lastRow = int64_t(mRows) - 1;
  NearestTriangleEdge nearest;
  for (int64_t r = 0;; ++r) {
    const int64_t c0 = column - r, c1 = column + r, r0 = row - r, r1 = row + r;
    const int64_t cc0 = std::max<int64_t>(c0, 0), cc1 = std::min(c1, lastColumn);
    // Rows r0 and r1 include the corners, so the side columns below run only between them. Around
    // cell (5, 5) with r = 1, rows 4 and 6 cover columns 4 to 6, then (4, 5) and (6, 5) complete
    // the 8 cells.
    if (r0 >= 0)
      for (int64_t c = cc0; c <= cc1; ++c)
        offerCell(X, c, r0, nearest);
    // With r = 0 both rows are the same, and the centre cell was already offered above.
    if (r1 <= lastRow && r > 0)
      for (int64_t c = cc0; c <= cc1; ++c)
        offerCell(X, c, r1, nearest);
    for (int64_t rr = std::max<int64_t>(r0 + 1, 0); rr <= std::min(r1 - 1, lastRow); ++rr) {
      if (c0 >= 0)
        offerCell(X, c0, rr, nearest);
      if (c1 <= lastColumn && r > 0)
        offerCell(X, c1, rr, nearest);
    }
    // The comparison is strict, so cells that could hold an edge at an equal distance are still
    // searched and the tie rule in offerCell() sees them. Infinity ends the loop whatever was
    // found, as no cells remain.
    const double outside = distanceOutside(X, c0, c1, r0, r1);
    if (std::isinf(outside) ||
        outside > nearest.mDistance + kRingSlack * (nearest.mDistance + mScale + std::fabs(X.x) + std::fabs(X.z)))
      break;
  }
  weightsFromNearestEdge(X, kUp, mPositions, mIndices, nearest, outsideByArea, out);
}

} // namespace util
