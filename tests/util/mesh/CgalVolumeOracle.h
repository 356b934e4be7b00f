//===- tests/util/mesh/CgalVolumeOracle.h - CGAL as a mesh oracle ---------===//
#ifndef VRD_TESTS_UTIL_MESH_CGALVOLUMEORACLE_H
#define VRD_TESTS_UTIL_MESH_CGALVOLUMEORACLE_H

#include <array>
#include <cstdint>
#include <vector>

namespace vrdtest {

/// The volume CGAL's polygon mesh processing gives the closed triangle mesh
/// of \p points and \p triangles (corner indices); its own compilation unit
/// keeps CGAL's headers and flags out of the tests.
double cgalTriangleMeshVolume(const std::vector<std::array<double, 3>>& points,
                              const std::vector<std::array<uint32_t, 3>>& triangles);

/// Whether CGAL's polygon mesh processing finds the closed triangle mesh of
/// \p points and \p triangles outward oriented. Throws std::runtime_error
/// when CGAL refuses a triangle (the mesh is not a consistently oriented
/// manifold).
bool cgalIsOutwardOriented(const std::vector<std::array<double, 3>>& points,
                           const std::vector<std::array<uint32_t, 3>>& triangles);

} // namespace vrdtest

#endif // VRD_TESTS_UTIL_MESH_CGALVOLUMEORACLE_H
