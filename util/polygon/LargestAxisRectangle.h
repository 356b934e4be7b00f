//===- util/polygon/LargestAxisRectangle.h - Largest inscribed rectangle --===//
//
// The largest axis-parallel rectangle inside a region with holes, nearest the
// outer ring's area centroid among equal areas. The search improves on a
// running best, so a caller can try many rotations of one shape in turn.
//
//===----------------------------------------------------------------------===//
#ifndef UTIL_POLYGON_LARGESTAXISRECTANGLE_H
#define UTIL_POLYGON_LARGESTAXISRECTANGLE_H

#include "util/polygon/AxisRectangle2d.h"
#include "util/polygon/Polygon2d.h"

namespace util {
namespace Polygon2DUtils {

/// Answers true and replaces \p best (in \p region's frame) when the region
/// holds a better rectangle; false, with \p best unchanged, when it does not
/// or when the region is unusable (misoriented or touching rings, crossing
/// edges, no area, coordinates out of range). Its centreDistanceSq stays
/// measured from the outer ring's centroid, so calls on rotations of one
/// shape compare fairly.
bool findLargestAxisRectangle(const Polygon2dWithHoles& region, AxisRectangle2d& best);

} // namespace Polygon2DUtils
} // namespace util

#endif // UTIL_POLYGON_LARGESTAXISRECTANGLE_H
