//===- bench/shapeops/CgalExtrudePeer.h - CGAL's mesh extrusion ----------===//
#ifndef VRD_BENCH_SHAPEOPS_CGALEXTRUDEPEER_H
#define VRD_BENCH_SHAPEOPS_CGALEXTRUDEPEER_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace vrdbench {

/// A CGAL Surface_mesh of separate quads, converted once, and CGAL's
/// Polygon_mesh_processing::extrude_mesh of it by a constant vector into a
/// new mesh. Its own compilation unit keeps CGAL's headers and flags out of
/// the benchmark.
class CgalExtrudePeer {
public:
  CgalExtrudePeer(const std::vector<std::array<double, 3>>& points, const std::vector<std::array<uint32_t, 4>>& quads);
  ~CgalExtrudePeer();
  CgalExtrudePeer(const CgalExtrudePeer&) = delete;
  CgalExtrudePeer& operator=(const CgalExtrudePeer&) = delete;

  /// The face count of the closed solids extrude_mesh makes along (x, y, z).
  size_t extrude(double x, double y, double z) const;

private:
  struct Mesh;
  std::unique_ptr<Mesh> mInput;
};

} // namespace vrdbench

#endif // VRD_BENCH_SHAPEOPS_CGALEXTRUDEPEER_H
