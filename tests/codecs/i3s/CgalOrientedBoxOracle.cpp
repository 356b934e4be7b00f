//===- tests/codecs/i3s/CgalOrientedBoxOracle.cpp - CGAL's oriented boxes -===//
#include "CgalOrientedBoxOracle.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Optimal_bounding_box/oriented_bounding_box.h>

namespace vrdtest {

// Passes the points through CGAL's near-optimal box search and returns the eight corners in the
// order CGAL writes them, so the volume need not be the exact minimum.
std::array<std::array<double, 3>, 8> cgalOrientedBox(const std::vector<std::array<double, 3>>& points) {
  using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
  std::vector<Kernel::Point_3> input;
  input.reserve(points.size());
  for (const auto& p : points)
    input.emplace_back(p[0], p[1], p[2]);
  std::array<Kernel::Point_3, 8> corners;
  // Searching over the convex hull drops interior points, which cannot affect an enclosing box.
  CGAL::oriented_bounding_box(input, corners, CGAL::parameters::use_convex_hull(true));
  std::array<std::array<double, 3>, 8> out;
  // This kernel stores coordinates as double, so the copy rounds nothing.
  for (size_t i = 0; i < 8; ++i)
    out[i] = {corners[i].x(), corners[i].y(), corners[i].z()};
  return out;
}

} // namespace vrdtest
