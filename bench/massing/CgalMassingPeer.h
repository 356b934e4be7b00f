//===- bench/massing/CgalMassingPeer.h - CGAL's calls behind plain ones ---===//
#ifndef BENCH_MASSING_CGALMASSINGPEER_H
#define BENCH_MASSING_CGALMASSINGPEER_H

#include "util/skeleton/SimpleRing.h"

#include <cstddef>
#include <vector>

namespace massing_peer {

/// CGAL's offset of an outline with holes (interior at |distance| for
/// distance <= 0, exterior otherwise); answers the number of regions.
size_t offsetWithHoles(const cgal::Ring& outer, const std::vector<cgal::Ring>& holes, double distance);
/// create_interior_skeleton_and_offset_polygons_2; answers the polygons' count.
size_t interiorOffsetPolygons(const cgal::Ring& ring, double distance);
/// create_interior_straight_skeleton_2; answers the face count.
size_t interiorSkeletonFaces(const cgal::Ring& ring);
/// approx_convex_partition_2 and the largest part; answers its size.
size_t largestApproxConvexPart(const cgal::Ring& ring);

} // namespace massing_peer

#endif // BENCH_MASSING_CGALMASSINGPEER_H
