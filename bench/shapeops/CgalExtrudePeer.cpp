//===- bench/shapeops/CgalExtrudePeer.cpp - CGAL's mesh extrusion --------===//
#include "CgalExtrudePeer.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/extrude.h>
#include <CGAL/Surface_mesh.h>

namespace vrdbench {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using SurfaceMesh = CGAL::Surface_mesh<Kernel::Point_3>;

// Holds the CGAL mesh behind the class's opaque pointer. The constructor fills it once and extrude
// only reads it, so repeated calls start from the same input.
struct CgalExtrudePeer::Mesh {
  SurfaceMesh mesh;
};

CgalExtrudePeer::CgalExtrudePeer(const std::vector<std::array<double, 3>>& points,
                                 const std::vector<std::array<uint32_t, 4>>& quads)
    : mInput(std::make_unique<Mesh>()) {
  // Maps each input point index to its CGAL vertex handle. Quad corners index it unchecked, so
  // they must be below points.size().
  std::vector<SurfaceMesh::Vertex_index> vertices;
  vertices.reserve(points.size());
  for (const auto& p : points)
    vertices.push_back(mInput->mesh.add_vertex(Kernel::Point_3(p[0], p[1], p[2])));
  for (const auto& q : quads)
    mInput->mesh.add_face(vertices[q[0]], vertices[q[1]], vertices[q[2]], vertices[q[3]]);
}

// Defaulted here, where Mesh is complete, because unique_ptr needs the full type to delete it.
CgalExtrudePeer::~CgalExtrudePeer() = default;

size_t CgalExtrudePeer::extrude(double x, double y, double z) const {
  SurfaceMesh output;
  CGAL::Polygon_mesh_processing::extrude_mesh(mInput->mesh, output, Kernel::Vector_3(x, y, z));
  return output.number_of_faces();
}

} // namespace vrdbench
