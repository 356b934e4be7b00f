//===- tests/util/skeleton/CgalSkeletonOracle.cpp -------------------------===//
#include "CgalSkeletonOracle.h"

#include "util/skeleton/CgalSkeleton.h"
#include "util/skeleton/OffsetBuilder.h"
#include "util/skeleton/RoofSkeleton.h"

#include <CGAL/Polygon_2.h>
#include <CGAL/Polygon_with_holes_2.h>
#include <CGAL/compute_outer_frame_margin.h>
#include <CGAL/create_offset_polygons_2.h>
#include <CGAL/create_offset_polygons_from_polygon_with_holes_2.h>
#include <CGAL/create_straight_skeleton_2.h>

#include <cmath>
#include <limits>

namespace skeleton_oracle {

namespace {

using cgal::Kernel;
using cgal::Point;
using Polygon = CGAL::Polygon_2<Kernel>;
using PolygonWithHoles = CGAL::Polygon_with_holes_2<Kernel>;

// Keeps the ring's point order, so the polygon has the ring's orientation. An empty ring gives an
// empty polygon.
Polygon toPolygon(const cgal::Ring& ring) {
  Polygon polygon;
  for (const auto& p : ring)
    polygon.push_back(Point(p.x, p.y));
  return polygon;
}

cgal::Ring toRing(const Polygon& polygon) {
  cgal::Ring ring;
  for (auto v = polygon.vertices_begin(); v != polygon.vertices_end(); ++v)
    ring.emplace_back(v->x(), v->y());
  return ring;
}

// Changes points only: vertex times and the half-edge links stay as CGAL built them, so the
// skeleton becomes geometrically wrong but can still be walked. The two kinds of damage are
// independent, and a value of exactly 0 turns its kind off. With both set, the shift comes first,
// so the turn starts from the shifted point if it picks the same node.
void applyDamage(cgal::Skeleton& skeleton, const Damage& damage, double boxMaxX, bool skipFrame) {
  if (damage.mNodeBeyondBox != 0.0) {
    for (auto v = skeleton.vertices_begin(); v != skeleton.vertices_end(); ++v) {
      if (v->is_skeleton()) {
        // The node keeps its y. With boxMaxX 10 and mNodeBeyondBox 0.5 it lands at x = 10.5,
        // wherever it was before.
        v->reset_point__internal__(Point(boxMaxX + damage.mNodeBeyondBox, v->point().y()));
        break;
      }
    }
  }
  if (damage.mBisectorTurnDegrees != 0.0) {
    for (auto q = skeleton.vertices_begin(); q != skeleton.vertices_end(); ++q) {
      // Inner nodes are passed over, since the turn needs a contour vertex as its centre. With
      // skipFrame, ids 0 to 3 are passed over too: they are the corners of the frame around an
      // exterior skeleton, not points of the ring.
      if (q->is_skeleton() || (skipFrame && q->id() < 4))
        continue;
      // A vertex's half-edge ends at that vertex, so the next one leaves it, and its target is the
      // far end to rotate.
      auto node = q->halfedge()->next()->vertex();
      const double angle = damage.mBisectorTurnDegrees * 3.141592653589793 / 180.0;
      const double dx = node->point().x() - q->point().x();
      const double dy = node->point().y() - q->point().y();
      // A rotation about q that keeps the distance to it, up to rounding. Positive degrees turn
      // counterclockwise: at 90 degrees an offset (dx, dy) of (1, 0) becomes (0, 1).
      node->reset_point__internal__(Point(q->point().x() + dx * std::cos(angle) - dy * std::sin(angle),
                                          q->point().y() + dx * std::sin(angle) + dy * std::cos(angle)));
      break;
    }
  }
}

} // namespace

bool checkDamagedInteriorSkeleton(const cgal::Ring& ring, const cgal::Ring& boxRing, const Damage& damage) {
  const cgal::PointRing points = cgal::toPointRing(ring);
  cgal::SkeletonPtr skeleton = CGAL::create_interior_straight_skeleton_2(points.begin(), points.end(), Kernel());
  // A null skeleton skips the damage but still goes to the check, whose answer is returned.
  if (skeleton) {
    // The box for the damage comes from the skeleton's own ring, while the check below gets
    // boxRing, so a test can pass two different rings.
    const cgal::RingBox box = cgal::computeRingBox(points);
    applyDamage(*skeleton, damage, box.mMaxX, false);
  }
  return cgal::checkInteriorSkeleton(cgal::toPointRing(boxRing), skeleton);
}

bool checkDamagedExteriorSkeleton(const cgal::Ring& ring, double distance, const Damage& damage) {
  const cgal::PointRing points = cgal::toPointRing(ring);
  cgal::SkeletonPtr skeleton =
      CGAL::create_exterior_straight_skeleton_2(distance, points.begin(), points.end(), Kernel());
  if (skeleton) {
    const cgal::RingBox box = cgal::computeRingBox(points);
    // The same distance as for the skeleton itself, so that the margin fits the frame it was built
    // with.
    const double margin = *CGAL::compute_outer_frame_margin(points.begin(), points.end(), distance);
    // With a box maximum of 10, a margin of 5 and mNodeBeyondBox 0.5, the node lands at x = 16.5.
    applyDamage(*skeleton, damage, box.mMaxX + margin + 1.0, true);
  }
  return cgal::checkExteriorSkeleton(points, skeleton, distance);
}

namespace {

cgal::SkeletonPtr interiorSkeletonWithHoles(const cgal::Ring& outer, const std::vector<cgal::Ring>& holes) {
  const cgal::PointRing points = cgal::toPointRing(outer);
  std::vector<cgal::PointRing> holeRings;
  for (const cgal::Ring& hole : holes)
    holeRings.push_back(cgal::toPointRing(hole));
  return CGAL::create_interior_straight_skeleton_2(points.begin(), points.end(), holeRings.begin(), holeRings.end(),
                                                   Kernel());
}

} // namespace

// The ids are the skeleton's own, and inner nodes are left out. The result is empty when CGAL
// builds no skeleton.
std::vector<ContourVertex> contourVertices(const cgal::Ring& outer, const std::vector<cgal::Ring>& holes) {
  const cgal::SkeletonPtr skeleton = interiorSkeletonWithHoles(outer, holes);
  std::vector<ContourVertex> out;
  if (!skeleton)
    return out;
  for (auto v = skeleton->vertices_begin(); v != skeleton->vertices_end(); ++v)
    if (v->is_contour())
      out.push_back({v->id(), v->point().x(), v->point().y()});
  return out;
}

std::vector<OffsetRegion> cgalOffset(const cgal::Ring& outer, const std::vector<cgal::Ring>& holes, double distance) {
  PolygonWithHoles polygon(toPolygon(outer));
  for (const cgal::Ring& hole : holes)
    polygon.add_hole(toPolygon(hole));
  std::vector<boost::shared_ptr<PolygonWithHoles>> regions;
  // CGAL takes the offset as a magnitude, so the sign only picks the side: -2 asks for the
  // interior offset at 2, and 2 for the exterior one.
  if (distance <= 0.0)
    regions = CGAL::create_interior_skeleton_and_offset_polygons_with_holes_2(-distance, polygon, Kernel());
  else
    regions = CGAL::create_exterior_skeleton_and_offset_polygons_with_holes_2(distance, polygon, Kernel());
  std::vector<OffsetRegion> out;
  for (const auto& region : regions) {
    if (!region)
      continue;
    OffsetRegion r;
    r.mOutline = toRing(region->outer_boundary());
    for (auto h = region->holes_begin(); h != region->holes_end(); ++h)
      r.mHoles.push_back(toRing(*h));
    out.push_back(std::move(r));
  }
  return out;
}

// Here the distance goes to CGAL unchanged: 2 means 2 inward, where cgalOffset takes -2 for the
// same offset.
std::vector<cgal::Ring> cgalInteriorOffsetRings(const cgal::Ring& ring, double distance) {
  const std::vector<boost::shared_ptr<Polygon>> polygons =
      CGAL::create_interior_skeleton_and_offset_polygons_2(distance, toPolygon(ring), Kernel());
  std::vector<cgal::Ring> out;
  for (const auto& polygon : polygons)
    if (polygon)
      out.push_back(toRing(*polygon));
  return out;
}

// A straight skeleton has one face per contour edge, so a square gives 4; 0 means that no skeleton
// was built.
size_t cgalInteriorSkeletonFaceCount(const cgal::Ring& ring) {
  const cgal::PointRing points = cgal::toPointRing(ring);
  const cgal::SkeletonPtr skeleton = CGAL::create_interior_straight_skeleton_2(points.begin(), points.end(), Kernel());
  return skeleton ? skeleton->size_of_faces() : 0;
}

namespace {

/// One edge from a contour vertex at the origin to a node at unbounded
/// time. CGAL keeps the half-edge structure's editing members to its
/// builder; the base classes offer them.
void buildUnboundedSkeleton(cgal::Skeleton& skeleton) {
  // Going through the base reference makes the editing members reachable; both names refer to the
  // same structure.
  cgal::Skeleton::Base& structure = skeleton;
  using VertexBase = cgal::Skeleton::Vertex::Base;
  const auto contour = structure.vertices_push_back(cgal::Skeleton::Vertex(0, Point(0, 0)));
  // The last two arguments say that the node is no split node and that its time is infinite.
  const auto node = structure.vertices_push_back(
      cgal::Skeleton::Vertex(1, Point(1, 1), std::numeric_limits<double>::max(), false, true));
  // Adds both half-edges as one pair, already linked as opposites.
  const auto h = structure.edges_push_back(cgal::Skeleton::Halfedge(0), cgal::Skeleton::Halfedge(1));
  const auto twin = h->opposite();
  // A half-edge stores the vertex it ends at, so h runs from the contour vertex to the node and
  // twin runs back.
  h->set_vertex(node);
  twin->set_vertex(contour);
  // Each half-edge follows and precedes the other, which closes the loop: a walk along next
  // returns to its start after two steps.
  h->set_next(twin);
  h->set_prev(twin);
  twin->set_next(h);
  twin->set_prev(h);
  // Each vertex gets the half-edge that ends at it, matching the targets set above. The cast
  // selects the base class's setter.
  static_cast<VertexBase&>(*contour).set_halfedge(twin);
  static_cast<VertexBase&>(*node).set_halfedge(h);
}

} // namespace

void offsetUnboundedSkeleton() {
  cgal::Skeleton skeleton;
  buildUnboundedSkeleton(skeleton);
  // Constructing the builder is the whole run; nothing is read from it afterwards.
  const cgal::OffsetBuilder builder(skeleton, 0.0, -1.0, false, false, nullptr);
  (void)builder;
}

bool roofOfUnboundedSkeleton(int attempt) {
  cgal::Skeleton skeleton;
  buildUnboundedSkeleton(skeleton);
  std::vector<uint64_t> walls;
  // Only whether the result is null is reported; the mesh and the walls are dropped.
  return cgal::roofFromSkeleton(skeleton, {0.0}, cgal::RoofSettings(), attempt, "unbounded", walls) != nullptr;
}

// Unlike contourVertices, this returns contour vertices and inner nodes together. The contour ones
// have time 0, which tells them apart from the nodes inside.
std::vector<SkeletonVertex> interiorSkeletonVertices(const cgal::Ring& outer, const std::vector<cgal::Ring>& holes) {
  const cgal::SkeletonPtr skeleton = interiorSkeletonWithHoles(outer, holes);
  std::vector<SkeletonVertex> out;
  if (!skeleton)
    return out;
  for (auto v = skeleton->vertices_begin(); v != skeleton->vertices_end(); ++v)
    out.push_back({v->point().x(), v->point().y(), v->time()});
  return out;
}

} // namespace skeleton_oracle
