//===- util/polygon/ConvexCutTracking.cpp - Mesh data through convex cuts -===//
#include "util/polygon/ConvexCutTracking.h"

#include <stdexcept>

namespace util {

namespace Polygon2DUtils {

namespace detail {

// The tracking store needs the edge split tracker; until it exists no store
// can be made, so every tracked call is refused.
bool isTrackable(const Polygon2dWithHoles&, const TrackingStore&) {
  return false;
}

void appendCutCorner(TrackingStore&, MeshFace&, const Polygon2d&, size_t, const Vector2<double>&) {
  throw std::logic_error("not implemented: tracking of convex cuts");
}

void removeFaceCorner(TrackingStore&, MeshFace&, size_t) {
  throw std::logic_error("not implemented: tracking of convex cuts");
}

} // namespace detail

} // namespace Polygon2DUtils

} // namespace util
