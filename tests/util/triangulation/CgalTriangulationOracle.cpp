//===- tests/util/triangulation/CgalTriangulationOracle.cpp ---------------===//
#include "CgalTriangulationOracle.h"

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_face_base_with_info_2.h>

#include <deque>

namespace vrdtest {

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using VertexBase = CGAL::Triangulation_vertex_base_2<Kernel>;
using FaceInfoBase = CGAL::Triangulation_face_base_with_info_2<int, Kernel>;
using FaceBase = CGAL::Constrained_triangulation_face_base_2<Kernel, FaceInfoBase>;
using Storage = CGAL::Triangulation_data_structure_2<VertexBase, FaceBase>;
using CDT = CGAL::Constrained_Delaunay_triangulation_2<Kernel, Storage, CGAL::No_constraint_intersection_tag>;

/// Flood fill from the infinite face: crossing a constraint raises the
/// nesting level by one; faces at odd levels lie inside the polygon.
void markNesting(CDT& cdt) {
  // Marks each face as not yet visited, the infinite ones included, since the fill starts from one
  // of them and tests this value before entering a face.
  for (auto f = cdt.all_faces_begin(); f != cdt.all_faces_end(); ++f)
    f->info() = -1;
  std::deque<std::pair<CDT::Face_handle, int>> border{{cdt.infinite_face(), 0}};
  // Regions are taken first in, first out, so all of one level is filled before the next and a
  // face gets the fewest constraint crossings that reach it.
  while (!border.empty()) {
    auto [start, level] = border.front();
    border.pop_front();
    // A region is queued once per constrained edge leading into it; only the first entry fills it.
    if (start->info() != -1)
      continue;
    std::deque<CDT::Face_handle> queue{start};
    while (!queue.empty()) {
      CDT::Face_handle f = queue.front();
      queue.pop_front();
      if (f->info() != -1)
        continue;
      f->info() = level;
      for (int i = 0; i < 3; ++i) {
        CDT::Face_handle n = f->neighbor(i);
        if (n->info() != -1)
          continue;
        // Edge (f, i) lies opposite vertex i, so it is the one shared with neighbor(i).
        if (cdt.is_constrained(CDT::Edge(f, i)))
          border.emplace_back(n, level + 1);
        else
          queue.push_back(n);
      }
    }
  }
}

} // namespace

CgalTriangulation cgalTriangulatePolygon(const std::vector<Ring2d>& rings) {
  CDT cdt;
  for (const Ring2d& ring : rings) {
    std::vector<CDT::Point> points;
    for (const auto& p : ring)
      points.emplace_back(p[0], p[1]);
    // The final true closes the ring by joining its last point to its first. The CDT's
    // intersection tag admits no crossing constraints, so rings must not cross.
    cdt.insert_constraint(points.begin(), points.end(), true);
  }
  markNesting(cdt);
  CgalTriangulation result;
  for (auto f = cdt.finite_faces_begin(); f != cdt.finite_faces_end(); ++f) {
    // Outline interior is level 1, a hole 2, a ring inside that hole 3: levels 1 and 3 count.
    if (f->info() % 2 != 1)
      continue;
    ++result.mTriangles;
    result.mArea += CGAL::to_double(cdt.triangle(f).area());
  }
  return result;
}

} // namespace vrdtest
