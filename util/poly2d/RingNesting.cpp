//===- util/poly2d/RingNesting.cpp - Orientation and containment of rings -===//
#include "util/poly2d/RingNesting.h"

#include <algorithm>

namespace util {
namespace poly2d {

namespace {

// Works out which way each ring turns and which ring encloses which, using the coordinates that
// inputVertex() picks from the position column. orientRings fills mOrientation, which nestRings
// then reads, so the orientations have to be set first. nestRings tries each ring as a container
// of the others, tests one chosen point through ringContains, and lets containerContains decide
// between two candidates. Boxes, container links and one sorted list of shared points are kept
// between tests to save repeated work.
const Vector2<double>& positionOf(const PartRing& ring, size_t k, const PositionColumn& positions) {
  return positions.mData[ring.inputVertex(k)];
}

// Even-odd rule over the ring's edges, starting with the closing edge.
bool pointInRing(const Vector2<double>& p, const PartRing& ring, const PositionColumn& positions) {
  const size_t n = ring.size();
  if (n == 0)
    return false;
  bool inside = false;
  const Vector2<double>* q = &positionOf(ring, n - 1, positions);
  for (size_t k = 0; k < n; ++k) {
    const Vector2<double>& r = positionOf(ring, k, positions);
    // An end level with p counts as not above it, so a ray through a vertex is not counted twice
    // where the ring passes on. The two ends therefore differ in y and the division is never by
    // zero. For p (1, 1) in the square (0, 0), (2, 0), (2, 2), (0, 2) only the edge at x = 2
    // flips, giving inside.
    if ((p.y < r.y) != (p.y < q->y) && p.x < (p.y - q->y) / (r.y - q->y) * (r.x - q->x) + q->x)
      inside = !inside;
    q = &r;
  }
  return inside;
}

double cross(const Vector2<double>& a, const Vector2<double>& b) {
  return a.x * b.y - a.y * b.x;
}

// The double nearest to 1/3.
constexpr double kThird = 1.0 / 3.0;

Vector2<double> centroid(const Vector2<double>& a, const Vector2<double>& b, const Vector2<double>& c) {
  return {(a.x + b.x + c.x) * kThird, (a.y + b.y + c.y) * kThird};
}

void ensureBox(PartRing& ring, const PositionColumn& positions) {
  if (ring.boxIsEmpty())
    ring.computeBox(positions);
}

bool boxInside(const PartRing& inner, const PartRing& outer) {
  return !(outer.mBoxMin.x > inner.mBoxMin.x || outer.mBoxMin.y > inner.mBoxMin.y ||
           inner.mBoxMax.x > outer.mBoxMax.x || inner.mBoxMax.y > outer.mBoxMax.y);
}

// Sorts a copy, because ringContains relies on the ring's own order to pair mSharedPoints[s] with
// the s-th shared vertex. The cache holds one ring, known by its address; a call for another ring
// overwrites the list behind the returned reference.
const std::vector<uint32_t>& cachedSharedPoints(NestingContext& context, const PartRing& ring) {
  if (context.cachedRing != &ring) {
    context.cachedSharedPoints = ring.mSharedPoints;
    std::sort(context.cachedSharedPoints.begin(), context.cachedSharedPoints.end());
    context.cachedRing = &ring;
  }
  return context.cachedSharedPoints;
}

bool contains(const std::vector<uint32_t>& sorted, uint32_t point) {
  return std::binary_search(sorted.begin(), sorted.end(), point);
}

// Whether \p target is in the chain start, step(start), step(step(start)), ...
template <typename Step> bool inChain(const PartRing* start, const PartRing* target, size_t limit, Step&& step) {
  for (size_t n = 0; start != nullptr && n <= limit; ++n, start = step(start))
    if (start == target)
      return true;
  return false;
}

const PartRing* containerOf(const PartRing* ring) {
  return ring->mContainer;
}

const PartRing* grandparentOf(const PartRing* ring) {
  return ring->mParent != nullptr ? ring->mParent->mParent : nullptr;
}

// Uses the sorted cache if it belongs to either ring but does not refill it, so nestRings keeps
// the list of its current container across these calls. Otherwise it compares all pairs.
bool haveCommonSharedPoint(NestingContext& context, const PartRing& a, const PartRing& b) {
  if (context.cachedRing == &a || context.cachedRing == &b) {
    const PartRing& other = context.cachedRing == &a ? b : a;
    for (uint32_t point : other.mSharedPoints)
      if (contains(context.cachedSharedPoints, point))
        return true;
    return false;
  }
  for (uint32_t p : a.mSharedPoints)
    for (uint32_t q : b.mSharedPoints)
      if (p == q)
        return true;
  return false;
}

// Tries the links already known, in both directions, before any geometry. One vertex test is
// enough because both rings contain a common third one, so without crossings one encloses the
// other. The test loops over the ring with fewer vertices.
bool containerContains(NestingContext& context, PartRing* a, PartRing* b, size_t depth) {
  const size_t limit = context.chainLimit;
  if (inChain(b->mContainer, a, limit, containerOf))
    return true;
  if (inChain(a->mContainer, b, limit, containerOf))
    return false;
  if (inChain(grandparentOf(b), a, limit, grandparentOf))
    return true;
  if (inChain(grandparentOf(a), b, limit, grandparentOf))
    return false;
  const PositionColumn& positions = *context.positions;
  ensureBox(*a, positions);
  ensureBox(*b, positions);
  if (!boxInside(*b, *a))
    return false;
  if (haveCommonSharedPoint(context, *a, *b))
    return false;
  if (a->size() > b->size()) {
    if (pointInRing(positionOf(*a, 0, positions), *b, positions))
      return false;
  } else if (b->size() == 0 || !pointInRing(positionOf(*b, 0, positions), *a, positions)) {
    return false;
  }
  // a replaces the noted container only if that one contains a, which makes a the tighter of the
  // two. The answer is true either way, and depth bounds the recursion.
  if (b->mContainer == nullptr || (depth < limit && containerContains(context, b->mContainer, a, depth + 1)))
    b->mContainer = a;
  return true;
}

} // namespace

int ringOrientation(const PartRing& ring, const PositionColumn& positions) {
  const size_t n = ring.size();
  if (n == 0)
    return 0;
  // The vertex with the lowest x, then the lowest y, is a corner of the convex hull, so the turn
  // there is the turn of the whole ring. For (0, 0), (2, 0), (0, 2) it is vertex 0 and the product
  // is 2 * 2 - 0 * 0 = 4, hence 1.
  size_t v = 0;
  for (size_t k = 1; k < n; ++k) {
    const Vector2<double>& p = positionOf(ring, k, positions);
    const Vector2<double>& best = positionOf(ring, v, positions);
    if (p.x < best.x || (p.x == best.x && p.y < best.y))
      v = k;
  }
  // Adding n first keeps the unsigned index from wrapping at v = 0. With one or two vertices prev
  // equals next.
  const size_t prev = (v + n - 1) % n, next = (v + 1) % n;
  if (prev == next)
    return 0;
  const Vector2<double>& a = positionOf(ring, v, positions);
  const Vector2<double>& p = positionOf(ring, prev, positions);
  const Vector2<double>& q = positionOf(ring, next, positions);
  const double side = (q.x - a.x) * (p.y - a.y) - (p.x - a.x) * (q.y - a.y);
  return side > 0 ? 1 : (side < 0 ? -1 : 0);
}

void orientRings(PartRingList& rings, const PositionColumn& positions) {
  for (auto& ring : rings)
    ring->mOrientation = ringOrientation(*ring, positions);
}

bool interiorPointOfRing(const PartRing& ring, int orientation, const PositionColumn& positions,
                         Vector2<double>& point) {
  const size_t n = ring.size();
  if (n < 3)
    return false;
  auto at = [&](size_t k) -> const Vector2<double>& { return positionOf(ring, k % n, positions); };
  if (n == 3) {
    point = centroid(at(0), at(1), at(2));
    return true;
  }
  for (size_t v = 0; v < n; ++v) {
    const size_t next = (v + 1) % n, prev = (v + n - 1) % n;
    const Vector2<double>& pv = at(v);
    // The neighbours swap roles with the orientation, so that d is positive at a convex corner in
    // both cases.
    const Vector2<double>& a = orientation == 1 ? at(next) : at(prev);
    const Vector2<double>& b = orientation == 1 ? at(prev) : at(next);
    const double d = cross(a - pv, b - pv);
    if (!(d > 0))
      continue;
    // The vertex inside the corner's triangle nearest to the corner.
    size_t chosen = n;
    double best = 0;
    for (size_t k = 2; k + 1 < n; ++k) {
      const Vector2<double>& q = at(v + k);
      const double wA = cross(q - pv, b - pv), wB = cross(a - pv, q - pv), wV = d - wA - wB;
      if (wA > 0 && wB > 0 && wV > 0 && (chosen == n || wV < best)) {
        chosen = (v + k) % n;
        best = wV;
      }
    }
    if (chosen == n)
      point = centroid(a, pv, b);
    else
      point = (pv + at(chosen)) * 0.5;
    return true;
  }
  return false;
}

bool ringContains(NestingContext& context, PartRing& outer, PartRing& inner) {
  if (!boxInside(inner, outer))
    return false;
  const PositionColumn& positions = *context.positions;
  const size_t n = inner.size();
  Vector2<double> test(0, 0);
  // A point on outer's boundary gives no dependable answer, so the candidates are tried in order:
  // a vertex not marked as shared, a shared vertex that outer does not have, then a point in the
  // interior of inner.
  const size_t unshared = findNextUnselected(inner.mShared.words(), n, 0);
  if (unshared != kNoPosition) {
    test = positionOf(inner, unshared, positions);
  } else {
    const std::vector<uint32_t>& outerPoints = cachedSharedPoints(context, outer);
    const std::vector<uint32_t> vertices = inner.sharedVertexIndices();
    bool found = false;
    for (size_t s = 0; s < inner.mSharedPoints.size() && s < vertices.size(); ++s)
      if (!contains(outerPoints, inner.mSharedPoints[s])) {
        test = positionOf(inner, vertices[s], positions);
        found = true;
        break;
      }
    if (!found && !interiorPointOfRing(inner, inner.mOrientation, positions, test))
      test = Vector2<double>(0, 0);
  }
  return pointInRing(test, outer, positions);
}

bool containerContains(NestingContext& context, PartRing* a, PartRing* b) {
  return containerContains(context, a, b, 0);
}

void nestRings(PartRingList& rings, NestingContext& context) {
  context.chainLimit = rings.size();
  for (size_t r = 0; r < rings.size(); ++r) {
    PartRing& ring = *rings[r];
    for (size_t g = 0; g < rings.size(); ++g) {
      if (g == r)
        continue;
      PartRing& other = *rings[g];
      if (other.mOrientation == ring.mOrientation || (other.mOrientation == 1 && other.mSharedPoints.empty()))
        continue;
      // rings[g] has already had its turn as container. If it is found at ring's parent or in
      // steps of two above that, it encloses ring and cannot lie inside it.
      if (g < r && inChain(ring.mParent, &other, context.chainLimit, grandparentOf))
        continue;
      ensureBox(ring, *context.positions);
      ensureBox(other, *context.positions);
      // The present parent and ring both contain other here, as containerContains requires. If A
      // contains B and B contains other, A gives way when B comes second, and B stays when A does.
      if (ringContains(context, ring, other) &&
          (other.mParent == nullptr || containerContains(context, other.mParent, &ring)))
        other.mParent = &ring;
    }
  }
}

} // namespace poly2d
} // namespace util
