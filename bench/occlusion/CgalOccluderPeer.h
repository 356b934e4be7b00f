//===- bench/occlusion/CgalOccluderPeer.h - CGAL's occluder queries -------===//
//
// The CGAL peer of the occluder query benchmark: per occluder mesh a surface
// with its AABB tree (Side_of_triangle_mesh) built once, asked by
// containment and Polygon_mesh_processing::do_intersect. Its own object
// library keeps CGAL's -frounding-math out of the benchmark unit.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_BENCH_OCCLUSION_CGALOCCLUDERPEER_H
#define VRD_BENCH_OCCLUSION_CGALOCCLUDERPEER_H

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace vrdbench {

struct PeerSurface {
  std::vector<std::array<double, 3>> mPoints;
  std::vector<std::array<uint32_t, 3>> mTriangles;
};

class CgalOccluderPeer {
public:
  /// Builds one surface and its tree per occluder.
  explicit CgalOccluderPeer(const std::vector<PeerSurface>& occluders);
  ~CgalOccluderPeer();

  /// Some occluder whose box meets the query's holds every query vertex and
  /// does not meet its surface.
  bool inside(const PeerSurface& query) const;
  /// Some occluder whose box meets the query's meets its surface, holds a
  /// query vertex, or has a vertex inside the (closed) query.
  bool overlaps(const PeerSurface& query) const;

private:
  struct Impl;
  std::unique_ptr<Impl> mImpl;
};

} // namespace vrdbench

#endif // VRD_BENCH_OCCLUSION_CGALOCCLUDERPEER_H
