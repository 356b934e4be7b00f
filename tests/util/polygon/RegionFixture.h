//===- tests/util/polygon/RegionFixture.h - Regions from point lists ------===//
#ifndef VRD_TESTS_UTIL_POLYGON_REGIONFIXTURE_H
#define VRD_TESTS_UTIL_POLYGON_REGIONFIXTURE_H

#include "util/polygon/Polygon2d.h"

#include <memory>
#include <vector>

namespace vrdtest {

using RingPoints = std::vector<util::Vector2<double>>;

/// A region of fresh rings, taken as given (orientation is not fixed up).
inline util::Polygon2DUtils::Polygon2dWithHoles regionOf(const RingPoints& outer,
                                                         const std::vector<RingPoints>& holes = {}) {
  util::Polygon2DUtils::Polygon2dWithHoles r;
  r.mOuter = std::make_shared<util::Polygon2d>(outer);
  for (const RingPoints& hole : holes)
    r.mHoles.push_back(std::make_shared<util::Polygon2d>(hole));
  return r;
}

} // namespace vrdtest

#endif // VRD_TESTS_UTIL_POLYGON_REGIONFIXTURE_H
