//===- tests/util/boolean/CgalBooleanOracle.h - CGAL's exact booleans -----===//
#ifndef VRD_TESTS_UTIL_BOOLEAN_CGALBOOLEANORACLE_H
#define VRD_TESTS_UTIL_BOOLEAN_CGALBOOLEANORACLE_H

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace vrdtest {

/// A closed triangle mesh for CGAL: points and outward triangles.
struct OracleMesh {
  std::vector<std::array<double, 3>> mPoints;
  std::vector<std::array<uint32_t, 3>> mTriangles;
};

enum class OracleBoolean { kUnion, kIntersection, kDifference };

/// The volume of a op b by CGAL's corefinement on exact constructions;
/// empty when CGAL refuses the input or the operation.
std::optional<double> cgalBooleanVolume(const OracleMesh& a, const OracleMesh& b, OracleBoolean op);

/// Whether CGAL finds two triangles of \p mesh intersecting (other than at
/// shared edges and vertices).
bool cgalSelfIntersects(const OracleMesh& mesh);

} // namespace vrdtest

#endif // VRD_TESTS_UTIL_BOOLEAN_CGALBOOLEANORACLE_H
