//===- tests/util/mesh/CgalTriangleTestsOracle.h - CGAL on triangle tests -===//
#ifndef VRD_TESTS_UTIL_MESH_CGALTRIANGLETESTSORACLE_H
#define VRD_TESTS_UTIL_MESH_CGALTRIANGLETESTSORACLE_H

#include <array>
#include <cstdint>
#include <vector>

namespace vrdtest {

using OraclePoint = std::array<double, 3>;
using OracleTriangle = std::array<uint32_t, 3>;

struct OracleSide {
  /// CGAL's Side_of_triangle_mesh: 1 inside, 0 on the surface, -1 outside.
  int side;
  /// Squared distance to the surface (AABB tree).
  double squaredDistance;
};

/// Per query point its side of the closed mesh and its distance.
std::vector<OracleSide> cgalSidesOfMesh(const std::vector<OraclePoint>& points,
                                        const std::vector<OracleTriangle>& triangles,
                                        const std::vector<OraclePoint>& queries);

/// CGAL's convex hull of the points as outward triangles over \p hullPoints.
void cgalConvexHull(const std::vector<OraclePoint>& points, std::vector<OraclePoint>& hullPoints,
                    std::vector<OracleTriangle>& triangles);

/// Exact (Epeck) do_intersect of triangles (t[0], t[1], t[2]) and (t[3],
/// t[4], t[5]).
bool cgalTrianglesIntersect(const std::array<OraclePoint, 6>& t);

/// The exact squared distance of those triangles, rounded to double.
double cgalTrianglesSquaredDistance(const std::array<OraclePoint, 6>& t);

/// Exact do_intersect of the 2D triangles (t[0], t[1], t[2]), (t[3], t[4],
/// t[5]).
bool cgalTriangles2dIntersect(const std::array<std::array<double, 2>, 6>& t);

/// Polygon_mesh_processing::do_intersect of two triangle meshes' surfaces
/// (without the test of one volume inside the other).
bool cgalSurfacesIntersect(const std::vector<OraclePoint>& pa, const std::vector<OracleTriangle>& ta,
                           const std::vector<OraclePoint>& pb, const std::vector<OracleTriangle>& tb);

} // namespace vrdtest

#endif // VRD_TESTS_UTIL_MESH_CGALTRIANGLETESTSORACLE_H
