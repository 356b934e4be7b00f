//===- tests/codecs/i3s/CgalOrientedBoxOracle.h - CGAL's oriented boxes ---===//
#ifndef VRD_TESTS_CODECS_I3S_CGALORIENTEDBOXORACLE_H
#define VRD_TESTS_CODECS_I3S_CGALORIENTEDBOXORACLE_H

#include <array>
#include <vector>

namespace vrdtest {

/// The eight corners of CGAL's optimal oriented bounding box of \p points.
std::array<std::array<double, 3>, 8> cgalOrientedBox(const std::vector<std::array<double, 3>>& points);

} // namespace vrdtest

#endif // VRD_TESTS_CODECS_I3S_CGALORIENTEDBOXORACLE_H
