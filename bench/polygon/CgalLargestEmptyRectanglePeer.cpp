//===- bench/polygon/CgalLargestEmptyRectanglePeer.cpp - CGAL's empty box -===//
#include "CgalLargestEmptyRectanglePeer.h"

#include <CGAL/Largest_empty_iso_rectangle_2.h>
#include <CGAL/Simple_cartesian.h>

namespace vrdbench {

// Builds a new search over the box on each call. With no points inside, the whole box is the
// answer, so 100 by 60 gives 6000.
double cgalLargestEmptyRectangle(const std::array<double, 2>& low, const std::array<double, 2>& high,
                                 const std::vector<std::array<double, 2>>& points) {
  using Kernel = CGAL::Simple_cartesian<double>;
  CGAL::Largest_empty_iso_rectangle_2<Kernel> search(
      Kernel::Iso_rectangle_2(Kernel::Point_2(low[0], low[1]), Kernel::Point_2(high[0], high[1])));
  for (const auto& p : points)
    search.insert(Kernel::Point_2(p[0], p[1]));
  // Queried once, after all insertions, because each new point can shrink the largest rectangle.
  return CGAL::to_double(search.get_largest_empty_iso_rectangle().area());
}

} // namespace vrdbench
