//===- bench/boolean/CgalFaceTriangulationPeer.h - CGAL's CDT of faces ----===//
#ifndef VRD_BENCH_BOOLEAN_CGALFACETRIANGULATIONPEER_H
#define VRD_BENCH_BOOLEAN_CGALFACETRIANGULATIONPEER_H

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace vrdbench {

/// One face as the triangulation sees it: projected corners and the
/// constraint edges between corner positions.
struct PlanarFace {
  std::vector<std::pair<double, double>> mPoints;
  std::vector<std::pair<uint32_t, uint32_t>> mEdges;
  bool mHasHoles = false;
};

/// Triangulates every face with CGAL's constrained Delaunay triangulation
/// (vertices with their corner position as info, the constraint edges,
/// nesting-level domain marking) and collects each face's triangles as
/// corner positions; answers the triangle count.
size_t cgalTriangulateFaces(const std::vector<PlanarFace>& faces);

} // namespace vrdbench

#endif // VRD_BENCH_BOOLEAN_CGALFACETRIANGULATIONPEER_H
