//===- bench/polygon/CgalLargestEmptyRectanglePeer.h - CGAL's empty box ---===//
#ifndef VRD_BENCH_POLYGON_CGALLARGESTEMPTYRECTANGLEPEER_H
#define VRD_BENCH_POLYGON_CGALLARGESTEMPTYRECTANGLEPEER_H

#include <array>
#include <vector>

namespace vrdbench {

/// The area of CGAL's largest empty axis-parallel rectangle among \p points
/// inside the box from \p low to \p high, point conversion included. Its
/// own compilation unit keeps CGAL's headers and flags out of the benchmark.
double cgalLargestEmptyRectangle(const std::array<double, 2>& low, const std::array<double, 2>& high,
                                 const std::vector<std::array<double, 2>>& points);

} // namespace vrdbench

#endif // VRD_BENCH_POLYGON_CGALLARGESTEMPTYRECTANGLEPEER_H
