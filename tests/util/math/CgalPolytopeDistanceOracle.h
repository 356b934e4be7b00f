//===- tests/util/math/CgalPolytopeDistanceOracle.h - Exact distances -----===//
#ifndef VRD_TESTS_UTIL_MATH_CGALPOLYTOPEDISTANCEORACLE_H
#define VRD_TESTS_UTIL_MATH_CGALPOLYTOPEDISTANCEORACLE_H

#include <array>
#include <vector>

namespace vrdtest {

/// The distance of the convex hulls of two point sets: CGAL's
/// Polytope_distance_d over an exact number type, its exact squared
/// distance rounded to double, then the root.
double cgalPolytopeDistance(const std::vector<std::array<double, 3>>& a, const std::vector<std::array<double, 3>>& b);

} // namespace vrdtest

#endif // VRD_TESTS_UTIL_MATH_CGALPOLYTOPEDISTANCEORACLE_H
