//===- tests/util/boolean/CgalDelaunayOracle.h - CGAL's in-circle test -----===//
#ifndef VRD_TESTS_UTIL_BOOLEAN_CGALDELAUNAYORACLE_H
#define VRD_TESTS_UTIL_BOOLEAN_CGALDELAUNAYORACLE_H

#include <array>

namespace vrdtest {

/// Whether \p s lies strictly inside the circle through p, q and r (either
/// orientation), by CGAL's exact predicate.
bool cgalStrictlyInsideCircumcircle(const std::array<double, 2>& p, const std::array<double, 2>& q,
                                    const std::array<double, 2>& r, const std::array<double, 2>& s);

} // namespace vrdtest

#endif // VRD_TESTS_UTIL_BOOLEAN_CGALDELAUNAYORACLE_H
