//===- util/meshrepair/OverlappingEdgeIndex.cpp - Join partners by their boxes ===//
#include "util/meshrepair/OverlappingEdgeIndex.h"

#include <algorithm>
#include <cmath>

namespace util {

namespace {

constexpr double kPi = 3.141592653589793;
// The angle between two edges is measured to far better than this (radians);
// partners may stray this much further.
constexpr double kAngleSlack = 1e-6;
// Beyond this the tangent is no bound worth bucketing by (about 86 degrees).
constexpr double kLargestStray = 1.5;
// Rounding of distances and positions along an edge, relative to the size
// and place of the mesh.
constexpr double kRoundingSlack = 1e-9;
// About this many cells per edge.
constexpr double kCellsPerEdge = 2.0;

double cellCount(const Vector3<double>& extent, double size) {
  double cells = 1.0;
  for (size_t i = 0; i < 3; ++i)
    cells *= std::max(1.0, std::ceil(extent[i] / size));
  return cells;
}

uint32_t clampedCell(double cell, uint32_t count) {
  if (!(cell >= 0.0))
    return 0;
  if (cell >= double(count - 1))
    return count - 1;
  return uint32_t(cell);
}

} // namespace

OverlappingEdgeIndex::OverlappingEdgeIndex(const std::vector<Vector3<double>>& coords,
                                           const std::vector<MeshFace>& faces, const IndexList& group)
    : mCoords(coords), mFaces(faces), mGroup(group) {}

std::unique_ptr<OverlappingEdgeIndex> OverlappingEdgeIndex::build(const std::vector<Vector3<double>>& coords,
                                                                  const std::vector<MeshFace>& faces,
                                                                  const IndexList& group, double a, double b) {
  // A partner with one end off the line may turn away from running back along
  // the edge by up to pi - b; beyond a right angle it may go anywhere.
  const double stray = kPi - b + kAngleSlack;
  if (!(stray < kLargestStray) || !std::isfinite(a))
    return nullptr;

  Vector3<double> lo(INFINITY, INFINITY, INFINITY), hi(-INFINITY, -INFINITY, -INFINITY);
  size_t edges = 0;
  for (uint32_t f : group) {
    if (f >= faces.size())
      return nullptr;
    for (uint32_t v : faces[f].mVertexIndices) {
      if (v >= coords.size())
        return nullptr;
      const Vector3<double>& p = coords[v];
      if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
        return nullptr;
      for (size_t i = 0; i < 3; ++i) {
        lo[i] = std::min(lo[i], p[i]);
        hi[i] = std::max(hi[i], p[i]);
      }
    }
    edges += faces[f].getCornerCount();
  }
  if (edges == 0)
    return nullptr;

  std::unique_ptr<OverlappingEdgeIndex> index(new OverlappingEdgeIndex(coords, faces, group));
  const Vector3<double> extent = hi - lo;
  const double scale = std::max({extent.x, extent.y, extent.z, std::fabs(lo.x), std::fabs(lo.y), std::fabs(lo.z),
                                 std::fabs(hi.x), std::fabs(hi.y), std::fabs(hi.z)});
  index->mBaseWidening = std::fabs(a) + kRoundingSlack * scale;
  index->mWideningPerLength = std::tan(stray) * (1.0 + kRoundingSlack);
  index->mMin = lo;

  const double largest = std::max({extent.x, extent.y, extent.z});
  double size = largest > 0.0 ? largest : 1.0;
  for (int halvings = 0; halvings < 64 && cellCount(extent, size / 2.0) <= kCellsPerEdge * double(edges); ++halvings)
    size /= 2.0;
  index->mInverseCellSize = 1.0 / size;
  for (size_t i = 0; i < 3; ++i)
    index->mCellCounts[i] = uint32_t(std::max(1.0, std::ceil(extent[i] / size)));
  index->mCells.resize(size_t(index->mCellCounts[0]) * index->mCellCounts[1] * index->mCellCounts[2]);
  index->mCellsOfPosition.resize(group.size());
  for (uint32_t position = 0; position < group.size(); ++position)
    index->insert(position);
  return index;
}

OverlappingEdgeIndex::CellRange OverlappingEdgeIndex::cellsOf(const Vector3<double>& lo,
                                                              const Vector3<double>& hi) const {
  CellRange range;
  for (size_t i = 0; i < 3; ++i) {
    range[i][0] = clampedCell(std::floor((lo[i] - mMin[i]) * mInverseCellSize), mCellCounts[i]);
    range[i][1] = clampedCell(std::floor((hi[i] - mMin[i]) * mInverseCellSize), mCellCounts[i]);
  }
  return range;
}

void OverlappingEdgeIndex::insert(uint32_t position) {
  const MeshFace& face = mFaces[mGroup[position]];
  const uint32_t corners = face.getCornerCount();
  std::vector<uint32_t>& held = mCellsOfPosition[position];
  for (uint32_t m = 0; m < corners; ++m) {
    const Vector3<double>& q0 = mCoords[face.mVertexIndices[m]];
    const Vector3<double>& q1 = mCoords[face.mVertexIndices[(m + 1) % corners]];
    const double widening = mBaseWidening + (q1 - q0).length() * mWideningPerLength;
    Vector3<double> lo, hi;
    for (size_t i = 0; i < 3; ++i) {
      lo[i] = std::min(q0[i], q1[i]) - widening;
      hi[i] = std::max(q0[i], q1[i]) + widening;
    }
    const CellRange r = cellsOf(lo, hi);
    for (uint32_t z = r[2][0]; z <= r[2][1]; ++z)
      for (uint32_t y = r[1][0]; y <= r[1][1]; ++y)
        for (uint32_t x = r[0][0]; x <= r[0][1]; ++x) {
          const uint32_t cell = (z * mCellCounts[1] + y) * mCellCounts[0] + x;
          std::vector<Candidate>& entries = mCells[cell];
          // A cell's entries of one face are appended in one go: the cell is
          // noted once.
          if (entries.empty() || entries.back().first != position)
            held.push_back(cell);
          entries.emplace_back(position, m);
        }
  }
}

void OverlappingEdgeIndex::refresh(uint32_t position) {
  mStale.insert(position);
}

void OverlappingEdgeIndex::rebucket(uint32_t position) {
  for (uint32_t cell : mCellsOfPosition[position]) {
    std::vector<Candidate>& entries = mCells[cell];
    entries.erase(
        std::remove_if(entries.begin(), entries.end(), [position](const Candidate& c) { return c.first == position; }),
        entries.end());
  }
  mCellsOfPosition[position].clear();
  insert(position);
}

void OverlappingEdgeIndex::findCandidates(const Vector3<double>& p0, const Vector3<double>& p1, uint32_t after,
                                          std::vector<Candidate>& out) {
  // Only faces after the asking one are answered: a changed face is
  // re-bucketed once it can be (the face a join grows is mostly the group's
  // first and never needs it).
  for (auto it = mStale.upper_bound(after); it != mStale.end(); it = mStale.erase(it))
    rebucket(*it);
  out.clear();
  Vector3<double> lo, hi;
  for (size_t i = 0; i < 3; ++i) {
    lo[i] = std::min(p0[i], p1[i]);
    hi[i] = std::max(p0[i], p1[i]);
  }
  const CellRange r = cellsOf(lo, hi);
  for (uint32_t z = r[2][0]; z <= r[2][1]; ++z)
    for (uint32_t y = r[1][0]; y <= r[1][1]; ++y)
      for (uint32_t x = r[0][0]; x <= r[0][1]; ++x)
        for (const Candidate& c : mCells[(z * mCellCounts[1] + y) * mCellCounts[0] + x])
          if (c.first > after)
            out.push_back(c);
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
}

} // namespace util
