//===- tests/util/mesh/CgalVolumeOracle.cpp - CGAL as a mesh oracle -------===//
#include "CgalVolumeOracle.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/measure.h>
#include <CGAL/Polygon_mesh_processing/orientation.h>
#include <CGAL/Surface_mesh.h>

#include <stdexcept>

namespace vrdtest {

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using SurfaceMesh = CGAL::Surface_mesh<Kernel::Point_3>;

// Turns plain point and triangle arrays into a CGAL surface mesh, then asks
// Polygon_mesh_processing for its volume or its orientation. Both entry points build a fresh mesh
// through the one helper here, so they share its input rules and throw alike.
SurfaceMesh buildSurfaceMesh(const std::vector<std::array<double, 3>>& points,
                             const std::vector<std::array<uint32_t, 3>>& triangles) {
  SurfaceMesh mesh;
  // CGAL's handles in input order, so that a corner index finds its vertex by position; every
  // index in a triangle has to be below points.size().
  std::vector<SurfaceMesh::Vertex_index> vertices;
  for (const auto& p : points)
    vertices.push_back(mesh.add_vertex(Kernel::Point_3(p[0], p[1], p[2])));
  // Two triangles may share an edge only in opposite directions: after (0, 1, 2), the triangle (0,
  // 1, 3) runs along 0-1 the same way again and comes back as null_face.
  for (const auto& t : triangles)
    if (mesh.add_face(vertices[t[0]], vertices[t[1]], vertices[t[2]]) == SurfaceMesh::null_face())
      throw std::runtime_error("CGAL refused a triangle");
  return mesh;
}

} // namespace

double cgalTriangleMeshVolume(const std::vector<std::array<double, 3>>& points,
                              const std::vector<std::array<uint32_t, 3>>& triangles) {
  return CGAL::to_double(CGAL::Polygon_mesh_processing::volume(buildSurfaceMesh(points, triangles)));
}

bool cgalIsOutwardOriented(const std::vector<std::array<double, 3>>& points,
                           const std::vector<std::array<uint32_t, 3>>& triangles) {
  return CGAL::Polygon_mesh_processing::is_outward_oriented(buildSurfaceMesh(points, triangles));
}

} // namespace vrdtest
