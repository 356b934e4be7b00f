//===- bench/massing/CgalMassingPeer.cpp ----------------------------------===//
#include "CgalMassingPeer.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Partition_traits_2.h>
#include <CGAL/Polygon_2.h>
#include <CGAL/Polygon_with_holes_2.h>
#include <CGAL/create_offset_polygons_2.h>
#include <CGAL/create_offset_polygons_from_polygon_with_holes_2.h>
#include <CGAL/create_straight_skeleton_2.h>
#include <CGAL/partition_2.h>

#include <cmath>
#include <iterator>
#include <list>

namespace massing_peer {

namespace {

using Kernel = CGAL::Epick;
using Point = Kernel::Point_2;
using Polygon = CGAL::Polygon_2<Kernel>;

// Corners are copied in ring order, with no closing point and no reorientation, so the caller's
// winding reaches CGAL as it is: outlines must come counter-clockwise and holes clockwise.
Polygon toPolygon(const cgal::Ring& ring) {
  Polygon polygon;
  for (const auto& p : ring)
    polygon.push_back(Point(p.x, p.y));
  return polygon;
}

} // namespace

size_t offsetWithHoles(const cgal::Ring& outer, const std::vector<cgal::Ring>& holes, double distance) {
  CGAL::Polygon_with_holes_2<Kernel> polygon(toPolygon(outer));
  for (const cgal::Ring& hole : holes)
    polygon.add_hole(toPolygon(hole));
  // The sign only picks the side, and CGAL takes the offset as a positive amount: -5 becomes an
  // interior offset of 5, while 5 goes to the exterior call below.
  if (distance <= 0.0)
    return CGAL::create_interior_skeleton_and_offset_polygons_with_holes_2(-distance, polygon, Kernel()).size();
  return CGAL::create_exterior_skeleton_and_offset_polygons_with_holes_2(distance, polygon, Kernel()).size();
}

// Here a positive distance means inward, unlike the signed distance of offsetWithHoles.
size_t interiorOffsetPolygons(const cgal::Ring& ring, double distance) {
  return CGAL::create_interior_skeleton_and_offset_polygons_2(distance, toPolygon(ring), Kernel()).size();
}

size_t interiorSkeletonFaces(const cgal::Ring& ring) {
  std::vector<Point> points;
  for (const auto& p : ring)
    points.emplace_back(p.x, p.y);
  const auto skeleton = CGAL::create_interior_straight_skeleton_2(points.begin(), points.end(), Kernel());
  // CGAL hands back a null pointer when it can't build the skeleton, which counts as 0 faces.
  // Otherwise each edge of the ring has one face, so 100 corners give 100.
  return skeleton ? skeleton->size_of_faces() : 0;
}

size_t largestApproxConvexPart(const cgal::Ring& ring) {
  using Traits = CGAL::Partition_traits_2<Kernel>;
  const Polygon polygon = toPolygon(ring);
  std::list<Traits::Polygon_2> parts;
  CGAL::approx_convex_partition_2(polygon.vertices_begin(), polygon.vertices_end(), std::back_inserter(parts));
  size_t largest = 0;
  // Starting below zero lets even a part of zero area win the first comparison. The strict test
  // then keeps the earlier of two equally large parts.
  double best = -1.0;
  for (const auto& part : parts) {
    const double area = std::fabs(CGAL::to_double(part.area()));
    if (area > best) {
      best = area;
      largest = part.size();
    }
  }
  return largest;
}

} // namespace massing_peer
