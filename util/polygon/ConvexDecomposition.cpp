//===- util/polygon/ConvexDecomposition.cpp - Driver and choice of cuts ---===//
//
// Each pass collects candidate cuts at the reflex corners of every region,
// picks one cut or bridge per region and applies it. Degenerate input can
// make a cut undo itself (near-duplicate removal, dropped slivers), so the
// passes are capped; a capped run fails instead of spinning forever.
//
//===----------------------------------------------------------------------===//
#include "util/polygon/ConvexDecomposition.h"

#include "util/polygon/ConvexCutCache.h"
#include "util/polygon/ConvexCutTracking.h"
#include "util/polygon/PolygonTolerances.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace util {

namespace Polygon2DUtils {

namespace {

using detail::cutLength;
using detail::kMinCutAngleDegrees;

/// Passes allowed beyond 4 per input point: far more than any sound input
/// needs (each pass removes a reflex corner or a hole of every region).
constexpr size_t kBasePassLimit = 500;
constexpr size_t kPassesPerPoint = 4;

/// The hits of one edge extension; only the shortest becomes a candidate,
/// the first found among equally short ones.
class ExtensionHits {
public:
  void add(double length, const ConvexCut& cut) {
    if (!mFound || length < mLength) {
      mLength = length;
      mCut = cut;
      mFound = true;
    }
  }
  void addShortestTo(ConvexCutCandidates& candidates) const {
    if (mFound)
      candidates.emplace(mLength, mCut);
  }

private:
  bool mFound = false;
  double mLength = 0.0;
  ConvexCut mCut;
};

/// Casts from \p p along \p direction (normalised here) against every hole
/// but \p skipHole; each hit is added with ring and edge filled in.
void castAgainstHoles(const Polygon2dWithHoles& region, const Vector2<double>& p, Vector2<double> direction,
                      int skipHole, ConvexCut cut, ExtensionHits& hits) {
  double length = 0.0;
  normalizeSafe2d(direction, length);
  for (size_t k = 0; k < region.mHoles.size(); ++k) {
    if (static_cast<int>(k) == skipHole)
      continue;
    int edge = -1;
    region.mHoles[k]->castRay(p, direction, cut.hitPoint, edge);
    if (edge < 0)
      continue;
    cut.hitRing = static_cast<int>(k);
    cut.hitEdge = edge;
    hits.add(cutLength(cut.hitPoint, p), cut);
  }
}

/// The extension of the edge from \p other through outer corner \p c: a
/// candidate on the outer ring unless it runs within 1 degree of the
/// corner's remaining edge (towards \p remaining), then the holes. Answers
/// false when the extension meets no edge of the outer ring.
bool collectOuterExtension(const Polygon2dWithHoles& region, size_t c, size_t other, size_t remaining, size_t edgeStart,
                           ConvexCutCandidates& candidates) {
  const Polygon2d& outer = *region.mOuter;
  const Vector2<double>& p = outer.mPoints[c];
  ConvexCut cut;
  cut.vertexRing = -1;
  cut.edgeStart = edgeStart;
  cut.vertex = c;
  int edge = -1;
  outer.castEdgeExtension(c, other, cut.hitPoint, edge, true);
  if (edge < 0)
    return false;
  ExtensionHits hits;
  if (cornerAngleDegrees(outer.mPoints[remaining], p, cut.hitPoint) > kMinCutAngleDegrees) {
    cut.hitRing = -1;
    cut.hitEdge = edge;
    hits.add(cutLength(cut.hitPoint, p), cut);
  }
  castAgainstHoles(region, p, p - outer.mPoints[other], -1, cut, hits);
  hits.addShortestTo(candidates);
  return true;
}

/// The extension of the edge from \p other through corner \p c of hole
/// \p h: the outer ring first, then the other holes. Answers false when it
/// misses the outer ring.
bool collectHoleExtension(const Polygon2dWithHoles& region, size_t h, size_t c, size_t other, size_t edgeStart,
                          ConvexCutCandidates& candidates) {
  const Polygon2d& hole = *region.mHoles[h];
  const Vector2<double>& p = hole.mPoints[c];
  Vector2<double> direction = p - hole.mPoints[other];
  double length = 0.0;
  normalizeSafe2d(direction, length);
  ConvexCut cut;
  cut.vertexRing = static_cast<int>(h);
  cut.edgeStart = edgeStart;
  cut.vertex = c;
  cut.hitRing = -1;
  region.mOuter->castRay(p, direction, cut.hitPoint, cut.hitEdge);
  if (cut.hitEdge < 0)
    return false;
  ExtensionHits hits;
  hits.add(cutLength(cut.hitPoint, p), cut);
  castAgainstHoles(region, p, direction, static_cast<int>(h), cut, hits);
  hits.addShortestTo(candidates);
  return true;
}

bool bySourceCorner(const ConvexCut& a, const ConvexCut& b) {
  if (a.vertexRing != b.vertexRing)
    return a.vertexRing < b.vertexRing;
  if (a.edgeStart != b.edgeStart)
    return a.edgeStart < b.edgeStart;
  return a.vertex < b.vertex;
}

bool hasEveryRing(const std::shared_ptr<Polygon2dWithHoles>& region) {
  if (!region || !region->mOuter)
    return false;
  return std::all_of(region->mHoles.begin(), region->mHoles.end(),
                     [](const std::shared_ptr<Polygon2d>& hole) { return hole != nullptr; });
}

size_t countPoints(const Polygon2dWithHoles& region) {
  size_t points = region.mOuter->mPoints.size();
  for (const std::shared_ptr<Polygon2d>& hole : region.mHoles)
    points += hole->mPoints.size();
  return points;
}

} // namespace

void collectConvexCuts(const Polygon2dWithHoles& region, ConvexCutCandidates& candidates) {
  candidates.clear();
  const Polygon2d& outer = *region.mOuter;
  const size_t n = outer.mPoints.size();
  for (size_t c = 0; c < n; ++c) {
    if (!outer.isReflexCorner(c))
      continue;
    const size_t prev = (c + n - 1) % n, next = (c + 1) % n;
    // A corner whose incoming extension meets nothing is left alone.
    if (!collectOuterExtension(region, c, prev, next, prev, candidates))
      continue;
    collectOuterExtension(region, c, next, prev, c, candidates);
  }
  for (size_t h = 0; h < region.mHoles.size(); ++h) {
    const Polygon2d& hole = *region.mHoles[h];
    const size_t m = hole.mPoints.size();
    for (size_t c = 0; c < m; ++c) {
      // A triangle's corners are all reflex for the region around it, but
      // isReflexCorner never reports a corner of a triangle.
      if (m != 3 && !hole.isReflexCorner(c))
        continue;
      const size_t prev = (c + m - 1) % m, next = (c + 1) % m;
      if (!collectHoleExtension(region, h, c, prev, prev, candidates))
        continue;
      collectHoleExtension(region, h, c, next, c, candidates);
    }
  }
}

void chooseConvexCuts(const ConvexCutCandidates& candidates, double maxCutLength, std::vector<ConvexCut>& chosen) {
  chosen.clear();
  // Groups of nearly equal length, each sorted by its source corner, laid
  // out one after another in visiting order.
  std::vector<ConvexCut> visiting;
  size_t groupStart = 0;
  double key = 0.0;
  for (const auto& [length, cut] : candidates) {
    if (length > maxCutLength)
      break;
    if (visiting.empty() || length > key + kPolygonPointTolerance) {
      std::stable_sort(visiting.begin() + static_cast<std::ptrdiff_t>(groupStart), visiting.end(), bySourceCorner);
      groupStart = visiting.size();
      key = length;
    }
    visiting.push_back(cut);
  }
  std::stable_sort(visiting.begin() + static_cast<std::ptrdiff_t>(groupStart), visiting.end(), bySourceCorner);

  for (size_t i = 0; i < visiting.size(); ++i) {
    const ConvexCut& p = visiting[i];
    if (p.vertexRing == -1 && p.hitRing == -1) {
      chosen.push_back(p);
      return;
    }
    if (p.vertexRing != -1 && p.hitRing != -1)
      continue; // hole to hole
    // A bridge needs a partner from another corner of the same ring; the
    // partner is never applied, it only shows that one exists.
    for (size_t j = i + 1; j < visiting.size(); ++j) {
      const ConvexCut& q = visiting[j];
      if (q.vertexRing == p.vertexRing && q.vertex != p.vertex) {
        chosen.push_back(p);
        chosen.push_back(q);
        return;
      }
    }
  }
}

bool decomposeConvex(const std::shared_ptr<Polygon2dWithHoles>& region, double maxCutLength, RegionList& out,
                     TrackingStore* store) {
  out.clear();
  if (!hasEveryRing(region))
    return false;
  return detail::decomposeConvex(region, maxCutLength, out, store, detail::passLimitOf(*region));
}

namespace detail {

size_t passLimitOf(const Polygon2dWithHoles& region) {
  return kBasePassLimit + kPassesPerPoint * countPoints(region);
}

bool decomposeConvex(const std::shared_ptr<Polygon2dWithHoles>& region, double maxCutLength, RegionList& out,
                     TrackingStore* store, size_t passLimit, CutSearch search) {
  out.clear();
  if (!hasEveryRing(region))
    return false;
  if (store != nullptr && !isTrackable(*region, *store))
    return false;

  // With the cached search, casts[k] is what is known of work[k]'s casts.
  RegionList work{region}, next;
  std::vector<RegionCasts> casts(1), nextCasts;
  std::vector<std::vector<size_t>> origins;
  ConvexCutCandidates candidates;
  std::vector<ConvexCut> chosen;
  for (size_t pass = 0; !work.empty(); ++pass) {
    if (pass == passLimit) {
      out.clear();
      return false;
    }
    next.clear();
    nextCasts.clear();
    for (size_t k = 0; k < work.size(); ++k) {
      const std::shared_ptr<Polygon2dWithHoles>& current = work[k];
      const bool cached = search == CutSearch::Cached && suitsCachedSearch(*current);
      if (cached) {
        chooseCachedCut(*current, casts[k], maxCutLength, chosen);
      } else {
        collectConvexCuts(*current, candidates);
        chooseConvexCuts(candidates, maxCutLength, chosen);
      }
      if (chosen.empty()) {
        out.push_back(current);
        continue;
      }
      const size_t first = next.size();
      origins.clear();
      applyConvexCut(*current, chosen, next, store, cached ? &origins : nullptr);
      for (size_t c = first; c < next.size(); ++c)
        nextCasts.push_back(cached ? inheritCasts(*current->mOuter, casts[k], *next[c]->mOuter, origins[c - first])
                                   : RegionCasts());
    }
    work.swap(next);
    casts.swap(nextCasts);
  }
  return !out.empty();
}

} // namespace detail

} // namespace Polygon2DUtils

} // namespace util
