//===- tests/util/polygon/CgalConvexPartition.cpp - CGAL's convex partition ===//
#include "CgalConvexPartition.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Partition_traits_2.h>
#include <CGAL/partition_2.h>

#include <iterator>
#include <list>

namespace vrdtest {

std::optional<size_t> cgalOptimalConvexPieceCount(const std::vector<std::array<double, 2>>& ring) {
  using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
  using Traits = CGAL::Partition_traits_2<Kernel>;
  // The order of the ring is kept, since the partition expects counter-clockwise input.
  std::vector<Traits::Point_2> points;
  for (const auto& p : ring)
    points.emplace_back(p[0], p[1]);
  std::list<Traits::Polygon_2> pieces;
  // CGAL signals a violated precondition by throwing, where its checks are compiled in. Turning
  // that into an empty result lets the caller tell a refused ring from a real count.
  try {
    CGAL::optimal_convex_partition_2(points.begin(), points.end(), std::back_inserter(pieces), Traits());
  } catch (const std::exception&) {
    return std::nullopt;
  }
  return pieces.size();
}

} // namespace vrdtest
