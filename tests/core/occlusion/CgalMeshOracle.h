//===- tests/core/occlusion/CgalMeshOracle.h - Containment by CGAL --------===//
#ifndef VRD_TESTS_CORE_OCCLUSION_CGALMESHORACLE_H
#define VRD_TESTS_CORE_OCCLUSION_CGALMESHORACLE_H

#include <array>
#include <vector>

namespace vrdtest {

/// A closed triangle surface: corners and index triples.
struct OracleMesh {
  std::vector<std::array<double, 3>> mPoints;
  std::vector<std::array<int, 3>> mTriangles;
};

/// Every vertex of \p inner lies strictly inside \p outer
/// (Side_of_triangle_mesh) and the two surfaces do not meet
/// (Polygon_mesh_processing::do_intersect).
bool cgalLiesWithin(const OracleMesh& inner, const OracleMesh& outer);

/// The two closed surfaces meet, or one lies within the other.
bool cgalSharesVolume(const OracleMesh& a, const OracleMesh& b);

} // namespace vrdtest

#endif // VRD_TESTS_CORE_OCCLUSION_CGALMESHORACLE_H
