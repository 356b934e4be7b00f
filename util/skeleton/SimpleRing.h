//===- util/skeleton/SimpleRing.h - Rings CGAL may be given ---------------===//
#ifndef UTIL_SKELETON_SIMPLERING_H
#define UTIL_SKELETON_SIMPLERING_H

#include "util/Vector.h"

#include <vector>

namespace cgal {

/// A planar ring, in boundary order, without a closing repeat.
using Ring = std::vector<util::Vector2<double>>;

/// True when the ring has at least 3 points, every coordinate is finite and
/// CGAL's simple-polygon test passes. No skeleton may be built of any other
/// ring: with CGAL's preconditions compiled out, a ring with a non-finite
/// point passes CGAL's own test and crashes the skeleton builder.
bool isSimpleRing(const Ring& ring);

} // namespace cgal

#endif // UTIL_SKELETON_SIMPLERING_H
