//===- tests/core/shapeops/CgalOrientationOracle.cpp - CGAL on solid orientation ===//
#include "CgalOrientationOracle.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/orientation.h>
#include <CGAL/Surface_mesh.h>
#include <CGAL/boost/graph/helpers.h>

#include <map>
#include <stdexcept>

namespace vrdtest {

// Welds equal corner positions into shared vertices, builds a CGAL surface mesh from the
// triangles, and asks CGAL for its orientation only once every face is accepted and no border is
// left.
bool cgalIsOutwardOriented(const std::vector<std::array<double, 3>>& points,
                           const std::vector<std::array<uint32_t, 3>>& triangles) {
  using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
  using SurfaceMesh = CGAL::Surface_mesh<Kernel::Point_3>;
  SurfaceMesh mesh;
  // Keys compare exactly, without tolerance: corners that differ in the last bit stay separate
  // vertices and leave a border between their faces.
  std::map<std::array<double, 3>, SurfaceMesh::Vertex_index> byPosition;
  // Runs parallel to points, so triangle indices work unchanged: if points 0 and 3 coincide,
  // vertices[3] equals vertices[0].
  std::vector<SurfaceMesh::Vertex_index> vertices;
  for (const auto& p : points) {
    const auto found = byPosition.find(p);
    if (found != byPosition.end()) {
      vertices.push_back(found->second);
      continue;
    }
    const SurfaceMesh::Vertex_index v = mesh.add_vertex(Kernel::Point_3(p[0], p[1], p[2]));
    byPosition.emplace(p, v);
    vertices.push_back(v);
  }
  // Each index must be below points.size(), as the lookup is unchecked.
  for (const auto& t : triangles)
    if (mesh.add_face(vertices[t[0]], vertices[t[1]], vertices[t[2]]) == SurfaceMesh::null_face())
      throw std::runtime_error("CGAL refused a triangle");
  // The orientation test requires a closed mesh, so this must come first.
  if (!CGAL::is_closed(mesh))
    throw std::runtime_error("the triangles leave a border");
  return CGAL::Polygon_mesh_processing::is_outward_oriented(mesh);
}

} // namespace vrdtest
