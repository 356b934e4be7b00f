//===- tests/util/boolean/CgalDelaunayOracle.cpp - CGAL's in-circle test ---===//
#include "CgalDelaunayOracle.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>

namespace vrdtest {

bool cgalStrictlyInsideCircumcircle(const std::array<double, 2>& p, const std::array<double, 2>& q,
                                    const std::array<double, 2>& r, const std::array<double, 2>& s) {
  using Point = CGAL::Exact_predicates_inexact_constructions_kernel::Point_2;
  // Unlike the oriented test, this one ignores the turn of p, q, r, which must not be collinear.
  // For (0,0), (2,0), (0,2), s = (1,1) gives true; (2,2), on the circle, gives false.
  return CGAL::side_of_bounded_circle(Point(p[0], p[1]), Point(q[0], q[1]), Point(r[0], r[1]), Point(s[0], s[1])) ==
         CGAL::ON_BOUNDED_SIDE;
}

} // namespace vrdtest
