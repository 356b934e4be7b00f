//===- util/polygon/ExtremeVertexRectangle.cpp - Chain-based inner rectangle ===//
#include "util/polygon/ExtremeVertexRectangle.h"

#include "util/polygon/PolygonRandom.h"

#include <algorithm>
#include <stdexcept>

namespace util {

void ExtremeVertexRectangle::find(Polygon2d& /*result*/, bool /*conditioned*/) {
  throw std::runtime_error("not implemented: extreme-vertex inner rectangle");
}

void keepLargerInnerBox(double& bestArea, Polygon2d& best, const Vector2<double>& bl, const Vector2<double>& br,
                        const Vector2<double>& tr, const Vector2<double>& tl) {
  const double left = std::max(bl.x, tl.x);
  const double right = std::min(br.x, tr.x);
  const double bottom = std::max(bl.y, br.y);
  const double top = std::min(tr.y, tl.y);
  Polygon2d box(std::vector<Vector2<double>>{{left, bottom}, {right, bottom}, {right, top}, {left, top}});
  const double area = box.signedArea();
  if (area > bestArea) {
    bestArea = area;
    best.mPoints = std::move(box.mPoints);
  }
}

bool ExtremeVertexRectangle::condition(double& angle) {
  if (mPolygon.hasDistinctCoordinates() && mPolygon.hasNoParallelEdges())
    return true;
  Polygon2d working(mPolygon.mPoints);
  bool coincident = !working.hasDistinctCoordinates();
  bool parallel = !working.hasNoParallelEdges();
  PolygonRandom random;
  double total = 0.0;
  for (int pass = 0; pass < 10; ++pass) {
    for (int attempt = 0; coincident && attempt < 100; ++attempt) {
      const double increment = 0.09999000000000001 * random.fraction() + 1e-5;
      Polygon2d rotated(working.mPoints);
      rotated.rotate(increment);
      if (rotated.hasDistinctCoordinates()) {
        working.mPoints = std::move(rotated.mPoints);
        total += increment;
        coincident = false;
      }
    }
    parallel = !working.hasNoParallelEdges();
    if (parallel) {
      for (int i = 0; i < 100; ++i) {
        const double share = i / 101.0;
        Polygon2d jittered(working.mPoints);
        jittered.jitterTowardsCentre(random, (1.0 - share) * 0.001 + share * 0.08);
        if (jittered.hasNoParallelEdges()) {
          working.mPoints = std::move(jittered.mPoints);
          break;
        }
      }
      coincident = !working.hasDistinctCoordinates();
      parallel = !working.hasNoParallelEdges();
    }
    if (!coincident && !parallel) {
      mPolygon.mPoints = std::move(working.mPoints);
      angle = total;
      return true;
    }
  }
  angle = 0.0;
  return false;
}

} // namespace util
