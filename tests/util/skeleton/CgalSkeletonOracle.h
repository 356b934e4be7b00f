//===- tests/util/skeleton/CgalSkeletonOracle.h - CGAL behind plain calls -===//
//
// The tests' own CGAL skeletons and CGAL's offsets, compiled in an object
// library of their own: CGAL needs -frounding-math, which must not reach the
// units that load the precompiled GoogleTest header.
//
//===----------------------------------------------------------------------===//
#ifndef TESTS_UTIL_SKELETON_CGALSKELETONORACLE_H
#define TESTS_UTIL_SKELETON_CGALSKELETONORACLE_H

#include "util/skeleton/SimpleRing.h"

#include <vector>

namespace skeleton_oracle {

/// How a test damages the skeleton before the check runs.
struct Damage {
  /// Moves the first skeleton node (in CGAL's list order) by this much in +x
  /// beyond the ring's box maximum (0: not moved).
  double mNodeBeyondBox = 0.0;
  /// Turns the bisector of the first non-frame contour vertex by this many
  /// degrees, by rotating its end node around that vertex (0: not turned).
  double mBisectorTurnDegrees = 0.0;
};

/// checkInteriorSkeleton of \p boxRing against the interior skeleton of
/// \p ring after the damage.
bool checkDamagedInteriorSkeleton(const cgal::Ring& ring, const cgal::Ring& boxRing, const Damage& damage);
/// checkExteriorSkeleton of the exterior skeleton of \p ring at \p distance
/// after the damage; mNodeBeyondBox counts beyond the box grown by margin + 1.
bool checkDamagedExteriorSkeleton(const cgal::Ring& ring, double distance, const Damage& damage);

/// One contour vertex of a skeleton: its id and point.
struct ContourVertex {
  int mId;
  double mX;
  double mY;
};
/// The contour vertices of the interior skeleton of an outline with holes,
/// in CGAL's vertex order.
std::vector<ContourVertex> contourVertices(const cgal::Ring& outer, const std::vector<cgal::Ring>& holes);

/// CGAL's own offset of an outline with holes: the interior offset at
/// |distance| for distance <= 0, the exterior one (the frame dropped)
/// otherwise. Every polygon's outline and holes, as rings.
struct OffsetRegion {
  cgal::Ring mOutline;
  std::vector<cgal::Ring> mHoles;
};
std::vector<OffsetRegion> cgalOffset(const cgal::Ring& outer, const std::vector<cgal::Ring>& holes, double distance);

/// CGAL's interior offset polygons of one ring (create_interior_skeleton_
/// and_offset_polygons_2), and its interior skeleton's face count; for the
/// benchmarks.
std::vector<cgal::Ring> cgalInteriorOffsetRings(const cgal::Ring& ring, double distance);
size_t cgalInteriorSkeletonFaceCount(const cgal::Ring& ring);

/// Runs the offset builder over a hand-built skeleton of one edge from a
/// contour vertex to a node at unbounded time; lets its exception out.
void offsetUnboundedSkeleton();

/// Roofs a hand-built skeleton of one edge from a contour vertex to a node
/// at unbounded time as the given attempt; answers whether a mesh came back
/// and lets the kernel's exception out.
bool roofOfUnboundedSkeleton(int attempt);

/// One vertex of an interior skeleton.
struct SkeletonVertex {
  double mX;
  double mY;
  double mTime;
};
/// The vertices of CGAL's interior skeleton of an outline with holes, in
/// CGAL's order; empty when CGAL builds none.
std::vector<SkeletonVertex> interiorSkeletonVertices(const cgal::Ring& outer, const std::vector<cgal::Ring>& holes);

} // namespace skeleton_oracle

#endif // TESTS_UTIL_SKELETON_CGALSKELETONORACLE_H
