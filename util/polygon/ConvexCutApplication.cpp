//===- util/polygon/ConvexCutApplication.cpp - Applying a chosen cut ------===//
//
// A cut within the outer ring makes two regions that both keep the cut's
// corner and point; a bridge walks into a hole and back, so the hole
// becomes part of a single outer ring that visits the bridge points twice.
// With tracking, every point appended to a new ring appends its corner to
// the ring's new face, and the two sides of a cut get no per-edge value
// (the edge is new).
//
//===----------------------------------------------------------------------===//
#include "util/polygon/ConvexDecomposition.h"

#include "util/polygon/ConvexCutTracking.h"
#include "util/polygon/PolygonTolerances.h"

#include <cassert>
#include <cmath>

namespace util {

namespace Polygon2DUtils {

namespace {

/// The points of a new ring, with its face when tracking, and where each
/// point came from when asked.
class RingBuilder {
public:
  explicit RingBuilder(TrackingStore* store, bool withOrigins = false) : mStore(store), mWithOrigins(withOrigins) {}

  void appendCorner(const Polygon2d& ring, size_t i) {
    mPoints.push_back(ring.mPoints[i]);
    if (mWithOrigins)
      mOrigins.push_back(i);
    if (mStore != nullptr)
      mFace.appendCornerFrom(*ring.mSourceFace, static_cast<uint32_t>(i), false);
  }
  void appendCorners(const Polygon2d& ring, size_t first, size_t end) {
    for (size_t i = first; i < end; ++i)
      appendCorner(ring, i);
  }
  /// Appends cut point \p k lying on edge \p a of \p ring.
  void appendCutPoint(const Polygon2d& ring, size_t a, const Vector2<double>& k) {
    mPoints.push_back(k);
    if (mWithOrigins)
      mOrigins.push_back(detail::kCutPointOrigin);
    if (mStore != nullptr)
      detail::appendCutCorner(*mStore, mFace, ring, a, k);
  }
  /// The edge leaving the last corner is new: it has no per-edge value.
  void markLastEdgeNew() {
    if (mStore != nullptr && mFace.hasIndexLayer10() && mFace.getCornerCount() > 0)
      mFace.mIndexLayers.at(FaceIndexLayers::kEdgeTagLayer, mFace.getCornerCount() - 1) = kNoIndex;
  }

  /// The ring as a region without holes, or null when fewer than 3 points
  /// or an area of 1e-6 or less remain after near-duplicate removal.
  std::shared_ptr<Polygon2dWithHoles> finish(const Polygon2dWithHoles& input) {
    if (mStore != nullptr && input.mOuter->mSourceFace)
      mFace.mTagSet = input.mOuter->mSourceFace->mTagSet;
    detail::removeNearDuplicates(mPoints, mFace, mStore, mWithOrigins ? &mOrigins : nullptr);
    assert(mStore == nullptr || mFace.getCornerCount() == mPoints.size());
    if (mPoints.size() < 3)
      return nullptr;
    auto region = std::make_shared<Polygon2dWithHoles>();
    region->mOuter = mStore != nullptr ? std::make_shared<Polygon2d>(std::move(mPoints), mFace)
                                       : std::make_shared<Polygon2d>(std::move(mPoints));
    if (0.5 * region->mOuter->signedArea() <= kPolygonMinPieceArea)
      return nullptr;
    return region;
  }

