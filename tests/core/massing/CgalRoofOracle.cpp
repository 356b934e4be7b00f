//===- tests/core/massing/CgalRoofOracle.cpp - Skeleton times of a footprint ===//
#include "CgalRoofOracle.h"

#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/Polygon_2.h>
#include <CGAL/Polygon_with_holes_2.h>
#include <CGAL/create_straight_skeleton_from_polygon_with_holes_2.h>

#include <algorithm>

namespace roof_oracle {

namespace {

using Kernel = CGAL::Epeck;
using Polygon = CGAL::Polygon_2<Kernel>;

Polygon toPolygon(const Ring& ring, bool counterClockwise) {
  Polygon polygon;
  for (const auto& p : ring)
    polygon.push_back(Kernel::Point_2(p.x, p.y));
  if (polygon.is_counterclockwise_oriented() != counterClockwise)
    polygon.reverse_orientation();
  return polygon;
}

} // namespace

double lastEventTime(const Ring& outer, const std::vector<Ring>& holes) {
  CGAL::Polygon_with_holes_2<Kernel> region(toPolygon(outer, true));
  for (const Ring& hole : holes)
    region.add_hole(toPolygon(hole, false));
  const auto skeleton = CGAL::create_interior_straight_skeleton_2(region, Kernel());
  if (!skeleton)
    return -1.0;
  double last = 0.0;
  for (auto v = skeleton->vertices_begin(); v != skeleton->vertices_end(); ++v)
    last = std::max(last, CGAL::to_double(v->time()));
  return last;
}

} // namespace roof_oracle
