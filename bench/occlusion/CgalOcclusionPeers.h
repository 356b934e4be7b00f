//===- bench/occlusion/CgalOcclusionPeers.h - CGAL's side of the runs -----===//
//
// The CGAL peers of the occlusion geometry benchmarks, compiled in their own
// object library so that CGAL's -frounding-math stays out of the benchmark
// unit that instantiates the octree.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_BENCH_OCCLUSION_CGALOCCLUSIONPEERS_H
#define VRD_BENCH_OCCLUSION_CGALOCCLUSIONPEERS_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vrdbench {

using PeerBox = std::array<double, 6>;
using PeerPoint = std::array<double, 3>;
using PeerTriangle = std::array<uint32_t, 3>;

/// box_intersection_d of the entries against the queries (closed boxes):
/// the number of overlapping pairs.
size_t cgalBoxIntersections(const std::vector<PeerBox>& entries, const std::vector<PeerBox>& queries);

/// Side_of_triangle_mesh built on the mesh (its tree included), then asked
/// for every query: the number of points inside.
size_t cgalPointsInside(const std::vector<PeerPoint>& points, const std::vector<PeerTriangle>& triangles,
                        const std::vector<PeerPoint>& queries);

/// Polytope_distance_d (exact arithmetic) of two corner sets.
double cgalPolytopeDistance(const std::vector<PeerPoint>& a, const std::vector<PeerPoint>& b);

/// Polygon_mesh_processing::do_intersect of two surfaces (meshes built in
/// the call).
bool cgalSurfacesIntersect(const std::vector<PeerPoint>& pa, const std::vector<PeerTriangle>& ta,
                           const std::vector<PeerPoint>& pb, const std::vector<PeerTriangle>& tb);

} // namespace vrdbench

#endif // VRD_BENCH_OCCLUSION_CGALOCCLUSIONPEERS_H
