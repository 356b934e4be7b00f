//===- util/polygon/ConvexCutCache.h - Casts kept from pass to pass -------===//
//
// The convex decomposition cuts each region once per pass, and a cut
// changes a region only near its ends: most corners keep their neighbours,
// and most edges stay as they were. For a region without holes the cached
// search keeps, per outer corner, the two best hits of each edge extension
// (RingRayHits.h) and hands them to the regions the cut makes: a corner
// whose neighbours stayed keeps its casts, tested only against the edges
// the cut made; when a kept hit's edge went away and nothing new lies in
// front of it, the corner is cast afresh. The candidates and the choice
// are those of collectConvexCuts and chooseConvexCuts for such a region.
//
//===----------------------------------------------------------------------===//
#ifndef UTIL_POLYGON_CONVEXCUTCACHE_H
#define UTIL_POLYGON_CONVEXCUTCACHE_H

#include "util/polygon/ConvexDecomposition.h"
#include "util/polygon/RingRayHits.h"

#include <cmath>
#include <cstddef>
#include <vector>

namespace util {

namespace Polygon2DUtils {

namespace detail {

/// Hits closer than 1 degree to the corner's other edge make no candidate.
constexpr double kMinCutAngleDegrees = 1.0;

inline double cutLength(const Vector2<double>& a, const Vector2<double>& b) {
  const Vector2<double> d = a - b;
  return std::sqrt(d.x * d.x + d.y * d.y);
}

/// A hit as a cast keeps it: the ray parameter and the edge (-1 for none).
/// Its point is the ray's origin plus r times its direction, worked out
/// again (to the same bits) when needed.
struct KeptHit {
  double r = util::detail::kNoHitParameter;
  int edge = -1;
};

/// One edge extension of an outer corner: its best proper hit and its best
/// near hit in front of it, and what they give (worked out once): which of
/// the two answers (none, proper or near), and the cut's length when it is
/// a candidate.
struct ExtensionCast {
  enum Answer : signed char { kNone, kProper, kNear };
  KeptHit proper;
  KeptHit near;
  double length = 0.0;
  bool derived = false;
  Answer answer = kNone;
  bool candidate = false;
};

/// What is known of one outer corner.
struct CornerCasts {
  signed char reflex = -1; ///< isReflexCorner, -1 until known
  bool cast = false;       ///< incoming and outgoing hold the casts
  ExtensionCast incoming;  ///< from the previous corner through the corner
  ExtensionCast outgoing;  ///< from the next corner through the corner
};

/// What is known of the casts of a region's outer corners, by corner.
struct RegionCasts {
  std::vector<CornerCasts> corners;
};

/// Whether the cached search can take \p region: no holes and finite
/// coordinates.
bool suitsCachedSearch(const Polygon2dWithHoles& region);

/// chooseConvexCuts over collectConvexCuts for \p region (no holes), with
/// the casts \p casts holds and the missing ones cast and kept in it.
void chooseCachedCut(const Polygon2dWithHoles& region, RegionCasts& casts, double maxCutLength,
                     std::vector<ConvexCut>& chosen);

/// The casts of \p child, a region cut from \p parent whose outer points
/// came from the parent's corners \p origins (kCutPointOrigin for cut
/// points), from what \p parentCasts knows.
RegionCasts inheritCasts(const Polygon2d& parent, const RegionCasts& parentCasts, const Polygon2d& child,
                         const std::vector<size_t>& origins);

} // namespace detail

} // namespace Polygon2DUtils

} // namespace util

#endif // UTIL_POLYGON_CONVEXCUTCACHE_H
