//===- tests/util/cutting/CgalClipOracle.h - CGAL's clip as an oracle -----===//
#ifndef VRD_TESTS_UTIL_CUTTING_CGALCLIPORACLE_H
#define VRD_TESTS_UTIL_CUTTING_CGALCLIPORACLE_H

#include <array>
#include <cstdint>
#include <vector>

namespace vrdtest {

/// The volume CGAL's clip with a closed result (clip_volume) keeps of the
/// closed triangle mesh of \p points and \p triangles on the side where
/// a·x + b·y + c·z + d of \p plane is >= 0. Its own compilation unit keeps
/// CGAL's headers and flags out of the tests.
double cgalClippedVolume(const std::vector<std::array<double, 3>>& points,
                         const std::vector<std::array<uint32_t, 3>>& triangles, const std::array<double, 4>& plane);

} // namespace vrdtest

#endif // VRD_TESTS_UTIL_CUTTING_CGALCLIPORACLE_H
