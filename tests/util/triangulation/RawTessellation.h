//===- tests/util/triangulation/RawTessellation.h - GLU called directly ---===//
//
// The tessellator run by hand on contours, with its default (odd) winding,
// recording the triangles it reports and every new vertex it asks for with
// the neighbours and weights it hands over: what the triangulator must
// reproduce from the same contours.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_TESTS_UTIL_TRIANGULATION_RAWTESSELLATION_H
#define VRD_TESTS_UTIL_TRIANGULATION_RAWTESSELLATION_H

#include "util/Vector.h"

#include <array>
#include <cstdint>
#include <vector>

namespace vrdtest {

struct RawCombine {
  util::Vector3<double> mPosition;
  /// Ids of the neighbours (input vertices are numbered over all contours in
  /// order, new vertices continue after them); -1 for an absent one.
  std::array<int64_t, 4> mNeighbours;
  std::array<double, 4> mWeights;
};

struct RawTessellation {
  std::vector<util::Vector3<double>> mPositions; // input vertices, then new ones
  std::vector<std::array<int64_t, 3>> mTriangles;
  std::vector<RawCombine> mCombines;
  uint32_t mErrors = 0;

  double area() const;
};

RawTessellation rawTessellate(const std::vector<std::vector<util::Vector3<double>>>& contours,
                              const util::Vector3<double>& normal);

} // namespace vrdtest

#endif // VRD_TESTS_UTIL_TRIANGULATION_RAWTESSELLATION_H
