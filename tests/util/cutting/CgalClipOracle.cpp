//===- tests/util/cutting/CgalClipOracle.cpp - CGAL's clip as an oracle ---===//
#include "CgalClipOracle.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/clip.h>
#include <CGAL/Polygon_mesh_processing/measure.h>
#include <CGAL/Surface_mesh.h>

#include <stdexcept>

namespace vrdtest {

// Rebuilds the indexed triangles as a CGAL surface mesh, clips that local copy in place and
// measures what is left. Indices are used unchecked, so each must be below the number of points.
double cgalClippedVolume(const std::vector<std::array<double, 3>>& points,
                         const std::vector<std::array<uint32_t, 3>>& triangles, const std::array<double, 4>& plane) {
  using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
  using SurfaceMesh = CGAL::Surface_mesh<Kernel::Point_3>;
  SurfaceMesh mesh;
  std::vector<SurfaceMesh::Vertex_index> vertices;
  for (const auto& p : points)
    vertices.push_back(mesh.add_vertex(Kernel::Point_3(p[0], p[1], p[2])));
  // add_face gives null_face when a triangle would make the mesh non-manifold, for example if two
  // neighbours run along their shared edge in the same direction.
  for (const auto& t : triangles)
    if (mesh.add_face(vertices[t[0]], vertices[t[1]], vertices[t[2]]) == SurfaceMesh::null_face())
      throw std::runtime_error("CGAL refused a triangle");
  // clip keeps the negative side of its plane.
  const Kernel::Plane_3 clipPlane(-plane[0], -plane[1], -plane[2], -plane[3]);
  // With plane {1, 0, 0, -0.5} the negated one reads -x + 0.5 <= 0, so x >= 0.5 stays. clip_volume
  // caps the cut, since volume needs a closed mesh.
  CGAL::Polygon_mesh_processing::clip(mesh, clipPlane, CGAL::parameters::clip_volume(true));
  if (mesh.number_of_faces() == 0)
    return 0.0;
  // The volume is signed: positive only for outward-facing triangles.
  return CGAL::to_double(CGAL::Polygon_mesh_processing::volume(mesh));
}

} // namespace vrdtest
