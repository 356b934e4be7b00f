//===- util/envelope/CgalRoofVolumeOracle.cpp -----------------------------===//
#include "CgalRoofVolumeOracle.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_2.h>
#include <CGAL/create_straight_skeleton_2.h>

#include <array>
#include <cmath>

namespace envelope_oracle {

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Point3 = std::array<double, 3>; // x, y, time

/// The part of \p polygon with time <= \p limit (or above it).
std::vector<Point3> clipByTime(const std::vector<Point3>& polygon, double limit, bool below) {
  // Walks the edges a -> b, keeping each corner on the wanted side and adding one where an edge
  // crosses the limit. A corner exactly at the limit counts as inside for both parts, so the two
  // clips of a face meet without a gap.
  std::vector<Point3> out;
  const size_t n = polygon.size();
  for (size_t i = 0; i < n; ++i) {
    const Point3& a = polygon[i];
    const Point3& b = polygon[(i + 1) % n];
    const bool aIn = below ? a[2] <= limit : a[2] >= limit;
    const bool bIn = below ? b[2] <= limit : b[2] >= limit;
    if (aIn)
      out.push_back(a);
    if (aIn != bIn) {
      // The ends lie on different sides here, so their times differ and the divisor is not zero.
      // With limit 2 and times 1 and 3, s is 0.5.
      const double s = (limit - a[2]) / (b[2] - a[2]);
      out.push_back({a[0] + s * (b[0] - a[0]), a[1] + s * (b[1] - a[1]), limit});
    }
  }
  return out;
}

/// Sum over a fan of triangles of area times the mean of \p value at the corners.
template <typename Value> double integrate(const std::vector<Point3>& polygon, const Value& value) {
  double sum = 0.0;
  for (size_t i = 1; i + 1 < polygon.size(); ++i) {
    const Point3& a = polygon[0];
    const Point3& b = polygon[i];
    const Point3& c = polygon[i + 1];
    // The area is signed, so fan triangles that overlap outside a non-convex face cancel out.
    // Fewer than three corners give 0.
    const double area = 0.5 * ((b[0] - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (b[1] - a[1]));
    sum += area * (value(a) + value(b) + value(c)) / 3.0;
  }
  return sum;
}

} // namespace

std::vector<std::vector<Point3>> skeletonFaces(const std::vector<std::pair<double, double>>& ring) {
  CGAL::Polygon_2<Kernel> polygon;
  for (const auto& [x, y] : ring)
    polygon.push_back(Kernel::Point_2(x, y));
  const auto skeleton = CGAL::create_interior_straight_skeleton_2(polygon.vertices_begin(), polygon.vertices_end());
  std::vector<std::vector<Point3>> faces;
  if (!skeleton)
    return faces;
  for (auto face = skeleton->faces_begin(); face != skeleton->faces_end(); ++face) {
    std::vector<Point3>& corners = faces.emplace_back();
    auto h = face->halfedge();
    // Follows the closed ring of halfedges around the face, adding the vertex each one points to,
    // until it is back at the first.
    do {
      const auto& v = *h->vertex();
      corners.push_back({CGAL::to_double(v.point().x()), CGAL::to_double(v.point().y()), CGAL::to_double(v.time())});
      h = h->next();
    } while (h != face->halfedge());
  }
  return faces;
}

double clippedRoofVolume(const std::vector<std::pair<double, double>>& ring, double angleDegrees, double maxHeight) {
  const std::vector<std::vector<Point3>> faces = skeletonFaces(ring);
  if (faces.empty())
    return -1.0;
  const double slope = std::tan(angleDegrees * 0.017453292519943295);
  // Height is slope times time, so the cap becomes a time and the slope is multiplied in once at
  // the end. A 10 by 10 square at 45 degrees capped at 2 gives 14.67 below plus 18 above per face,
  // 130.67 in all.
  const double limit = maxHeight / slope;
  double integral = 0.0;
  for (const std::vector<Point3>& corners : faces) {
    integral += integrate(clipByTime(corners, limit, true), [](const Point3& p) { return p[2]; });
    integral += integrate(clipByTime(corners, limit, false), [&](const Point3&) { return limit; });
  }
  return slope * integral;
}

} // namespace envelope_oracle
