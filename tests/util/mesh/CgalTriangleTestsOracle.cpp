//===- tests/util/mesh/CgalTriangleTestsOracle.cpp - CGAL on triangle tests ===//
#include "CgalTriangleTestsOracle.h"

#include <CGAL/AABB_face_graph_triangle_primitive.h>
#include <CGAL/AABB_traits.h>
#include <CGAL/AABB_tree.h>
#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/intersection.h>
#include <CGAL/Side_of_triangle_mesh.h>
#include <CGAL/Surface_mesh.h>
#include <CGAL/convex_hull_3.h>
#include <CGAL/squared_distance_3.h>

#include <stdexcept>

namespace vrdtest {

namespace {

using Epick = CGAL::Exact_predicates_inexact_constructions_kernel;
using Epeck = CGAL::Exact_predicates_exact_constructions_kernel;
using SurfaceMesh = CGAL::Surface_mesh<Epick::Point_3>;

// Vertices are added in point order, so the table turns a triangle's indices straight into mesh
// handles; each index must be below points.size(). Points at equal positions stay separate
// vertices, so triangles are joined only where they share indices. CGAL returns the null face when
// a triangle would break the mesh's manifold connectivity, and that ends the build with an
// exception.
SurfaceMesh buildMesh(const std::vector<OraclePoint>& points, const std::vector<OracleTriangle>& triangles) {
  SurfaceMesh mesh;
  std::vector<SurfaceMesh::Vertex_index> vertices;
  for (const auto& p : points)
    vertices.push_back(mesh.add_vertex(Epick::Point_3(p[0], p[1], p[2])));
  for (const auto& t : triangles)
    if (mesh.add_face(vertices[t[0]], vertices[t[1]], vertices[t[2]]) == SurfaceMesh::null_face())
      throw std::runtime_error("CGAL refused a triangle");
  return mesh;
}

// Corners are t[first] to t[first + 2], so first is 0 or 3 for the two triangles of a six-point
// row. Doubles convert to this kernel without rounding.
Epeck::Triangle_3 exactTriangle(const std::array<OraclePoint, 6>& t, int first) {
  auto p = [&](int i) { return Epeck::Point_3(t[i][0], t[i][1], t[i][2]); };
  return Epeck::Triangle_3(p(first), p(first + 1), p(first + 2));
}

} // namespace

std::vector<OracleSide> cgalSidesOfMesh(const std::vector<OraclePoint>& points,
                                        const std::vector<OracleTriangle>& triangles,
                                        const std::vector<OraclePoint>& queries) {
  using Primitive = CGAL::AABB_face_graph_triangle_primitive<SurfaceMesh>;
  using Tree = CGAL::AABB_tree<CGAL::AABB_traits<Epick, Primitive>>;
  const SurfaceMesh mesh = buildMesh(points, triangles);
  // The tree and the side test both refer to mesh rather than own it, so mesh has to outlive them.
  Tree tree(faces(mesh).first, faces(mesh).second, mesh);
  tree.accelerate_distance_queries();
  const CGAL::Side_of_triangle_mesh<SurfaceMesh, Epick> side(mesh);
  std::vector<OracleSide> out;
  for (const auto& q : queries) {
    const Epick::Point_3 p(q[0], q[1], q[2]);
    const CGAL::Bounded_side s = side(p);
    // The side becomes 1 inside, 0 on the surface and -1 outside. The distance is squared and
    // carries no sign, so a point 2 outside a face gives {-1, 4}.
    out.push_back({s == CGAL::ON_BOUNDED_SIDE ? 1 : (s == CGAL::ON_BOUNDARY ? 0 : -1), tree.squared_distance(p)});
  }
  return out;
}

void cgalConvexHull(const std::vector<OraclePoint>& points, std::vector<OraclePoint>& hullPoints,
                    std::vector<OracleTriangle>& triangles) {
  // The input is copied before the outputs are cleared.
  std::vector<Epick::Point_3> in;
  for (const auto& p : points)
    in.emplace_back(p[0], p[1], p[2]);
  SurfaceMesh hull;
  CGAL::convex_hull_3(in.begin(), in.end(), hull);
  hullPoints.clear();
  triangles.clear();
  // Points go out in vertex order, which lets v.idx() below serve as a position in hullPoints.
  for (auto v : hull.vertices()) {
    const auto& p = hull.point(v);
    hullPoints.push_back({p.x(), p.y(), p.z()});
  }
  for (auto f : hull.faces()) {
    OracleTriangle t{};
    int i = 0;
    for (auto v : CGAL::vertices_around_face(hull.halfedge(f), hull))
      if (i < 3)
        t[i++] = uint32_t(v.idx());
    if (i != 3)
      throw std::runtime_error("CGAL hull face is not a triangle");
    triangles.push_back(t);
  }
}

// Triangles are closed sets, so sharing a single corner already counts as intersecting.
bool cgalTrianglesIntersect(const std::array<OraclePoint, 6>& t) {
  return CGAL::do_intersect(exactTriangle(t, 0), exactTriangle(t, 3));
}

// The distance is computed exactly and rounded only by to_double; touching triangles give 0.
double cgalTrianglesSquaredDistance(const std::array<OraclePoint, 6>& t) {
  return CGAL::to_double(CGAL::squared_distance(exactTriangle(t, 0), exactTriangle(t, 3)));
}

// Filled triangles are compared, so one lying wholly inside the other intersects it.
bool cgalTriangles2dIntersect(const std::array<std::array<double, 2>, 6>& t) {
  auto p = [&](int i) { return Epeck::Point_2(t[i][0], t[i][1]); };
  return CGAL::do_intersect(Epeck::Triangle_2(p(0), p(1), p(2)), Epeck::Triangle_2(p(3), p(4), p(5)));
}

bool cgalSurfacesIntersect(const std::vector<OraclePoint>& pa, const std::vector<OracleTriangle>& ta,
                           const std::vector<OraclePoint>& pb, const std::vector<OracleTriangle>& tb) {
  namespace params = CGAL::parameters;
  // With the bounded-side test off for both meshes, only the surfaces count: a cube of edge 1
  // floating inside a cube of edge 3 gives false.
  return CGAL::Polygon_mesh_processing::do_intersect(buildMesh(pa, ta), buildMesh(pb, tb),
                                                     params::do_overlap_test_of_bounded_sides(false),
                                                     params::do_overlap_test_of_bounded_sides(false));
}

} // namespace vrdtest
