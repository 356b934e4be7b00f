//===- util/polygon/ConvexCutCache.cpp - Casts kept from pass to pass -----===//
//
// A kept cast stays exact because a region cut from another keeps the
// other's points in their order: an edge between two corners that were
// neighbours before is the same edge, meets every ray as it did, and ranks
// among the kept edges as it did. Its best proper hit therefore stays the
// best of the kept edges, and so does its best near hit in front of it;
// only the edges the cut made can come before them.
//
//===----------------------------------------------------------------------===//
#include "util/polygon/ConvexCutCache.h"

#include "util/polygon/PolygonTolerances.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>

namespace util {

namespace Polygon2DUtils {

namespace detail {

namespace {

using util::detail::EdgeMeeting;
using util::detail::RayHit;

/// Whether \p hit ranks before \p other: a smaller ray parameter, or the
/// same on an earlier edge.
bool ranksBefore(const KeptHit& hit, const KeptHit& other) {
  return hit.edge >= 0 && (other.edge < 0 || hit.r < other.r || (hit.r == other.r && hit.edge < other.edge));
}

/// A region of fewer points, or with fewer corners to cast afresh, casts
/// against every edge; building the grid would cost more than it saves.
constexpr size_t kGridMinPoints = 48;
constexpr size_t kGridMinCasts = 8;
/// An edge whose widened box covers more cells is tested by every walk.
constexpr size_t kGridMaxEdgeCells = 64;

/// The edges of a ring in square cells over its box, each edge in every
/// cell its box touches when widened by the near-hit tolerance and a
/// hundredth of a cell: a hit (on the edge or up to 8e-4 beyond its ends)
/// lies in a cell that holds the edge, also where rounding lets a walk pass
/// a cell's corner on the other side.
class EdgeGrid {
public:
  explicit EdgeGrid(const std::vector<Vector2<double>>& points) : mPoints(points) {
    const size_t n = points.size();
    Vector2<double> low = points[0], high = points[0];
    for (const Vector2<double>& p : points) {
      low = {std::min(low.x, p.x), std::min(low.y, p.y)};
      high = {std::max(high.x, p.x), std::max(high.y, p.y)};
    }
    const double width = high.x - low.x, height = high.y - low.y;
    // About one cell per point, at most 1024 along a side.
    double cell = std::sqrt(width * height / static_cast<double>(n));
    cell = std::max({cell, width / 1024.0, height / 1024.0});
    if (!(cell > 0.0) || !std::isfinite(cell))
      return;
    const double margin = kPolygonPointTolerance + 0.01 * cell;
    const double columns = (width + 2 * margin) / cell + 1, rows = (height + 2 * margin) / cell + 1;
    // A ring small against the tolerance would need more cells than it
    // has edges to gain from them.
    if (!(columns * rows <= 4.0 * static_cast<double>(n) + 4096.0))
      return;
    mCell = cell;
    mMargin = margin;
    mOrigin = {low.x - mMargin, low.y - mMargin};
    mColumns = static_cast<size_t>(columns);
    mRows = static_cast<size_t>(rows);
    mStarts.assign(mColumns * mRows + 1, 0);
    std::vector<size_t> spans(4 * n);
    for (size_t i = 0; i < n; ++i) {
      const Vector2<double>& p = points[i];
      const Vector2<double>& q = points[(i + 1) % n];
      size_t* span = &spans[4 * i];
      span[0] = column(std::min(p.x, q.x) - mMargin);
      span[1] = column(std::max(p.x, q.x) + mMargin);
      span[2] = row(std::min(p.y, q.y) - mMargin);
      span[3] = row(std::max(p.y, q.y) + mMargin);
      if ((span[1] - span[0] + 1) * (span[3] - span[2] + 1) > kGridMaxEdgeCells) {
        mEverywhere.push_back(i);
        span[0] = 1;
        span[1] = 0; // no cells
        continue;
      }
      for (size_t y = span[2]; y <= span[3]; ++y)
        for (size_t x = span[0]; x <= span[1]; ++x)
          ++mStarts[y * mColumns + x + 1];
    }
    for (size_t c = 1; c < mStarts.size(); ++c)
      mStarts[c] += mStarts[c - 1];
    mEdges.resize(mStarts.back());
    std::vector<size_t> fill(mStarts.begin(), mStarts.end() - 1);
    for (size_t i = 0; i < n; ++i) {
      const size_t* span = &spans[4 * i];
      for (size_t y = span[2]; y <= span[3] && span[0] <= span[1]; ++y)
        for (size_t x = span[0]; x <= span[1]; ++x)
          mEdges[fill[y * mColumns + x]++] = i;
    }
    mStamps.assign(n, 0);
    mUsable = true;
  }

