//===- tests/util/meshrepair/CgalSoupOracle.h - CGAL's polygon soup repair ===//
#ifndef VRD_TESTS_UTIL_MESHREPAIR_CGALSOUPORACLE_H
#define VRD_TESTS_UTIL_MESHREPAIR_CGALSOUPORACLE_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vrdtest {

/// How many polygons CGAL's duplicate-polygon merge removes from the soup,
/// keeping one of each set of duplicates; with \p sameOrientation only
/// polygons running the same way round are duplicates. Its own compilation
/// unit keeps CGAL's headers and flags out of the tests.
size_t cgalMergeDuplicatePolygons(const std::vector<std::array<double, 3>>& points,
                                  const std::vector<std::vector<uint32_t>>& polygons, bool sameOrientation);

} // namespace vrdtest

#endif // VRD_TESTS_UTIL_MESHREPAIR_CGALSOUPORACLE_H
