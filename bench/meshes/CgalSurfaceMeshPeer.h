//===- bench/meshes/CgalSurfaceMeshPeer.h - CGAL's surface mesh as peer ---===//
#ifndef VRD_BENCH_MESHES_CGALSURFACEMESHPEER_H
#define VRD_BENCH_MESHES_CGALSURFACEMESHPEER_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vrdbench {

/// Builds a CGAL Surface_mesh from x, y, z per vertex and four corners per
/// quad (add_vertex, add_face); answers its face count. Its own compilation
/// unit keeps CGAL's headers and flags out of the benchmark.
size_t cgalSurfaceMeshFromQuads(const std::vector<double>& coords, const std::vector<uint32_t>& quads);

} // namespace vrdbench

#endif // VRD_BENCH_MESHES_CGALSURFACEMESHPEER_H
