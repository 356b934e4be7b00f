//===- bench/occlusion/CgalOcclusionPeers.cpp - CGAL's side of the runs ---===//
#include "bench/occlusion/CgalOcclusionPeers.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Gmpzf.h>
#include <CGAL/Homogeneous.h>
#include <CGAL/Polygon_mesh_processing/intersection.h>
#include <CGAL/Polytope_distance_d.h>
#include <CGAL/Polytope_distance_d_traits_3.h>
#include <CGAL/Side_of_triangle_mesh.h>
#include <CGAL/Surface_mesh.h>
#include <CGAL/box_intersection_d.h>

#include <cmath>

namespace vrdbench {

namespace {

using Epick = CGAL::Exact_predicates_inexact_constructions_kernel;
using SurfaceMesh = CGAL::Surface_mesh<Epick::Point_3>;
using Box = CGAL::Box_intersection_d::Box_d<double, 3>;

// Shared by the containment and surface tests below. Points go in first because the triangles
// address them by position in the input.
SurfaceMesh buildMesh(const std::vector<PeerPoint>& points, const std::vector<PeerTriangle>& triangles) {
  SurfaceMesh mesh;
  std::vector<SurfaceMesh::Vertex_index> vertices;
  for (const auto& p : points)
    vertices.push_back(mesh.add_vertex(Epick::Point_3(p[0], p[1], p[2])));
  for (const auto& t : triangles)
    mesh.add_face(vertices[t[0]], vertices[t[1]], vertices[t[2]]);
  return mesh;
}

std::vector<Box> cgalBoxes(const std::vector<PeerBox>& boxes) {
  std::vector<Box> out;
  out.reserve(boxes.size());
  for (const PeerBox& b : boxes) {
    // A PeerBox stores its three minima before its three maxima, the two corners that Box_d takes.
    double lo[3] = {b[0], b[1], b[2]}, hi[3] = {b[3], b[4], b[5]};
    out.emplace_back(lo, hi);
  }
  return out;
}

} // namespace

size_t cgalBoxIntersections(const std::vector<PeerBox>& entries, const std::vector<PeerBox>& queries) {
  // Local, mutable copies are needed because box_intersection_d reorders the ranges it is given.
  std::vector<Box> a = cgalBoxes(entries), b = cgalBoxes(queries);
  size_t pairs = 0;
  // The callback runs once per intersecting pair with one box from each range, so pairs within
  // entries or within queries are not counted. Boxes are closed by default, so touching ones
  // count.
  CGAL::box_intersection_d(a.begin(), a.end(), b.begin(), b.end(), [&pairs](const Box&, const Box&) { ++pairs; });
  return pairs;
}

size_t cgalPointsInside(const std::vector<PeerPoint>& points, const std::vector<PeerTriangle>& triangles,
                        const std::vector<PeerPoint>& queries) {
  const SurfaceMesh mesh = buildMesh(points, triangles);
  // Keeps a reference to mesh, which must outlive it; all queries share this one object and its
  // search tree.
  const CGAL::Side_of_triangle_mesh<SurfaceMesh, Epick> side(mesh);
  size_t inside = 0;
  for (const auto& q : queries)
    inside += side(Epick::Point_3(q[0], q[1], q[2])) == CGAL::ON_BOUNDED_SIDE;
  return inside;
}

// Measures between the convex hulls of the two point sets, not between nearest input points, and
// gives 0 where the hulls overlap. Each set needs at least one point.
double cgalPolytopeDistance(const std::vector<PeerPoint>& a, const std::vector<PeerPoint>& b) {
  using Kernel = CGAL::Homogeneous<double>;
  using Traits = CGAL::Polytope_distance_d_traits_3<Kernel, CGAL::Gmpzf, double>;
  std::vector<Kernel::Point_3> pa, pb;
  // The fourth coordinate is the homogeneous weight; 1.0 leaves x, y and z at their plain values.
  for (const auto& p : a)
    pa.emplace_back(p[0], p[1], p[2], 1.0);
  for (const auto& p : b)
    pb.emplace_back(p[0], p[1], p[2], 1.0);
  const CGAL::Polytope_distance_d<Traits> distance(pa.begin(), pa.end(), pb.begin(), pb.end());
  // The solver holds the squared distance as an exact fraction, whose parts are turned into
  // doubles before dividing. Single points (0, 0, 0) and (3, 4, 0) give a square of 25 and the
  // answer 5.
  return std::sqrt(CGAL::to_double(distance.squared_distance_numerator()) /
                   CGAL::to_double(distance.squared_distance_denominator()));
}

bool cgalSurfacesIntersect(const std::vector<PeerPoint>& pa, const std::vector<PeerTriangle>& ta,
                           const std::vector<PeerPoint>& pb, const std::vector<PeerTriangle>& tb) {
  namespace params = CGAL::parameters;
  // One option set per mesh. With the bounded sides left out only the surfaces are compared, so a
  // small cube floating inside a larger one answers false.
  return CGAL::Polygon_mesh_processing::do_intersect(buildMesh(pa, ta), buildMesh(pb, tb),
                                                     params::do_overlap_test_of_bounded_sides(false),
                                                     params::do_overlap_test_of_bounded_sides(false));
}

} // namespace vrdbench
