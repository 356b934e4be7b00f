//===- util/envelope/CgalRoofVolumeOracle.h - Clipped skeleton roofs ------===//
//
// CGAL's interior straight skeleton behind a plain call, in an object
// library of its own: CGAL needs -frounding-math, which must not reach the
// units that load the precompiled GoogleTest header.
//
//===----------------------------------------------------------------------===//
#ifndef TESTS_UTIL_ENVELOPE_CGALROOFVOLUMEORACLE_H
#define TESTS_UTIL_ENVELOPE_CGALROOFVOLUMEORACLE_H

#include <array>
#include <utility>
#include <vector>

namespace envelope_oracle {

/// The volume under the roof of slope \p angleDegrees over the
/// counter-clockwise \p ring, clipped at \p maxHeight: the integral of
/// min(H, tan a * t(x)) over the ring, t the skeleton's time. Each skeleton
/// face is clipped at t = H / tan a and integrated by triangles (t is
/// linear on a face). Negative when CGAL builds no skeleton.
double clippedRoofVolume(const std::vector<std::pair<double, double>>& ring, double angleDegrees, double maxHeight);

/// The faces of the interior skeleton of the counter-clockwise \p ring, each
/// as its corners (x, y, time) in order; empty when CGAL builds none.
std::vector<std::vector<std::array<double, 3>>> skeletonFaces(const std::vector<std::pair<double, double>>& ring);

} // namespace envelope_oracle

#endif // TESTS_UTIL_ENVELOPE_CGALROOFVOLUMEORACLE_H
