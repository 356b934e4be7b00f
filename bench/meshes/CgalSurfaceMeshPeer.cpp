//===- bench/meshes/CgalSurfaceMeshPeer.cpp - CGAL's surface mesh as peer -===//
#include "CgalSurfaceMeshPeer.h"

#include <CGAL/Simple_cartesian.h>
#include <CGAL/Surface_mesh.h>

namespace vrdbench {

// Corners in quads are indices into vertices, which holds handles in input order, so every vertex
// is added before the first face. Twelve coordinates with quad 0, 1, 2, 3 give four vertices and
// answer 1.
size_t cgalSurfaceMeshFromQuads(const std::vector<double>& coords, const std::vector<uint32_t>& quads) {
  using Kernel = CGAL::Simple_cartesian<double>;
  using SurfaceMesh = CGAL::Surface_mesh<Kernel::Point_3>;
  using Vertex = SurfaceMesh::Vertex_index;
  SurfaceMesh mesh;
  std::vector<Vertex> vertices;
  vertices.reserve(coords.size() / 3);
  for (size_t i = 0; i < coords.size(); i += 3)
    vertices.push_back(mesh.add_vertex(Kernel::Point_3(coords[i], coords[i + 1], coords[i + 2])));
  for (size_t i = 0; i < quads.size(); i += 4)
    mesh.add_face(vertices[quads[i]], vertices[quads[i + 1]], vertices[quads[i + 2]], vertices[quads[i + 3]]);
  // Counts faces the mesh accepted: add_face adds nothing where a quad would break the manifold
  // structure, so this can be below quads.size() / 4.
  return mesh.number_of_faces();
}

} // namespace vrdbench
