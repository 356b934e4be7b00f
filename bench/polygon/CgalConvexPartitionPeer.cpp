//===- bench/polygon/CgalConvexPartitionPeer.cpp - CGAL's convex partitions ===//
#include "CgalConvexPartitionPeer.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Partition_traits_2.h>
#include <CGAL/partition_2.h>

#include <iterator>
#include <list>

namespace vrdbench {

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Traits = CGAL::Partition_traits_2<Kernel>;

// Copies the corners in order, which preserves the ring's orientation. The closing edge is
// implied, so the first point must not be repeated at the end.
std::vector<Traits::Point_2> toPoints(const std::vector<std::array<double, 2>>& ring) {
  std::vector<Traits::Point_2> points;
  points.reserve(ring.size());
  for (const auto& p : ring)
    points.emplace_back(p[0], p[1]);
  return points;
}

} // namespace

// Converts the ring on every call, so a caller's timed loop includes that cost. The pieces are
// collected in full although only their number is returned.
size_t cgalApproxConvexPartition(const std::vector<std::array<double, 2>>& ring) {
  const std::vector<Traits::Point_2> points = toPoints(ring);
  std::list<Traits::Polygon_2> pieces;
  CGAL::approx_convex_partition_2(points.begin(), points.end(), std::back_inserter(pieces), Traits());
  return pieces.size();
}

// Does its own conversion too, so the two entries differ only in the partition algorithm they
// call.
size_t cgalGreeneConvexPartition(const std::vector<std::array<double, 2>>& ring) {
  const std::vector<Traits::Point_2> points = toPoints(ring);
  std::list<Traits::Polygon_2> pieces;
  CGAL::greene_approx_convex_partition_2(points.begin(), points.end(), std::back_inserter(pieces), Traits());
  return pieces.size();
}

} // namespace vrdbench
