//===- util/polygon/LargestAxisRectangle.cpp - Largest inscribed rectangle ===//
#include "util/polygon/LargestAxisRectangle.h"

#include "util/polygon/LargestRectangleDanielsFast.h"
#include "util/polygon/Trapezoidalization.h"

#include <memory>
#include <vector>

namespace util {
namespace Polygon2DUtils {

namespace {

std::shared_ptr<Polygon2d> translatedCopy(const Polygon2d& ring, const Vector2<double>& offset) {
  std::vector<Vector2<double>> points;
  points.reserve(ring.mPoints.size());
  for (const Vector2<double>& p : ring.mPoints)
    points.emplace_back(p.x - offset.x, p.y - offset.y);
  return std::make_shared<Polygon2d>(std::move(points));
}

} // namespace

bool findLargestAxisRectangle(const Polygon2dWithHoles& region, AxisRectangle2d& best) {
  if (!region.mOuter)
    return false;
  // Working about the centroid keeps coordinates small for the four-decimal
  // truncation and makes centreDistanceSq the distance to the centroid.
  const Vector2<double> c = region.mOuter->centroid();
  Polygon2dWithHoles moved;
  moved.mOuter = translatedCopy(*region.mOuter, c);
  moved.mHoles.reserve(region.mHoles.size());
  for (const std::shared_ptr<Polygon2d>& hole : region.mHoles) {
    if (!hole)
      return false;
    moved.mHoles.push_back(translatedCopy(*hole, c));
  }

  LargestRectangleDanielsFast leaf(best);
  Trapezoidalization graph;
  if (!graph.init(moved))
    return false;
  graph.decompose(true, true);
  graph.recurseX(leaf);

  const AxisRectangle2d& found = leaf.mBest;
  if (!found.isValid())
    return false;
  if (best.isValid() && !found.isBetterThan(best))
    return false;
  best = found;
  best.xmin += c.x;
  best.xmax += c.x;
  best.ymin += c.y;
  best.ymax += c.y;
  return true;
}

} // namespace Polygon2DUtils
} // namespace util
