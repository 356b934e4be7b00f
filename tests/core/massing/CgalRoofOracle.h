//===- tests/core/massing/CgalRoofOracle.h - Skeleton times of a footprint ===//
//
// CGAL's exact straight skeleton of a polygon with holes, for the roofs:
// a hip roof's height is the slope's tangent times the skeleton's time.
// Compiled in the CGAL oracle library (-frounding-math stays there).
//
//===----------------------------------------------------------------------===//
#ifndef TESTS_CORE_MASSING_CGALROOFORACLE_H
#define TESTS_CORE_MASSING_CGALROOFORACLE_H

#include "util/Vector.h"

#include <vector>

namespace roof_oracle {

using Ring = std::vector<util::Vector2<double>>;

/// The largest time of the interior skeleton's vertices of \p outer with
/// \p holes (either orientation; they are turned as CGAL needs); -1 when
/// CGAL builds none.
double lastEventTime(const Ring& outer, const std::vector<Ring>& holes);

} // namespace roof_oracle

#endif // TESTS_CORE_MASSING_CGALROOFORACLE_H
