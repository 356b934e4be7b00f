//===- tests/core/shapeops/CgalOrientationOracle.h - CGAL on solid orientation ===//
#ifndef VRD_TESTS_CORE_SHAPEOPS_CGALORIENTATIONORACLE_H
#define VRD_TESTS_CORE_SHAPEOPS_CGALORIENTATIONORACLE_H

#include <array>
#include <cstdint>
#include <vector>

namespace vrdtest {

/// Whether CGAL's Polygon_mesh_processing::is_outward_oriented finds the
/// closed triangle mesh of \p points and \p triangles (corner indices)
/// outward. Corners at one position are one vertex, so meshes that keep
/// per-face copies of a position are read as the solid they bound. Throws
/// std::runtime_error when the triangles are no closed, consistently
/// oriented manifold (CGAL refuses a triangle or a border remains). Its own
/// compilation unit keeps CGAL's headers and flags out of the tests.
bool cgalIsOutwardOriented(const std::vector<std::array<double, 3>>& points,
                           const std::vector<std::array<uint32_t, 3>>& triangles);

} // namespace vrdtest

#endif // VRD_TESTS_CORE_SHAPEOPS_CGALORIENTATIONORACLE_H
