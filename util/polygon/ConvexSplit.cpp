//===- util/polygon/ConvexSplit.cpp - Convex split of a simple ring --------===//
//
// One cut per ring and pass, the shortest one at a reflex corner along the
// extension of one of its edges. The pass limit turns a ring that never
// stops being cut into an exception instead of a hang.
//
//===----------------------------------------------------------------------===//
#include "util/polygon/Polygon2d.h"
#include "util/polygon/PolygonTolerances.h"

#include <limits>
#include <stdexcept>

namespace util {

namespace {

constexpr size_t kLastPass = 500;

struct Cut {
  size_t corner = 0;
  size_t edge = 0;
  Vector2<double> point;
  bool incoming = true;
};

double squaredDistance(const Vector2<double>& a, const Vector2<double>& b) {
  const Vector2<double> d = a - b;
  return d.x * d.x + d.y * d.y;
}

/// The shortest usable cut of \p g: false in \p found when there is none.
/// Answers false when a reflex corner's extension meets no edge.
bool findShortestCut(const Polygon2d& g, double maxSquared, Cut& best, bool& found) {
  const size_t n = g.mPoints.size();
  double bestSquared = static_cast<double>(std::numeric_limits<float>::max());
  found = false;
  for (size_t i = 0; i < n; ++i) {
    if (!g.isReflexCorner(i))
      continue;
    Vector2<double> k1, k2;
    int j1 = -1, j2 = -1;
    g.castEdgeExtension(i, (i + n - 1) % n, k1, j1, false);
    g.castEdgeExtension(i, (i + 1) % n, k2, j2, false);
    if (j1 < 0 || j2 < 0)
      return false;
    const double l1 = squaredDistance(k1, g.mPoints[i]), l2 = squaredDistance(k2, g.mPoints[i]);
    if (l2 >= l1 && l1 < maxSquared && l1 < bestSquared) {
      best = {i, static_cast<size_t>(j1), k1, true};
      bestSquared = l1;
      found = true;
    } else if (l2 < maxSquared && l2 < bestSquared) {
      best = {i, static_cast<size_t>(j2), k2, false};
      bestSquared = l2;
      found = true;
    }
  }
  return true;
}

/// Appends points [first, end) to \p ring.
void appendRange(std::vector<Vector2<double>>& ring, const std::vector<Vector2<double>>& points, size_t first,
                 size_t end) {
  for (size_t k = first; k < end; ++k)
    ring.push_back(points[k]);
}

/// The two pieces of a cut at corner w hitting edge J at K. The corner w is
/// left out of the piece in which it would lie on a straight line between
/// its neighbour and K.
void cutRing(const std::vector<Vector2<double>>& p, const Cut& cut, std::vector<Vector2<double>>& a,
             std::vector<Vector2<double>>& b) {
  const size_t n = p.size(), w = cut.corner, j = cut.edge;
  const Vector2<double>& k = cut.point;
  if (cut.incoming && w < j) {
    appendRange(a, p, 0, w);
    a.push_back(k);
    appendRange(a, p, j + 1, n);
    appendRange(b, p, w, j + 1);
    b.push_back(k);
  } else if (cut.incoming) {
    appendRange(a, p, 0, j + 1);
    a.push_back(k);
    appendRange(a, p, w, n);
    b.push_back(k);
    appendRange(b, p, j + 1, w);
  } else if (j < w) {
    appendRange(a, p, 0, j + 1);
    a.push_back(k);
    appendRange(a, p, w + 1, n);
    b.push_back(k);
    appendRange(b, p, j + 1, w + 1);
  } else {
    appendRange(a, p, 0, w + 1);
    a.push_back(k);
    appendRange(a, p, j + 1, n);
    b.push_back(k);
    appendRange(b, p, w + 1, j + 1);
  }
}

/// Drops the cut point from \p ring when it lies within the point tolerance
/// of an end of the hit edge beside it: that corner stands for it, so no
/// zero-length edge (whose extension would meet nothing) is made.
void dropCutPointAtCorner(std::vector<Vector2<double>>& ring, const std::vector<Vector2<double>>& p, const Cut& cut) {
  const size_t m = ring.size();
  const Vector2<double>& from = p[cut.edge];
  const Vector2<double>& to = p[(cut.edge + 1) % p.size()];
  for (size_t i = 0; i < m; ++i) {
    if (ring[i] != cut.point)
      continue;
    const Vector2<double>& before = ring[(i + m - 1) % m];
    const Vector2<double>& after = ring[(i + 1) % m];
    for (const Vector2<double>* corner : {&from, &to}) {
      if ((before == *corner || after == *corner) &&
          squaredDistance(*corner, cut.point) <= kPolygonPointToleranceSquared) {
        ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(i));
        return;
      }
    }
    return;
  }
}

} // namespace

bool Polygon2d::splitToConvexPolygons(std::vector<std::shared_ptr<Polygon2d>>& out, double maxCutLength) const {
  const double maxSquared = maxCutLength * maxCutLength;
  std::vector<std::shared_ptr<Polygon2d>> work, next;
  work.reserve(16);
  next.reserve(16);
  work.push_back(std::make_shared<Polygon2d>(*this));
  for (size_t pass = 0;; ++pass) {
    bool cutInPass = false;
    next.clear();
    for (const std::shared_ptr<Polygon2d>& g : work) {
      Cut cut;
      bool found = false;
      if (!findShortestCut(*g, maxSquared, cut, found))
        return false;
      if (!found) {
        if (0.5 * g->signedArea() > kPolygonMinPieceArea)
          out.push_back(g);
        continue;
      }
      std::vector<Vector2<double>> a, b;
      cutRing(g->mPoints, cut, a, b);
      dropCutPointAtCorner(a, g->mPoints, cut);
      dropCutPointAtCorner(b, g->mPoints, cut);
      if (a.size() < 3 || b.size() < 3)
        return false;
      next.push_back(std::make_shared<Polygon2d>(std::move(a)));
      next.push_back(std::make_shared<Polygon2d>(std::move(b)));
      cutInPass = true;
    }
    work.swap(next);
    if (pass == kLastPass)
      throw std::runtime_error("splitToConvexPolygons() failed.");
    if (!cutInPass)
      return true;
  }
}

} // namespace util
