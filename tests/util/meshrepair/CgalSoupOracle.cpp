//===- tests/util/meshrepair/CgalSoupOracle.cpp - CGAL's polygon soup repair ===//
#include "CgalSoupOracle.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/repair_polygon_soup.h>

namespace vrdtest {

// Copies the soup into CGAL's own point and polygon containers and returns the count CGAL's merge
// reports. The merge edits those copies in place, so the caller's soup stays as it was.
size_t cgalMergeDuplicatePolygons(const std::vector<std::array<double, 3>>& points,
                                  const std::vector<std::vector<uint32_t>>& polygons, bool sameOrientation) {
  using Point = CGAL::Exact_predicates_inexact_constructions_kernel::Point_3;
  std::vector<Point> cgalPoints;
  for (const auto& p : points)
    cgalPoints.emplace_back(p[0], p[1], p[2]);
  std::vector<std::vector<std::size_t>> cgalPolygons;
  for (const auto& polygon : polygons)
    cgalPolygons.emplace_back(polygon.begin(), polygon.end());
  // With erase_all_duplicates off, one polygon of each set survives, so three copies of a face
  // count as 2.
  return CGAL::Polygon_mesh_processing::merge_duplicate_polygons_in_polygon_soup(
      cgalPoints, cgalPolygons,
      CGAL::parameters::require_same_orientation(sameOrientation).erase_all_duplicates(false));
}

} // namespace vrdtest