  bool usable() const { return mUsable; }

  /// Hands every edge of the cells that the ray from \p o along \p d
  /// crosses beyond parameter 1 to \p visit, each once, cell by cell,
  /// until it leaves the grid or the cells lie beyond \p stop() (a ray
  /// parameter, re-read after every cell). False (nothing visited) when
  /// the ray cannot be walked.
  template <typename Visit, typename Stop>
  bool walk(const Vector2<double>& o, const Vector2<double>& d, Visit&& visit, Stop&& stop) {
    const Vector2<double> start = o + d;
    if (!(d.x != 0.0 || d.y != 0.0) || !std::isfinite(start.x) || !std::isfinite(start.y))
      return false;
    if (++mStamp == 0) {
      std::fill(mStamps.begin(), mStamps.end(), 0);
      mStamp = 1;
    }
    for (size_t i : mEverywhere)
      visitOnce(i, visit);
    size_t x = column(start.x), y = row(start.y);
    const int stepX = d.x > 0 ? 1 : (d.x < 0 ? -1 : 0), stepY = d.y > 0 ? 1 : (d.y < 0 ? -1 : 0);
    const double infinity = std::numeric_limits<double>::infinity();
    auto nextCrossing = [&](size_t index, int step, double origin, double from, double along) {
      if (step == 0)
        return infinity;
      const double boundary = origin + static_cast<double>(index + (step > 0 ? 1 : 0)) * mCell;
      return (boundary - from) / along;
    };
    double crossX = nextCrossing(x, stepX, mOrigin.x, o.x, d.x);
    double crossY = nextCrossing(y, stepY, mOrigin.y, o.y, d.y);
    const double deltaX = stepX != 0 ? mCell / std::fabs(d.x) : infinity;
    const double deltaY = stepY != 0 ? mCell / std::fabs(d.y) : infinity;
    // Cells whose parameters start this far beyond the stop still count:
    // the walk's parameters are rounded.
    const double slack = 1e-6 * mCell / std::max(std::fabs(d.x), std::fabs(d.y));
    for (;;) {
      const size_t cell = y * mColumns + x;
      for (size_t k = mStarts[cell]; k < mStarts[cell + 1]; ++k)
        visitOnce(mEdges[k], visit);
      const double exit = std::min(crossX, crossY);
      const double limit = stop();
      if (exit > limit + slack + 1e-9 * std::fabs(limit))
        break;
      if (crossX < crossY) {
        if ((stepX < 0 && x == 0) || (stepX > 0 && x + 1 == mColumns))
          break;
        x = static_cast<size_t>(static_cast<std::ptrdiff_t>(x) + stepX);
        crossX += deltaX;
      } else {
        if (stepY == 0 || (stepY < 0 && y == 0) || (stepY > 0 && y + 1 == mRows))
          break;
        y = static_cast<size_t>(static_cast<std::ptrdiff_t>(y) + stepY);
        crossY += deltaY;
      }
    }
    return true;
  }

private:
  size_t column(double x) const { return clampedIndex((x - mOrigin.x) / mCell, mColumns); }
  size_t row(double y) const { return clampedIndex((y - mOrigin.y) / mCell, mRows); }
  static size_t clampedIndex(double v, size_t count) {
    if (!(v > 0.0))
      return 0;
    if (!(v < static_cast<double>(count - 1)))
      return count - 1;
    return static_cast<size_t>(v);
  }
  template <typename Visit> void visitOnce(size_t i, Visit& visit) {
    if (mStamps[i] == mStamp)
      return;
    mStamps[i] = mStamp;
    visit(i);
  }

