//===- bench/occlusion/CgalOccluderPeer.cpp - CGAL's occluder queries -----===//
#include "bench/occlusion/CgalOccluderPeer.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/intersection.h>
#include <CGAL/Side_of_triangle_mesh.h>
#include <CGAL/Surface_mesh.h>

#include <algorithm>

namespace vrdbench {

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Surface = CGAL::Surface_mesh<Kernel::Point_3>;
using Side = CGAL::Side_of_triangle_mesh<Surface, Kernel>;
using Box = std::array<double, 6>;

// Handles are collected in the order of mPoints, so a triangle's indices select them directly;
// each index must be below mPoints.size().
Surface surfaceOf(const PeerSurface& mesh) {
  Surface out;
  std::vector<Surface::Vertex_index> vertices;
  for (const auto& p : mesh.mPoints)
    vertices.push_back(out.add_vertex(Kernel::Point_3(p[0], p[1], p[2])));
  for (const auto& t : mesh.mTriangles)
    out.add_face(vertices[t[0]], vertices[t[1]], vertices[t[2]]);
  return out;
}

Box boxOf(const PeerSurface& mesh) {
  // Starts inverted, so the first point sets both ends of each axis. A mesh with no points keeps
  // this inverted box, which meet rejects.
  Box b{1e308, 1e308, 1e308, -1e308, -1e308, -1e308};
  for (const auto& p : mesh.mPoints)
    for (int a = 0; a < 3; ++a) {
      b[a] = std::min(b[a], p[a]);
      b[a + 3] = std::max(b[a + 3], p[a]);
    }
  return b;
}

bool meet(const Box& a, const Box& b) {
  // Strict comparisons make the boxes closed: x ranges 0 to 1 and 1 to 2 still meet, since 1 > 1
  // is false.
  for (int a3 = 0; a3 < 3; ++a3)
    if (a[a3] > b[a3 + 3] || b[a3] > a[a3 + 3])
      return false;
  return true;
}

// mSide refers to mSurface rather than copying it, so an occluder must stay at its address once
// mSide is set.
struct Occluder {
  Surface mSurface;
  Box mBox;
  std::unique_ptr<Side> mSide;
};

} // namespace

struct CgalOccluderPeer::Impl {
  std::vector<Occluder> mOccluders;
};

CgalOccluderPeer::CgalOccluderPeer(const std::vector<PeerSurface>& occluders) : mImpl(std::make_unique<Impl>()) {
  // Without this reserve a later push_back could reallocate and move the surfaces away from the
  // mSide objects already built on them.
  mImpl->mOccluders.reserve(occluders.size());
  for (const PeerSurface& o : occluders) {
    mImpl->mOccluders.push_back({surfaceOf(o), boxOf(o), nullptr});
    // Built only after the push_back, on the surface in its final place in the vector.
    mImpl->mOccluders.back().mSide = std::make_unique<Side>(mImpl->mOccluders.back().mSurface);
  }
}

// Defined here because destroying the unique_ptr needs the complete Impl.
CgalOccluderPeer::~CgalOccluderPeer() = default;

// One occluder has to hold the whole query by itself; a query split between two adjoining
// occluders answers false.
bool CgalOccluderPeer::inside(const PeerSurface& query) const {
  const Box box = boxOf(query);
  const Surface surface = surfaceOf(query);
  for (const Occluder& o : mImpl->mOccluders) {
    if (!meet(box, o.mBox))
      continue;
    // ON_BOUNDED_SIDE is strict, so a query vertex lying on the occluder's surface fails the test.
    const bool all = std::all_of(query.mPoints.begin(), query.mPoints.end(), [&](const auto& p) {
      return (*o.mSide)(Kernel::Point_3(p[0], p[1], p[2])) == CGAL::ON_BOUNDED_SIDE;
    });
    // Vertices alone do not settle it: around a notch in a concave occluder, a triangle can leave
    // the volume with all three corners inside.
    if (all && !CGAL::Polygon_mesh_processing::do_intersect(surface, o.mSurface))
      return true;
  }
  return false;
}

bool CgalOccluderPeer::overlaps(const PeerSurface& query) const {
  const Box box = boxOf(query);
  const Surface surface = surfaceOf(query);
  std::unique_ptr<Side> querySide;
  for (const Occluder& o : mImpl->mOccluders) {
    if (!meet(box, o.mBox))
      continue;
    if (CGAL::Polygon_mesh_processing::do_intersect(surface, o.mSurface))
      return true;
    // The surfaces do not meet here, so a connected query lies wholly inside or wholly outside and
    // one vertex decides. An empty query never gets this far, because its box meets nothing.
    const auto& p = query.mPoints.front();
    if ((*o.mSide)(Kernel::Point_3(p[0], p[1], p[2])) == CGAL::ON_BOUNDED_SIDE)
      return true;
    // Built for the first occluder that needs the reverse test and kept for the rest of the loop;
    // surface is declared earlier and so outlives it.
    if (!querySide)
      querySide = std::make_unique<Side>(surface);
    if ((*querySide)(o.mSurface.point(*o.mSurface.vertices().begin())) == CGAL::ON_BOUNDED_SIDE)
      return true;
  }
  return false;
}

} // namespace vrdbench
