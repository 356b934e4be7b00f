//===- util/skeleton/SkeletonChecks.cpp - Distrusting CGAL's skeletons ----===//
#include "util/skeleton/CgalSkeleton.h"
#include "util/skeleton/SkeletonConstants.h"

#include <CGAL/Polygon_2_algorithms.h>
#include <CGAL/compute_outer_frame_margin.h>

#include <cmath>
#include <limits>

namespace cgal {

namespace {

// Decides whether a skeleton that CGAL has built may be used. The interior and exterior checks
// turn away a null skeleton first, then one with a vertex outside the ring's box plus a margin,
// then one whose contour bisectors do not halve their corners. The ring helpers convert and test a
// footprint before it reaches CGAL. No state is kept between calls.
constexpr double kBisectorTolerance = 0.00017453292519943296; // 0.01 degrees, in radians

struct Direction {
  double mX;
  double mY;
};

Direction unitDirection(const Point& from, const Point& to) {
  const double dx = to.x() - from.x();
  const double dy = to.y() - from.y();
  const double length = std::sqrt(dx * dx + dy * dy);
  // Coincident points give +y instead of a division by zero, so the angles computed from it stay
  // finite.
  if (length <= kDegenerateLength)
    return {0.0, 1.0};
  return {dx / length, dy / length};
}

// Takes the angle from the chord between the unit vectors, or from their sum when they point
// apart. The arcsine's argument thus stays at or below about 0.707, where it is accurate even for
// tiny angles. Perpendicular vectors give a chord of 1.414 and so pi/2.
double angleBetween(const Direction& a, const Direction& b) {
  if (a.mX * b.mX + a.mY * b.mY < 0.0) {
    const double sx = a.mX + b.mX;
    const double sy = a.mY + b.mY;
    return kPi - 2.0 * std::asin(std::sqrt(sx * sx + sy * sy) / 2.0);
  }
  const double dx = a.mX - b.mX;
  const double dy = a.mY - b.mY;
  return 2.0 * std::asin(std::sqrt(dx * dx + dy * dy) / 2.0);
}

bool allVerticesInBox(const Skeleton& skeleton, const RingBox& box, double growth) {
  for (auto v = skeleton.vertices_begin(); v != skeleton.vertices_end(); ++v) {
    const double x = v->point().x();
    const double y = v->point().y();
    if (x < box.mMinX - growth || x > box.mMaxX + growth || y < box.mMinY - growth || y > box.mMaxY + growth)
      return false;
  }
  return true;
}

} // namespace

PointRing toPointRing(const Ring& ring) {
  PointRing points;
  points.reserve(ring.size());
  for (const util::Vector2<double>& p : ring)
    points.emplace_back(p.x, p.y);
  return points;
}

bool isSimplePointRing(const PointRing& ring) {
  if (ring.size() < 3)
    return false;
  for (const Point& p : ring)
    if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
      return false;
  return CGAL::is_simple_2(ring.begin(), ring.end(), Kernel());
}

bool isSimpleRing(const Ring& ring) {
  return isSimplePointRing(toPointRing(ring));
}

RingBox computeRingBox(const PointRing& ring) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  // An empty ring leaves the box inside out, and every finite vertex then fails the box test.
  RingBox box{inf, inf, -inf, -inf};
  for (const Point& p : ring) {
    box.mMinX = std::min(box.mMinX, p.x());
    box.mMinY = std::min(box.mMinY, p.y());
    box.mMaxX = std::max(box.mMaxX, p.x());
    box.mMaxY = std::max(box.mMaxY, p.y());
  }
  return box;
}

Skeleton::Halfedge_const_handle contourHalfedgeOf(Skeleton::Face_const_handle face) {
  Skeleton::Halfedge_const_handle c = face->halfedge();
  const Skeleton::Halfedge_const_handle start = c;
  // The stop at the start keeps a face without a contour edge from looping forever; the result is
  // then a bisector.
  while (c->is_bisector()) {
    c = c->next();
    if (c == start)
      break;
  }
  return c;
}

bool hasValidContourBisectors(const Skeleton& skeleton, bool skipFrameVertices) {
  for (auto q = skeleton.vertices_begin(); q != skeleton.vertices_end(); ++q) {
    if (q->is_skeleton() || (skipFrameVertices && q->id() < 4))
      continue;
    // The three neighbours are read around q: back along h, forward along the bisector, and across
    // the bisector to the next contour vertex.
    const auto h = q->halfedge();
    const auto bisector = h->next();
    const Point& previous = h->opposite()->vertex()->point();
    const Point& node = bisector->vertex()->point();
    const Point& next = bisector->opposite()->next()->vertex()->point();
    const Direction toNode = unitDirection(q->point(), node);
    const double alpha = angleBetween(unitDirection(q->point(), previous), toNode);
    const double beta = angleBetween(unitDirection(q->point(), next), toNode);
    if (std::fabs(alpha - beta) > kBisectorTolerance)
      return false;
  }
  return true;
}

bool checkInteriorSkeleton(const PointRing& outer, const SkeletonPtr& skeleton) {
  if (!skeleton)
    return false;
  if (!allVerticesInBox(*skeleton, computeRingBox(outer), 1.0))
    return false;
  return hasValidContourBisectors(*skeleton, false);
}

bool checkExteriorSkeleton(const PointRing& ring, const SkeletonPtr& skeleton, double distance) {
  if (!skeleton)
    return false;
  const boost::optional<double> margin = CGAL::compute_outer_frame_margin(ring.begin(), ring.end(), distance);
  if (!margin)
    return false;
  // The frame CGAL puts around the ring lies at this margin, so its corners must pass too; the 1.0
  // is slack.
  if (!allVerticesInBox(*skeleton, computeRingBox(ring), *margin + 1.0))
    return false;
  return hasValidContourBisectors(*skeleton, true);
}

} // namespace cgal