  const std::vector<Vector2<double>>& mPoints;
  bool mUsable = false;
  double mCell = 0.0, mMargin = 0.0;
  Vector2<double> mOrigin;
  size_t mColumns = 0, mRows = 0;
  std::vector<size_t> mStarts; // cell c holds mEdges[mStarts[c] .. mStarts[c + 1])
  std::vector<size_t> mEdges;
  std::vector<size_t> mEverywhere;
  std::vector<uint32_t> mStamps;
  uint32_t mStamp = 0;
};

/// Tests edge \p i against the ray from corner \p b through corner \p a
/// (origin \p o, direction \p d) and keeps its hit where it ranks before
/// the best \p proper or \p near hit so far.
void keepIfBetter(const std::vector<Vector2<double>>& points, size_t i, size_t a, size_t b, const Vector2<double>& o,
                  const Vector2<double>& d, KeptHit& proper, KeptHit& near) {
  if (!util::detail::mayMeetEdge(points, i, o, d))
    return;
  double r = 0.0;
  const EdgeMeeting meeting = util::detail::meetEdge(points, i, o, d, a, b, true, 1.0, r);
  const KeptHit hit{r, static_cast<int>(i)};
  if (meeting == EdgeMeeting::Proper && ranksBefore(hit, proper))
    proper = hit;
  else if (meeting == EdgeMeeting::Near && ranksBefore(hit, near))
    near = hit;
}

/// The extension cast of castEdgeExtension (ray from corner b through
/// corner a, beyond a, facing test on) as its two best hits: over the
/// edges along the ray in \p grid when given, else over every edge. The
/// edges come in any order, so ties go to the earlier edge by rank.
ExtensionCast castExtension(const std::vector<Vector2<double>>& points, size_t a, size_t b, EdgeGrid* grid) {
  const Vector2<double>& o = points[b];
  const Vector2<double> d = points[a] - points[b];
  ExtensionCast cast;
  auto test = [&](size_t i) { keepIfBetter(points, i, a, b, o, d, cast.proper, cast.near); };
  // Beyond the best proper hit nothing can matter: near hits count only
  // in front of it.
  auto stop = [&cast]() { return cast.proper.edge >= 0 ? cast.proper.r : std::numeric_limits<double>::infinity(); };
  if (grid == nullptr || !grid->walk(o, d, test, stop))
    for (size_t i = 0; i < points.size(); ++i)
      test(i);
  if (!(cast.near.r < cast.proper.r))
    cast.near = KeptHit();
  return cast;
}

/// The parent's cast \p cast carried to the child: its edges renamed by
/// \p childEdge (-1 for an edge the child lacks), then the child's
/// \p newEdges tested. False when the answer needs a fresh cast. What the
/// hits give stays worked out when they stayed the same hits: neighbouring
/// kept edges stay neighbours, so the choice between them is the same.
bool carryCast(ExtensionCast& cast, const std::vector<Vector2<double>>& points, size_t a, size_t b,
               const std::vector<int>& childEdge, const std::vector<size_t>& newEdges) {
  KeptHit proper = cast.proper, near = cast.near;
  const bool properGone = proper.edge >= 0 && childEdge[static_cast<size_t>(proper.edge)] < 0;
  const bool nearGone = near.edge >= 0 && childEdge[static_cast<size_t>(near.edge)] < 0;
  if (proper.edge >= 0 && !properGone)
    proper.edge = childEdge[static_cast<size_t>(proper.edge)];
  if (near.edge >= 0 && !nearGone)
    near.edge = childEdge[static_cast<size_t>(near.edge)];

  const Vector2<double>& o = points[b];
  const Vector2<double> d = points[a] - points[b];
  KeptHit newProper, newNear;
  for (size_t e : newEdges)
    keepIfBetter(points, e, a, b, o, d, newProper, newNear);

  // Every kept proper hit lies at or beyond the parent's best one: without
  // it, only a new hit strictly in front of it is known to be the best.
  bool replaced = false;
  if (properGone) {
    if (!(newProper.r < proper.r))
      return false;
    proper = newProper;
    replaced = true;
  } else if (ranksBefore(newProper, proper)) {
    proper = newProper;
    replaced = true;
  }
  // Kept near hits in front of the proper one: the parent's best, if any.
  if (nearGone && near.r < proper.r)
    return false;
  KeptHit best;
  if (near.edge >= 0 && !nearGone && near.r < proper.r)
    best = near;
  if (newNear.r < proper.r && ranksBefore(newNear, best)) {
    best = newNear;
    replaced = true;
  }
  replaced = replaced || best.edge != near.edge;
  cast.derived = cast.derived && !replaced;
  cast.proper = proper;
  cast.near = best;
  return true;
}

/// The hit \p hit of the ray from corner \p b through corner \p a, with
/// its point.
RayHit withPoint(const std::vector<Vector2<double>>& points, size_t a, size_t b, const KeptHit& hit) {
  const Vector2<double>& o = points[b];
  const Vector2<double> d = points[a] - points[b];
  return {hit.r, hit.edge, hit.edge >= 0 ? o + d * hit.r : Vector2<double>()};
}

/// Works out what the hits of \p cast (from corner \p b through corner
/// \p c) give, as collectConvexCuts does: the cast's answer and, when the
/// hit runs more than 1 degree from the corner's edge towards
/// \p remaining, a candidate.
void derive(const Polygon2d& outer, ExtensionCast& cast, size_t c, size_t b, size_t remaining) {
  if (cast.derived)
    return;
  cast.derived = true;
  cast.candidate = false;
  const RayHit proper = withPoint(outer.mPoints, c, b, cast.proper);
  const RayHit near = withPoint(outer.mPoints, c, b, cast.near);
  Vector2<double> hitPoint;
  int hitEdge = -1;
  util::detail::chooseRayHit(outer.mPoints, proper, near, hitPoint, hitEdge);
  cast.answer =
      hitEdge < 0 ? ExtensionCast::kNone : (hitEdge == proper.edge ? ExtensionCast::kProper : ExtensionCast::kNear);
  if (hitEdge < 0)
    return;
  const Vector2<double>& p = outer.mPoints[c];
  if (cornerAngleDegrees(outer.mPoints[remaining], p, hitPoint) > kMinCutAngleDegrees) {
    cast.candidate = true;
    cast.length = cutLength(hitPoint, p);
  }
}

/// A candidate: its cast from corner \p from through corner \p vertex,
/// and the corner its extended edge starts at.
struct CutCandidate {
  const ExtensionCast* cast;
  size_t vertex;
  size_t from;
  size_t edgeStart;
};

ConvexCut cutOf(const Polygon2d& outer, const CutCandidate& candidate) {
  const ExtensionCast& cast = *candidate.cast;
  const RayHit hit = withPoint(outer.mPoints, candidate.vertex, candidate.from,
                               cast.answer == ExtensionCast::kProper ? cast.proper : cast.near);
  ConvexCut cut;
  cut.vertexRing = -1;
  cut.edgeStart = candidate.edgeStart;
  cut.vertex = candidate.vertex;
  cut.hitRing = -1;
  cut.hitEdge = hit.edge;
  cut.hitPoint = hit.point;
  return cut;
}

/// How many reflex corners of \p outer have no casts yet (and fixes their
/// reflex flags).
size_t freshCasts(RegionCasts& casts, const Polygon2d& outer) {
  size_t count = 0;
  for (size_t c = 0; c < casts.corners.size(); ++c) {
    CornerCasts& corner = casts.corners[c];
    if (corner.reflex < 0)
      corner.reflex = outer.isReflexCorner(c) ? 1 : 0;
    count += corner.reflex == 1 && !corner.cast;
  }
  return count;
}

} // namespace

bool suitsCachedSearch(const Polygon2dWithHoles& region) {
  if (!region.mHoles.empty())
    return false;
  for (const Vector2<double>& p : region.mOuter->mPoints)
    if (!std::isfinite(p.x) || !std::isfinite(p.y))
      return false;
  return true;
}

void chooseCachedCut(const Polygon2dWithHoles& region, RegionCasts& casts, double maxCutLength,
                     std::vector<ConvexCut>& chosen) {
  chosen.clear();
  const Polygon2d& outer = *region.mOuter;
  const size_t n = outer.mPoints.size();
  if (casts.corners.size() != n)
    casts.corners.assign(n, CornerCasts());
  // Built at the first corner that needs a fresh cast.
  std::unique_ptr<EdgeGrid> grid;
  // The candidates in collectConvexCuts' order.
  std::vector<CutCandidate> candidates;
  candidates.reserve(n);
  for (size_t c = 0; c < n; ++c) {
    CornerCasts& corner = casts.corners[c];
    if (corner.reflex < 0)
      corner.reflex = outer.isReflexCorner(c) ? 1 : 0;
    if (corner.reflex == 0)
      continue;
    const size_t prev = c == 0 ? n - 1 : c - 1, next = c + 1 == n ? 0 : c + 1;
    if (!corner.cast) {
      if (!grid && n >= kGridMinPoints && freshCasts(casts, outer) >= kGridMinCasts)
        grid = std::make_unique<EdgeGrid>(outer.mPoints);
      EdgeGrid* walkable = grid && grid->usable() ? grid.get() : nullptr;
      corner.incoming = castExtension(outer.mPoints, c, prev, walkable);
      corner.outgoing = castExtension(outer.mPoints, c, next, walkable);
      corner.cast = true;
    }
    derive(outer, corner.incoming, c, prev, next);
    if (corner.incoming.answer == ExtensionCast::kNone)
      continue;
    if (corner.incoming.candidate)
      candidates.push_back({&corner.incoming, c, prev, prev});
    derive(outer, corner.outgoing, c, next, prev);
    if (corner.outgoing.answer != ExtensionCast::kNone && corner.outgoing.candidate)
      candidates.push_back({&corner.outgoing, c, next, c});
  }

  // Every candidate runs within the outer ring, so chooseConvexCuts takes
  // the first of the shortest group by corner: among those not longer than
  // the limit, within 8e-4 of the shortest, the least (edge start, corner).
  // A length that is not a number leaves the order to it.
  bool ordered = true;
  for (const CutCandidate& candidate : candidates)
    ordered = ordered && !std::isnan(candidate.cast->length);
  if (!ordered) {
    ConvexCutCandidates byLength;
    for (const CutCandidate& candidate : candidates)
      byLength.emplace(candidate.cast->length, cutOf(outer, candidate));
    chooseConvexCuts(byLength, maxCutLength, chosen);
    return;
  }
  const CutCandidate* shortest = nullptr;
  for (const CutCandidate& candidate : candidates)
    if (!(candidate.cast->length > maxCutLength) &&
        (shortest == nullptr || candidate.cast->length < shortest->cast->length))
      shortest = &candidate;
  if (shortest == nullptr)
    return;
  const double groupEnd = shortest->cast->length + kPolygonPointTolerance;
  const CutCandidate* first = nullptr;
  for (const CutCandidate& candidate : candidates) {
    if (candidate.cast->length > maxCutLength || candidate.cast->length > groupEnd)
      continue;
    if (first == nullptr || candidate.edgeStart < first->edgeStart ||
        (candidate.edgeStart == first->edgeStart && candidate.vertex < first->vertex))
      first = &candidate;
  }
  chosen.push_back(cutOf(outer, *first));
}

RegionCasts inheritCasts(const Polygon2d& parent, const RegionCasts& parentCasts, const Polygon2d& child,
                         const std::vector<size_t>& origins) {
  const size_t parentCount = parent.mPoints.size(), n = child.mPoints.size();
  RegionCasts casts;
  if (origins.size() != n || parentCasts.corners.size() != parentCount || n == 0) {
    casts.corners.resize(n);
    return casts;
  }
  // Child edge k is kept when it joins two corners that were neighbours.
  std::vector<char> kept(n);
  std::vector<int> childEdge(parentCount, -1);
  std::vector<size_t> newEdges;
  for (size_t k = 0; k < n; ++k) {
    const size_t from = origins[k], to = origins[k + 1 == n ? 0 : k + 1];
    kept[k] =
        from != kCutPointOrigin && to != kCutPointOrigin && (to == from + 1 || (to == 0 && from + 1 == parentCount));
    if (kept[k])
      childEdge[from] = static_cast<int>(k);
    else
      newEdges.push_back(k);
  }
  casts.corners.reserve(n);
  for (size_t k = 0; k < n; ++k) {
    const size_t p = origins[k];
    const size_t prev = k == 0 ? n - 1 : k - 1, next = k + 1 == n ? 0 : k + 1;
    if (p == kCutPointOrigin || !kept[k] || !kept[prev]) {
      casts.corners.emplace_back();
      continue;
    }
    // The corner and both its neighbours are the parent's.
    casts.corners.push_back(parentCasts.corners[p]);
    CornerCasts& corner = casts.corners.back();
    if (corner.cast)
      corner.cast = carryCast(corner.incoming, child.mPoints, k, prev, childEdge, newEdges) &&
                    carryCast(corner.outgoing, child.mPoints, k, next, childEdge, newEdges);
  }
  return casts;
}

} // namespace detail

} // namespace Polygon2DUtils

} // namespace util
