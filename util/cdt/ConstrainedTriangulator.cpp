//===- util/cdt/ConstrainedTriangulator.cpp - Planar CDT through CGAL -----===//
//
// CGAL's constrained Delaunay triangulation over the kernel with exact
// predicates and inexact constructions. Crossing constraints are refused
// (No_constraint_intersection_tag) rather than split: a split would insert
// points the boolean engine does not know. The domain is marked by nesting
// levels, flooding from the infinite face across constraint edges.
//
//===----------------------------------------------------------------------===//
#include "util/cdt/ConstrainedTriangulator.h"

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_face_base_with_info_2.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>

#include <cmath>
#include <vector>

namespace util {

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using VertexBase = CGAL::Triangulation_vertex_base_with_info_2<uint32_t, Kernel>;
using FaceInfoBase = CGAL::Triangulation_face_base_with_info_2<int, Kernel>;
using FaceBase = CGAL::Constrained_triangulation_face_base_2<Kernel, FaceInfoBase>;
using Storage = CGAL::Triangulation_data_structure_2<VertexBase, FaceBase>;
using Cdt = CGAL::Constrained_Delaunay_triangulation_2<Kernel, Storage, CGAL::No_constraint_intersection_tag>;

constexpr int kUnmarked = -1;

/// Nesting level of every face: 0 for the faces reachable from the
/// infinite face without crossing a constraint, one more behind each
/// crossing.
void markNestingLevels(Cdt& cdt) {
  for (auto f = cdt.all_faces_begin(); f != cdt.all_faces_end(); ++f)
    f->info() = kUnmarked;
  std::vector<std::pair<Cdt::Face_handle, int>> border{{cdt.infinite_face(), 0}};
  std::vector<Cdt::Face_handle> stack;
  // Level by level: the faces behind the border of level l get level l + 1.
  for (size_t next = 0; next < border.size(); ++next) {
    const auto [start, level] = border[next];
    if (start->info() != kUnmarked)
      continue;
    start->info() = level;
    stack.assign(1, start);
    while (!stack.empty()) {
      const Cdt::Face_handle f = stack.back();
      stack.pop_back();
      for (int i = 0; i < 3; ++i) {
        const Cdt::Face_handle n = f->neighbor(i);
        if (n->info() != kUnmarked)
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
}

bool build(Cdt& cdt, const std::vector<Vector2<double>>& points,
           const std::vector<std::pair<uint32_t, uint32_t>>& constraintEdges) {
  std::vector<Cdt::Vertex_handle> handles;
  handles.reserve(points.size());
  Cdt::Face_handle hint;
  for (uint32_t i = 0; i < points.size(); ++i) {
    // The triangulation's predicates are undefined on infinities and NaN.
    if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y))
      return false;
    const Cdt::Vertex_handle v = cdt.insert(Cdt::Point(points[i].x, points[i].y), hint);
    v->info() = i;
    hint = v->face();
    handles.push_back(v);
  }
  // A repeated position is one vertex for two points.
  if (cdt.number_of_vertices() != points.size())
    return false;
  for (const auto& [s, t] : constraintEdges) {
    if (s >= handles.size() || t >= handles.size() || s == t)
      return false;
    Cdt::Face_handle f;
    int i;
    // The same edge listed twice is one constraint.
    if (cdt.is_edge(handles[s], handles[t], f, i) && f->is_constrained(i))
      continue;
    cdt.insert_constraint(handles[s], handles[t]);
  }
  return true;
}

} // namespace

bool ConstrainedTriangulator::triangulate(const std::vector<Vector2<double>>& points,
                                          const std::vector<std::pair<uint32_t, uint32_t>>& constraintEdges,
                                          bool withHoles, std::vector<Triangle>& triangles) const {
  triangles.clear();
  Cdt cdt;
  try {
    if (!build(cdt, points, constraintEdges))
      return false;
  } catch (const Cdt::Intersection_of_constraints_exception&) {
    return false;
  } catch (const CGAL::Failure_exception&) {
    return false;
  }
  if (cdt.dimension() < 2)
    return true;
  markNestingLevels(cdt);
  for (auto f = cdt.finite_faces_begin(); f != cdt.finite_faces_end(); ++f) {
    const int level = f->info();
    if (withHoles ? level % 2 == 1 : level >= 1)
      triangles.push_back({f->vertex(0)->info(), f->vertex(1)->info(), f->vertex(2)->info()});
  }
  return true;
}

} // namespace util
