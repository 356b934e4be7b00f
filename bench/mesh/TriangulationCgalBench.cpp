//===- bench/mesh/TriangulationCgalBench.cpp - The CGAL peer --------------===//
//
// CGAL's Constrained_Delaunay_triangulation_2 with nesting-level domain
// marking on the polygons of TriangulationBench.cpp (same inputs, same
// argument lists): one triangulation per polygon, the triangles inside
// counted. A program of its own because CGAL adds -frounding-math.
//
//===----------------------------------------------------------------------===//
#include "bench/mesh/TriangulationInputs.h"
#include "bench/support/PeakResidentSet.h"

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_face_base_with_info_2.h>
#include <benchmark/benchmark.h>

#include <deque>

namespace {

using namespace vrdbench;
using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using FaceInfoBase = CGAL::Triangulation_face_base_with_info_2<int, Kernel>;
using FaceBase = CGAL::Constrained_triangulation_face_base_2<Kernel, FaceInfoBase>;
using Storage = CGAL::Triangulation_data_structure_2<CGAL::Triangulation_vertex_base_2<Kernel>, FaceBase>;
using CDT = CGAL::Constrained_Delaunay_triangulation_2<Kernel, Storage, CGAL::No_constraint_intersection_tag>;

// Counts by nesting level: the number of constrained edges crossed on the way in from the infinite
// face, so the turning direction of a contour plays no part. For a square with one square hole,
// the outside gets 0, the ring 1 and the hole 2; only the ring's 8 triangles count.
size_t insideTriangles(const Polygon& polygon) {
  CDT cdt;
  std::vector<CDT::Point> points;
  for (const Contour& contour : polygon) {
    points.clear();
    for (const V& p : contour)
      points.emplace_back(p.x, p.y);
    // The last argument closes the contour by joining its last point to its first; a gap would let
    // the fill below leak through. The intersection tag of CDT requires that contours do not
    // cross.
    cdt.insert_constraint(points.begin(), points.end(), true);
  }
  // -1 means not yet reached. The infinite faces need it too, since the fill starts from one of
  // them.
  for (auto f = cdt.all_faces_begin(); f != cdt.all_faces_end(); ++f)
    f->info() = -1;
  std::deque<std::pair<CDT::Face_handle, int>> border{{cdt.infinite_face(), 0}};
  size_t inside = 0;
  while (!border.empty()) {
    auto [start, level] = border.front();
    border.pop_front();
    std::deque<CDT::Face_handle> queue{start};
    while (!queue.empty()) {
      CDT::Face_handle f = queue.front();
      queue.pop_front();
      // Faces are marked when taken out, not when queued, so one can be waiting several times;
      // this skip keeps it from being counted twice.
      if (f->info() != -1)
        continue;
      f->info() = level;
      if (level % 2 == 1 && !cdt.is_infinite(f))
        ++inside;
      for (int i = 0; i < 3; ++i) {
        CDT::Face_handle n = f->neighbor(i);
        if (n->info() != -1)
          continue;
        // Edge (f, i) lies opposite corner i and is the one shared with neighbor(i). Crossing a
        // constraint defers the neighbour to a later fill, one level deeper.
        if (cdt.is_constrained(CDT::Edge(f, i)))
          border.emplace_back(n, level + 1);
        else
          queue.push_back(n);
      }
    }
  }
  return inside;
}

template <int input> void BM_CgalConstrained(benchmark::State& state) {
  PeakResidentSet rss;
  std::vector<Polygon> polygons;
  if (input == 0)
    polygons = quadGrid(uint32_t(state.range(0)));
  else if (input == 1)
    polygons = convexOctagons(uint32_t(state.range(0)));
  else
    polygons = {polygonWithHoles(uint32_t(state.range(0)), uint32_t(state.range(1)))};
  // The inputs are built before the loop; the time covers building, marking and destroying each
  // triangulation.
  for (auto _ : state) {
    size_t triangles = 0;
    for (const Polygon& polygon : polygons)
      triangles += insideTriangles(polygon);
    benchmark::DoNotOptimize(triangles);
  }
  // The rate counts input polygons, not triangles: a grid of side 32 adds 1024 per iteration.
  state.counters["faces/s"] =
      benchmark::Counter(double(polygons.size()), benchmark::Counter::kIsIterationInvariantRate);
  rss.report(state);
}

BENCHMARK_TEMPLATE(BM_CgalConstrained, 0)->Apply(gridArgs);
BENCHMARK_TEMPLATE(BM_CgalConstrained, 1)->Apply(octagonArgs);
BENCHMARK_TEMPLATE(BM_CgalConstrained, 2)->Apply(holeArgs);

} // namespace
