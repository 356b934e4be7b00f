//===- tests/core/massing/CgalSetbackOracle.h - Exact skeleton offsets ----===//
//
// CGAL's straight skeleton with exact constructions, compiled in an object
// library of its own: CGAL needs -frounding-math, which must not reach the
// units that load the precompiled GoogleTest header.
//
//===----------------------------------------------------------------------===//
#ifndef TESTS_CORE_MASSING_CGALSETBACKORACLE_H
#define TESTS_CORE_MASSING_CGALSETBACKORACLE_H

#include "util/Vector.h"

#include <vector>

namespace setback_oracle {

using Ring = std::vector<util::Vector2<double>>;

/// The first event time of the interior skeleton of the counter-clockwise
/// \p ring: the smallest time of its non-contour vertices (0 when CGAL builds
/// none).
double firstEventTime(const Ring& ring);
/// The offset rings of \p ring at \p distance from the same skeleton.
std::vector<Ring> offsetRings(const Ring& ring, double distance);

} // namespace setback_oracle

#endif // TESTS_CORE_MASSING_CGALSETBACKORACLE_H