  /// After finish: the origin of every point of the ring.
  std::vector<size_t>& origins() { return mOrigins; }

private:
  TrackingStore* mStore;
  bool mWithOrigins;
  std::vector<Vector2<double>> mPoints;
  std::vector<size_t> mOrigins;
  MeshFace mFace;
};

bool holds(const std::shared_ptr<Polygon2dWithHoles>& piece, const Vector2<double>& point) {
  return piece && pointInPolygon2d(point, *piece->mOuter);
}

/// Gives every hole of \p input to each piece that holds its first point.
/// A hole whose first point neither piece holds (it lies on the cut or on
/// the outer ring, where a hole may touch it) goes to the piece holding
/// the first of its other points that one of them holds: dropping it would
/// fill the hole.
void distributeHoles(const Polygon2dWithHoles& input, std::shared_ptr<Polygon2dWithHoles> (&pieces)[2]) {
  for (const std::shared_ptr<Polygon2d>& hole : input.mHoles) {
    const std::vector<Vector2<double>>& points = hole->mPoints;
    bool placed = false;
    for (size_t k = 0; k < points.size() && !placed; ++k)
      for (const std::shared_ptr<Polygon2dWithHoles>& piece : pieces)
        if (holds(piece, points[k])) {
          piece->mHoles.push_back(hole);
          placed = true;
          if (k > 0)
            break; // the fallback picks one piece
        }
  }
}

void cutWithinOuter(const Polygon2dWithHoles& region, const ConvexCut& cut, RegionList& next, TrackingStore* store,
                    std::vector<std::vector<size_t>>* origins) {
  const Polygon2d& outer = *region.mOuter;
  const size_t n = outer.mPoints.size(), w = cut.vertex, j = static_cast<size_t>(cut.hitEdge);
  RingBuilder rings[2] = {RingBuilder(store, origins != nullptr), RingBuilder(store, origins != nullptr)};
  size_t current = 0;
  for (size_t i = 0; i < n; ++i) {
    rings[current].appendCorner(outer, i);
    if (i == w) {
      rings[current].markLastEdgeNew();
      current = 1 - current;
      rings[current].appendCorner(outer, w);
    }
    if (i == j) {
      rings[current].appendCutPoint(outer, j, cut.hitPoint);
      rings[current].markLastEdgeNew();
      current = 1 - current;
      rings[current].appendCutPoint(outer, j, cut.hitPoint);
    }
  }
  std::shared_ptr<Polygon2dWithHoles> pieces[2] = {rings[0].finish(region), rings[1].finish(region)};
  distributeHoles(region, pieces);
  for (size_t k = 0; k < 2; ++k)
    if (pieces[k]) {
      next.push_back(std::move(pieces[k]));
      if (origins != nullptr)
        origins->push_back(std::move(rings[k].origins()));
    }
}

void bridge(const Polygon2dWithHoles& region, const ConvexCut& cut, RegionList& next, TrackingStore* store,
            std::vector<std::vector<size_t>>* origins) {
  const Polygon2d& outer = *region.mOuter;
  const size_t n = outer.mPoints.size(), j = static_cast<size_t>(cut.hitEdge), w = cut.vertex;
  const size_t h = static_cast<size_t>(cut.vertexRing == -1 ? cut.hitRing : cut.vertexRing);
  const Polygon2d& hole = *region.mHoles[h];
  const size_t m = hole.mPoints.size();
  RingBuilder ring(store);
  if (cut.vertexRing == -1) {
    // Outer corner w to hole edge j: into the hole after the hit edge,
    // once around it, and back to w.
    ring.appendCorners(outer, 0, w + 1);
    ring.markLastEdgeNew();
    ring.appendCutPoint(hole, j, cut.hitPoint);
    for (size_t k = 1; k <= m; ++k)
      ring.appendCorner(hole, (j + k) % m);
    ring.appendCutPoint(hole, j, cut.hitPoint);
    ring.markLastEdgeNew();
    ring.appendCorners(outer, w, n);
  } else {
    // Hole corner w to outer edge j: from the hit point around the hole
    // from w back to w, then back to the hit point.
    ring.appendCorners(outer, 0, j + 1);
    ring.appendCutPoint(outer, j, cut.hitPoint);
    ring.markLastEdgeNew();
    for (size_t k = 0; k <= m; ++k)
      ring.appendCorner(hole, (w + k) % m);
    ring.markLastEdgeNew();
    ring.appendCutPoint(outer, j, cut.hitPoint);
    ring.appendCorners(outer, j + 1, n);
  }
  std::shared_ptr<Polygon2dWithHoles> piece = ring.finish(region);
  if (!piece)
    return;
  for (size_t k = 0; k < region.mHoles.size(); ++k)
    if (k != h)
      piece->mHoles.push_back(region.mHoles[k]);
  next.push_back(std::move(piece));
  // The ring runs through a hole: no point keeps what the casts knew.
  if (origins != nullptr)
    origins->emplace_back();
}

} // namespace

void applyConvexCut(const Polygon2dWithHoles& region, const std::vector<ConvexCut>& chosen, RegionList& next,
                    TrackingStore* store) {
  detail::applyConvexCut(region, chosen, next, store, nullptr);
}

void removeNearDuplicates(std::vector<Vector2<double>>& points, MeshFace& face, TrackingStore* store) {
  detail::removeNearDuplicates(points, face, store, nullptr);
}

namespace detail {

void applyConvexCut(const Polygon2dWithHoles& region, const std::vector<ConvexCut>& chosen, RegionList& next,
                    TrackingStore* store, std::vector<std::vector<size_t>>* origins) {
  if (chosen.empty())
    return;
  const ConvexCut& cut = chosen.front();
  if (cut.vertexRing == -1 && cut.hitRing == -1)
    cutWithinOuter(region, cut, next, store, origins);
  else
    bridge(region, cut, next, store, origins);
}

void removeNearDuplicates(std::vector<Vector2<double>>& points, MeshFace& face, TrackingStore* store,
                          std::vector<size_t>* origins) {
  const size_t n = points.size();
  std::vector<bool> marked(n, false);
  bool any = false;
  for (size_t i = 0; i < n; ++i) {
    const Vector2<double> d = points[(i + 1) % n] - points[i];
    marked[i] = std::sqrt(d.x * d.x + d.y * d.y) < kPolygonPointTolerance;
    any = any || marked[i];
  }
  if (!any)
    return;
  for (size_t i = n; i-- > 0;) {
    if (!marked[i])
      continue;
    points.erase(points.begin() + static_cast<std::ptrdiff_t>(i));
    if (origins != nullptr)
      origins->erase(origins->begin() + static_cast<std::ptrdiff_t>(i));
    if (store != nullptr)
      detail::removeFaceCorner(*store, face, i);
  }
}

} // namespace detail

} // namespace Polygon2DUtils

} // namespace util
