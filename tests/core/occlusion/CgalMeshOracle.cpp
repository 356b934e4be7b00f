//===- tests/core/occlusion/CgalMeshOracle.cpp - Containment by CGAL ------===//
#include "CgalMeshOracle.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/intersection.h>
#include <CGAL/Side_of_triangle_mesh.h>
#include <CGAL/Surface_mesh.h>

namespace vrdtest {

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Surface = CGAL::Surface_mesh<Kernel::Point_3>;

// Vertices are added in the order of mPoints, so the index triples address the vertices list
// directly.
Surface surfaceOf(const OracleMesh& mesh) {
  Surface out;
  std::vector<Surface::Vertex_index> vertices;
  for (const auto& p : mesh.mPoints)
    vertices.push_back(out.add_vertex(Kernel::Point_3(p[0], p[1], p[2])));
  for (const auto& t : mesh.mTriangles)
    out.add_face(vertices[size_t(t[0])], vertices[size_t(t[1])], vertices[size_t(t[2])]);
  return out;
}

// With all set, this asks whether each vertex is inside and stops at the first that is not;
// without it, one inside vertex is enough. A vertex on the surface itself counts as not inside.
bool anyVertexInside(const Surface& points, const Surface& surface, bool all) {
  const CGAL::Side_of_triangle_mesh<Surface, Kernel> side(surface);
  for (const auto v : points.vertices()) {
    const bool inside = side(points.point(v)) == CGAL::ON_BOUNDED_SIDE;
    if (inside != all)
      return inside;
  }
  return all;
}

} // namespace

bool cgalLiesWithin(const OracleMesh& inner, const OracleMesh& outer) {
  const Surface a = surfaceOf(inner), b = surfaceOf(outer);
  // The vertex test alone would accept an edge that leaves a concave outer surface between two
  // inside corners.
  return anyVertexInside(a, b, true) && !CGAL::Polygon_mesh_processing::do_intersect(a, b);
}

bool cgalSharesVolume(const OracleMesh& a, const OracleMesh& b) {
  const Surface sa = surfaceOf(a), sb = surfaceOf(b);
  // Without a crossing, containment shows in one direction only, so both are asked.
  return CGAL::Polygon_mesh_processing::do_intersect(sa, sb) || anyVertexInside(sa, sb, false) ||
         anyVertexInside(sb, sa, false);
}

} // namespace vrdtest
