//===- bench/cutting/CgalClipPeer.cpp - CGAL's clip and split as the peer -===//
#include "CgalClipPeer.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/clip.h>
#include <CGAL/Polygon_mesh_processing/triangulate_faces.h>
#include <CGAL/Surface_mesh.h>

namespace vrdbench {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using SurfaceMesh = CGAL::Surface_mesh<Kernel::Point_3>;

// The constructor fills the source mesh once and nothing changes it afterwards. Clips and splits
// alter the work mesh in place, so prepare has to run before each measured call; without it a
// second clip would start from what the first one left.
struct CgalClipPeer::State {
  SurfaceMesh mSource;
  SurfaceMesh mWork;
};

CgalClipPeer::CgalClipPeer(const std::vector<std::array<double, 3>>& points,
                           const std::vector<std::array<uint32_t, 3>>& triangles)
    : mState(std::make_unique<State>()) {
  // Keeps the handles in input order, so a triangle's numbers index them directly: {0, 2, 1} joins
  // the first, third and second point. Each number must be below the count of points.
  std::vector<SurfaceMesh::Vertex_index> vertices;
  for (const auto& p : points)
    vertices.push_back(mState->mSource.add_vertex(Kernel::Point_3(p[0], p[1], p[2])));
  for (const auto& t : triangles)
    mState->mSource.add_face(vertices[t[0]], vertices[t[1]], vertices[t[2]]);
}

// Defaulted here because destroying the unique_ptr needs the complete State, which the header only
// declares.
CgalClipPeer::~CgalClipPeer() = default;

void CgalClipPeer::prepare() {
  mState->mWork = mState->mSource;
}

size_t CgalClipPeer::clip(const std::array<double, 4>& plane) {
  // The four numbers are a, b, c, d of ax + by + cz + d = 0, and the negative side stays: {1, 0,
  // 0, -0.5} keeps x <= 0.5.
  CGAL::Polygon_mesh_processing::clip(mState->mWork, Kernel::Plane_3(plane[0], plane[1], plane[2], plane[3]),
                                      CGAL::parameters::clip_volume(true));
  return mState->mWork.number_of_faces();
}

size_t CgalClipPeer::clipSlab(const std::array<double, 4>& first, const std::array<double, 4>& second) {
  clip(first);
  // Without this step the second clip would meet the first cap as CGAL left it, possibly one face
  // with many corners.
  CGAL::Polygon_mesh_processing::triangulate_faces(mState->mWork);
  return clip(second);
}

size_t CgalClipPeer::clipByMesh(const std::vector<std::array<double, 3>>& points,
                                const std::vector<std::array<uint32_t, 3>>& triangles) {
  // Built anew in every call, because CGAL may refine the clipper along the intersection too; a
  // caller's timing therefore includes this construction.
  SurfaceMesh clipper;
  std::vector<SurfaceMesh::Vertex_index> vertices;
  for (const auto& p : points)
    vertices.push_back(clipper.add_vertex(Kernel::Point_3(p[0], p[1], p[2])));
  for (const auto& t : triangles)
    clipper.add_face(vertices[t[0]], vertices[t[1]], vertices[t[2]]);
  CGAL::Polygon_mesh_processing::clip(mState->mWork, clipper);
  return mState->mWork.number_of_faces();
}

size_t CgalClipPeer::split(const std::array<double, 4>& plane) {
  CGAL::Polygon_mesh_processing::split(mState->mWork, Kernel::Plane_3(plane[0], plane[1], plane[2], plane[3]));
  return mState->mWork.number_of_faces();
}

} // namespace vrdbench
