//===- tests/core/massing/CgalSetbackOracle.cpp - Exact skeleton offsets --===//
#include "CgalSetbackOracle.h"

#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/Polygon_2.h>
#include <CGAL/create_offset_polygons_2.h>
#include <CGAL/create_straight_skeleton_2.h>

#include <limits>

namespace setback_oracle {

namespace {

using Kernel = CGAL::Epeck;
using Polygon = CGAL::Polygon_2<Kernel>;

Polygon toPolygon(const Ring& ring) {
  Polygon polygon;
  for (const auto& p : ring)
    polygon.push_back(Kernel::Point_2(p.x, p.y));
  return polygon;
}

} // namespace

double firstEventTime(const Ring& ring) {
  const Polygon polygon = toPolygon(ring);
  const auto skeleton =
      CGAL::create_interior_straight_skeleton_2(polygon.vertices_begin(), polygon.vertices_end(), Kernel());
  if (!skeleton)
    return 0.0;
  double first = std::numeric_limits<double>::infinity();
  for (auto v = skeleton->vertices_begin(); v != skeleton->vertices_end(); ++v)
    if (!v->is_contour())
      first = std::min(first, CGAL::to_double(v->time()));
  return first;
}

std::vector<Ring> offsetRings(const Ring& ring, double distance) {
  const Polygon polygon = toPolygon(ring);
  const auto skeleton =
      CGAL::create_interior_straight_skeleton_2(polygon.vertices_begin(), polygon.vertices_end(), Kernel());
  std::vector<Ring> out;
  if (!skeleton)
    return out;
  const auto offsets = CGAL::create_offset_polygons_2<Polygon>(Kernel::FT(distance), *skeleton, Kernel());
  for (const auto& offset : offsets) {
    Ring r;
    for (auto p = offset->vertices_begin(); p != offset->vertices_end(); ++p)
      r.emplace_back(CGAL::to_double(p->x()), CGAL::to_double(p->y()));
    out.push_back(std::move(r));
  }
  return out;
}

} // namespace setback_oracle
