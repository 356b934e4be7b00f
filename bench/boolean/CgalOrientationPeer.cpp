//===- bench/boolean/CgalOrientationPeer.cpp - CGAL's orientation ---------===//
#include "bench/boolean/CgalOrientationPeer.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>

namespace vrdbench {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;

// Adds +1 for a left turn, -1 for a right turn and 0 for collinear points: (0,0), (1,0), (0,1)
// gives +1. A zero count reads nothing.
int64_t cgalOrientation2dSum(const double* p, size_t count) {
  int64_t sum = 0;
  for (size_t i = 0; i < count; ++i, p += 6)
    sum +=
        int(CGAL::orientation(Kernel::Point_2(p[0], p[1]), Kernel::Point_2(p[2], p[3]), Kernel::Point_2(p[4], p[5])));
  return sum;
}

// Coplanar points add 0; the origin followed by the unit points on x, y and z adds +1.
int64_t cgalOrientation3dSum(const double* p, size_t count) {
  int64_t sum = 0;
  for (size_t i = 0; i < count; ++i, p += 12)
    sum += int(CGAL::orientation(Kernel::Point_3(p[0], p[1], p[2]), Kernel::Point_3(p[3], p[4], p[5]),
                                 Kernel::Point_3(p[6], p[7], p[8]), Kernel::Point_3(p[9], p[10], p[11])));
  return sum;
}

} // namespace vrdbench
