//===- util/mesh/PointOctree.h - Octree over a caller's points ------------===//
#ifndef UTIL_MESH_POINTOCTREE_H
#define UTIL_MESH_POINTOCTREE_H

#include "util/GeometryUtils.h"
#include "util/Octree.h"
#include "util/Vector.h"

#include <map>
#include <memory>
#include <vector>

namespace util {

/// A point of the caller's array (which must not change while the octree
/// exists) and its index.
struct PointOctreeEntry {
  const Vector3<double>* mPoint;
  uint32_t mIndex;
};

struct PointOctreeNode {
  /// Only leaves receive entries, in index order; a large leaf without a
  /// nested octree has them sorted by x instead (mSortedByX), so a query
  /// scans only the entries within its x range.
  std::vector<PointOctreeEntry> mEntries;
  /// Points inserted in the node's subtree.
  uint32_t mPointCount = 0;
  bool mSortedByX = false;
};

/// A fixed-depth octree of points; a leaf holding more than 10000 points
/// (not all of them) gets a nested octree fitted to its own bounds.
class PointOctree : public Octree<PointOctreeNode> {
public:
  using Entry = PointOctreeEntry;

  Vector3<double> mCenter;
  double mHalfSize = 0.0;
  /// Per axis the smallest distance still resolvable at the root cube's faces.
  Vector3<double> mEpsilon;
  std::map<uint64_t, std::unique_ptr<PointOctree>> mSubtrees;

  /// Over the points first .. end, in ascending index order.
  PointOctree(uint32_t depth, const std::vector<Vector3<double>>& points, size_t first);
  PointOctree(uint32_t depth, const std::vector<Entry>& entries);

  /// Appends every entry within \p tolerance of \p p (inclusive).
  void findWithin(const Vector3<double>& p, double tolerance, std::vector<Entry>& out);
  /// The leaves holding entries whose cubes overlap the box, depth first.
  /// Nodes are only read, never created.
  void collectNodesInBox(const BoundingBox& box, uint64_t k, uint32_t level, const Vector3<double>& c, double h,
                         std::vector<uint64_t>& out);
  /// The point's leaf; counts the point in every node on the way.
  uint64_t leafIndexFor(const Vector3<double>& p);

private:
  /// The leaf list of findWithin, kept between queries (an octree is never
  /// shared between threads).
  std::vector<uint64_t> mNodeScratch;
  /// mPointCount of every node slot in one flat array: a search reads the
  /// counts of a node's children from one cache line instead of from eight
  /// separately allocated nodes.
  std::vector<uint32_t> mCounts;

  void build(const std::vector<Entry>& entries);
  void collectOverlappingNodes(const BoundingBox& box, uint64_t k, uint32_t level, const Vector3<double>& c, double h,
                               std::vector<uint64_t>& out);
};

} // namespace util

#endif // UTIL_MESH_POINTOCTREE_H
