//===- bench/boolean/CgalFaceTriangulationPeer.cpp - CGAL's CDT of faces --===//
#include "bench/boolean/CgalFaceTriangulationPeer.h"

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_face_base_with_info_2.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>

#include <array>

namespace vrdbench {

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using VertexBase = CGAL::Triangulation_vertex_base_with_info_2<uint32_t, Kernel>;
using FaceInfoBase = CGAL::Triangulation_face_base_with_info_2<int, Kernel>;
using FaceBase = CGAL::Constrained_triangulation_face_base_2<Kernel, FaceInfoBase>;
using Storage = CGAL::Triangulation_data_structure_2<VertexBase, FaceBase>;
using Cdt = CGAL::Constrained_Delaunay_triangulation_2<Kernel, Storage, CGAL::No_constraint_intersection_tag>;

} // namespace

// Builds a separate triangulation per face, then floods it from outside to give each triangle a
// nesting level, and keeps triangles by that level. The buffers live outside the loop so that
// their capacity is reused.
size_t cgalTriangulateFaces(const std::vector<PlanarFace>& faces) {
  size_t count = 0;
  std::vector<Cdt::Vertex_handle> handles;
  std::vector<std::array<uint32_t, 3>> triangles;
  std::vector<std::pair<Cdt::Face_handle, int>> border;
  std::vector<Cdt::Face_handle> stack;
  for (const PlanarFace& face : faces) {
    Cdt cdt;
    handles.clear();
    Cdt::Face_handle hint;
    for (uint32_t i = 0; i < face.mPoints.size(); ++i) {
      // The hint starts the point location near the previous corner, which is short for corners
      // listed along a ring.
      const Cdt::Vertex_handle v = cdt.insert(Cdt::Point(face.mPoints[i].first, face.mPoints[i].second), hint);
      v->info() = i;
      hint = v->face();
      handles.push_back(v);
    }
    for (const auto& [s, t] : face.mEdges)
      cdt.insert_constraint(handles[s], handles[t]);
    // Covers the infinite faces too, since the flood starts there; -1 means not yet reached.
    for (auto f = cdt.all_faces_begin(); f != cdt.all_faces_end(); ++f)
      f->info() = -1;
    border.assign(1, {cdt.infinite_face(), 0});
    for (size_t next = 0; next < border.size(); ++next) {
      // Copied rather than bound by reference, because emplace_back below may reallocate border.
      const auto [start, level] = border[next];
      // A face can be queued over several constrained edges, or be reached by the flood itself
      // afterwards. Both sides of an open interior curve thus keep one level, because the flood
      // walks round its end.
      if (start->info() != -1)
        continue;
      start->info() = level;
      stack.assign(1, start);
      while (!stack.empty()) {
        const Cdt::Face_handle f = stack.back();
        stack.pop_back();
        for (int i = 0; i < 3; ++i) {
          const Cdt::Face_handle n = f->neighbor(i);
          if (n->info() != -1)
            continue;
          if (f->is_constrained(i)) {
            border.emplace_back(n, level + 1);
          } else {
            n->info() = level;
            stack.push_back(n);
          }
        }
      }
    }
    triangles.clear();
    // With a hole, the outside is level 0, the ring 1 and the hole 2, so odd levels are kept.
    // Without holes, everything inside the outline counts, even an area closed off by interior
    // edges.
    for (auto f = cdt.finite_faces_begin(); f != cdt.finite_faces_end(); ++f)
      if (face.mHasHoles ? f->info() % 2 == 1 : f->info() >= 1)
        triangles.push_back({f->vertex(0)->info(), f->vertex(1)->info(), f->vertex(2)->info()});
    count += triangles.size();
  }
  return count;
}

} // namespace vrdbench
