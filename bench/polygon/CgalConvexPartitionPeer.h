//===- bench/polygon/CgalConvexPartitionPeer.h - CGAL's convex partitions --===//
#ifndef VRD_BENCH_POLYGON_CGALCONVEXPARTITIONPEER_H
#define VRD_BENCH_POLYGON_CGALCONVEXPARTITIONPEER_H

#include <array>
#include <cstddef>
#include <vector>

namespace vrdbench {

/// CGAL's Hertel-Mehlhorn partition (approx_convex_partition_2) of the
/// counter-clockwise simple ring, or Greene's (greene_approx_...), point
/// conversion included; answers the piece count. Its own compilation unit
/// keeps CGAL's headers and flags out of the benchmark.
size_t cgalApproxConvexPartition(const std::vector<std::array<double, 2>>& ring);
size_t cgalGreeneConvexPartition(const std::vector<std::array<double, 2>>& ring);

} // namespace vrdbench

#endif // VRD_BENCH_POLYGON_CGALCONVEXPARTITIONPEER_H
