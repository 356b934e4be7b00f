//===- tests/util/triangulation/CgalTriangulationOracle.h -----------------===//
#ifndef VRD_TESTS_UTIL_TRIANGULATION_CGALTRIANGULATIONORACLE_H
#define VRD_TESTS_UTIL_TRIANGULATION_CGALTRIANGULATIONORACLE_H

#include <array>
#include <cstddef>
#include <vector>

namespace vrdtest {

using Ring2d = std::vector<std::array<double, 2>>;

struct CgalTriangulation {
  size_t mTriangles = 0;
  double mArea = 0.0;
};

/// CGAL's constrained Delaunay triangulation of the rings (outline first,
/// then holes) with the faces inside the polygon marked by nesting level:
/// how many triangles lie inside and their summed area. Its own compilation
/// unit keeps CGAL's headers and flags out of the tests.
CgalTriangulation cgalTriangulatePolygon(const std::vector<Ring2d>& rings);

} // namespace vrdtest

#endif // VRD_TESTS_UTIL_TRIANGULATION_CGALTRIANGULATIONORACLE_H
