//===- util/skeleton/RingSkeletons.cpp ------------------------------------===//
#include "util/skeleton/RingSkeletons.h"
#include "util/skeleton/CgalSkeleton.h"
#include "util/skeleton/SkeletonSeams.h"

#include <CGAL/Polygon_2.h>
#include <CGAL/create_offset_polygons_2.h>
#include <CGAL/create_straight_skeleton_2.h>

#include <cmath>

namespace cgal {

std::vector<Ring> computeInteriorOffsetRings(const Ring& ring, double offset) {
  std::vector<Ring> rings;
  const PointRing points = toPointRing(ring);
  // CGAL's precondition on the offset is compiled out.
  if (!(offset > 0.0) || !std::isfinite(offset) || !isSimplePointRing(points))
    return rings;
  seams::countSkeletonBuild();
  const std::vector<PointRing> noHoles;
  const SkeletonPtr skeleton = CGAL::CGAL_SS_i::create_partial_interior_straight_skeleton_2(
      offset, points.begin(), points.end(), noHoles.begin(), noHoles.end(), Kernel());
  if (!skeleton)
    return rings;
  using Polygon = CGAL::Polygon_2<Kernel>;
  const std::vector<boost::shared_ptr<Polygon>> polygons =
      CGAL::create_offset_polygons_2<Polygon>(offset, *skeleton, Kernel());
  for (const boost::shared_ptr<Polygon>& polygon : polygons) {
    if (!polygon)
      continue;
    Ring out;
    out.reserve(polygon->size());
    for (auto v = polygon->vertices_begin(); v != polygon->vertices_end(); ++v)
      out.emplace_back(v->x(), v->y());
    rings.push_back(std::move(out));
  }
  return rings;
}

std::optional<std::vector<Ring>> computeInteriorSkeletonFaces(const Ring& ring) {
  const PointRing points = toPointRing(ring);
  if (!isSimplePointRing(points))
    return std::nullopt;
  seams::countSkeletonBuild();
  const SkeletonPtr skeleton = CGAL::create_interior_straight_skeleton_2(points.begin(), points.end(), Kernel());
  if (!skeleton)
    return std::nullopt;
  std::vector<Ring> faces;
  faces.reserve(skeleton->size_of_faces());
  for (auto f = skeleton->faces_begin(); f != skeleton->faces_end(); ++f) {
    Ring face;
    const auto start = f->halfedge();
    auto h = start;
    do {
      const Point& p = h->opposite()->vertex()->point();
      face.emplace_back(p.x(), p.y());
      h = h->prev();
    } while (h != start);
    faces.push_back(std::move(face));
  }
  return faces;
}

} // namespace cgal
