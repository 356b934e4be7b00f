//===- util/meshrepair/HoleRepair.h - Hole lists that fit their faces -----===//
//
// The pieces of util::Mesh::fixHoles that the clean-up steps use on their
// own. Faces and holes are projected along the outer face's dominant axis;
// boxes are padded by 8e-4 on every side.
//
//===----------------------------------------------------------------------===//
#ifndef UTIL_MESHREPAIR_HOLEREPAIR_H
#define UTIL_MESHREPAIR_HOLEREPAIR_H

#include "util/BBoxOctree.h"
#include "util/GeometryUtils.h"
#include "util/MeshFace.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace util {

/// Boxes of kept holes (value: face index) and of an outer face's edges
/// (value: the edge's two vertex indices).
using HoleOctree = BBoxOctree<unsigned int, double>;
using EdgeOctree = BBoxOctree<std::pair<unsigned int, unsigned int>, double>;

namespace BBox {
/// Widens \p box by every corner with coordinate \p axis set to 0, then pads
/// it by 8e-4 on every side (also for a face without corners).
BoundingBox& addPointsProjected(BoundingBox& box, const std::vector<Vector3<double>>& coords, const MeshFace& face,
                                int axis);
} // namespace BBox

/// Inserts every edge of \p face (corner i to corner i + 1, cyclic) with the
/// padded box of its two points projected along \p axis.
void addFaceEdgesToOctree(EdgeOctree& tree, const std::vector<Vector3<double>>& coords, const MeshFace& face, int axis);

/// Empties every listed hole whose outer face has no corners, and every hole
/// with corners that reaches outside its outer face, contains one of its
/// corners or crosses it. Nothing is counted or compacted.
void removeHolesOutsideBoundary(std::vector<MeshFace>& faces, const std::vector<Vector3<double>>& coords,
                                const IndexList& holes);

/// The paths fixHoles takes, counted per outer face, for tests: force 1
/// keeps every group on the all-pairs path, force 2 takes the octree path
/// wherever the axes allow it. Per thread; null switches it off.
struct HoleRepairTrace {
  int mForce = 0;
  uint64_t mSimpleGroups = 0;
  uint64_t mOctreeGroups = 0;
};
void setHoleRepairTrace(HoleRepairTrace* trace);

} // namespace util

#endif // UTIL_MESHREPAIR_HOLEREPAIR_H
