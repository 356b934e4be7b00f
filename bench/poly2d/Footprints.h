//===- bench/poly2d/Footprints.h - Footprints with holes for benchmarks --===//
//
// Polygons of a circular outer ring with square holes on a grid inside it.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_BENCH_POLY2D_FOOTPRINTS_H
#define VRD_BENCH_POLY2D_FOOTPRINTS_H

#include "util/poly2d/Polygon.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace vrdbench {

using util::Vector2;
using util::poly2d::MultiPolygon;
using util::poly2d::Polygon;

using Ring = std::vector<Vector2<double>>;

// A counter-clockwise circle of n vertices around (cx, 0).
inline Ring circle(size_t n, double cx, double radius) {
  Ring ring;
  const double step = 2 * std::acos(-1.0) / double(n);
  for (size_t k = 0; k < n; ++k)
    ring.push_back({cx + radius * std::cos(step * double(k)), radius * std::sin(step * double(k))});
  return ring;
}

// h clockwise square holes on a grid inside the circle's inscribed square.
inline std::vector<Ring> squareHoles(size_t h, double cx, double radius) {
  std::vector<Ring> holes;
  const auto side = static_cast<size_t>(std::ceil(std::sqrt(double(h))));
  const double span = radius * 1.2, cell = span / double(side), size = cell * 0.5;
  for (size_t i = 0; i < h; ++i) {
    const double x = cx - span / 2 + cell * double(i % side) + cell * 0.25;
    const double y = -span / 2 + cell * double(i / side) + cell * 0.25;
    holes.push_back({{x, y}, {x, y + size}, {x + size, y + size}, {x + size, y}});
  }
  return holes;
}

inline std::unique_ptr<Polygon> makePolygon(const std::vector<Ring>& rings) {
  auto polygon = std::make_unique<Polygon>();
  for (const Ring& ring : rings) {
    const auto first = static_cast<uint32_t>(polygon->mPoints.elementCount());
    polygon->mPoints.resizeElements(first + ring.size());
    std::copy(ring.begin(), ring.end(), polygon->mPosition2D->mData.begin() + first);
    polygon->mRings.push_back({first, static_cast<uint32_t>(ring.size())});
  }
  return polygon;
}

// Polygons of one outer circle each and their holes; together n vertices.
inline MultiPolygon makeInput(size_t polygons, size_t vertices, size_t holes) {
  MultiPolygon input;
  const size_t holesEach = holes / polygons;
  const size_t outer = vertices / polygons - 4 * holesEach;
  for (size_t i = 0; i < polygons; ++i) {
    std::vector<Ring> rings{circle(outer, 3.0 * double(i), 1.0)};
    for (Ring& hole : squareHoles(holesEach, 3.0 * double(i), 1.0))
      rings.push_back(std::move(hole));
    input.mPolygons.push_back(makePolygon(rings));
  }
  return input;
}

} // namespace vrdbench

#endif // VRD_BENCH_POLY2D_FOOTPRINTS_H
