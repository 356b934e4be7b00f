//===- tests/util/polygon/CgalConvexPartition.h - CGAL's convex partition --===//
#ifndef VRD_TESTS_UTIL_POLYGON_CGALCONVEXPARTITION_H
#define VRD_TESTS_UTIL_POLYGON_CGALCONVEXPARTITION_H

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

namespace vrdtest {

/// The piece count of CGAL's optimal convex partition (cuts along diagonals
/// only) of the counter-clockwise simple ring \p ring, or nothing when CGAL
/// refuses it; its own compilation unit keeps CGAL's headers and flags out
/// of the tests.
std::optional<size_t> cgalOptimalConvexPieceCount(const std::vector<std::array<double, 2>>& ring);

} // namespace vrdtest

#endif // VRD_TESTS_UTIL_POLYGON_CGALCONVEXPARTITION_H
