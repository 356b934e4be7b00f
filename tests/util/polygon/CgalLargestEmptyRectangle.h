//===- tests/util/polygon/CgalLargestEmptyRectangle.h - CGAL's empty box --===//
#ifndef VRD_TESTS_UTIL_POLYGON_CGALLARGESTEMPTYRECTANGLE_H
#define VRD_TESTS_UTIL_POLYGON_CGALLARGESTEMPTYRECTANGLE_H

#include <array>
#include <vector>

namespace vrdtest {

/// The area of the largest axis-parallel rectangle inside the box from
/// \p low to \p high that has none of \p points in its interior, by CGAL;
/// its own compilation unit keeps CGAL's headers and flags out of the tests.
double cgalLargestEmptyRectangleArea(const std::array<double, 2>& low, const std::array<double, 2>& high,
                                     const std::vector<std::array<double, 2>>& points);

} // namespace vrdtest

#endif // VRD_TESTS_UTIL_POLYGON_CGALLARGESTEMPTYRECTANGLE_H
