//===- util/poly2d/EdgeGraphBuilding.cpp - Entering points, edges, rings -===//
#include "util/poly2d/EdgeGraph.h"

namespace util {
namespace poly2d {

std::pair<uint32_t, bool> EdgeGraph::insertPoint(const Vector2<double>& position) {
  // The index a new point would get is offered to the map first; the columns grow only if the
  // position was unknown, so map and columns stay in step.
  const auto p = static_cast<uint32_t>(pointCount());
  const auto entry = mPointIndex.try_emplace(position, p); // one hash and one search
  if (!entry.second)
    return {entry.first->second, false};
  mPoints.pushBackDefaultElement();
  mPosition->mData[p] = position;
  return {p, true};
}

uint32_t EdgeGraph::addCorner(uint32_t inputVertex) {
  const auto c = static_cast<uint32_t>(cornerCount());
  mCorners.pushBackDefaultElement();
  mCornerInputVertex->mData[c] = inputVertex;
  return c;
}

// The angle of h must be set before the call, since its place is found by comparing angles.
void EdgeGraph::insertIntoRotation(uint32_t point, uint32_t h) {
  auto& edges = mHalfEdgeConnectivity->mData;
  uint32_t& first = mPointConnectivity->mData[point].firstHalfEdge;
  if (first == kNone) {
    first = h;
    edges[h].next = edges[h].prev = h;
    return;
  }
  const double angle = edges[h].angle;
  uint32_t before;
  const bool newFirst = comesBefore(angle, edges[first].angle);
  if (newFirst) {
    // The predecessor of the first half-edge is the last one, so h closes the circle there and
    // then becomes the new start.
    before = edges[first].prev;
  } else {
    before = first;
    // Stepping past equal angles puts h behind them. With 0, pi/2, -pi/2 present, another pi/2
    // passes the older one and stops before -pi/2.
    while (edges[before].next != first && !comesBefore(angle, edges[edges[before].next].angle))
      before = edges[before].next;
  }
  const uint32_t after = edges[before].next;
  edges[h].prev = before;
  edges[h].next = after;
  edges[before].next = h;
  edges[after].prev = h;
  if (newFirst)
    first = h;
}

uint32_t EdgeGraph::connect(uint32_t from, uint32_t to) {
  const auto& positions = mPosition->mData;
  const double angle = edgeAngle(positions[from], positions[to]);
  // The count is even, so h and h + 1 form a twin pair. No check for an existing edge is made
  // here; addRingEdge searches before it calls.
  const auto h = static_cast<uint32_t>(halfEdgeCount());
  mHalfEdges.pushBackDefaultElement();
  mHalfEdges.pushBackDefaultElement();
  auto& edges = mHalfEdgeConnectivity->mData;
  edges[h].angle = angle;
  edges[h].target = to;
  edges[h + 1].angle = twinAngle(angle);
  edges[h + 1].target = from;
  insertIntoRotation(from, h);
  insertIntoRotation(to, h + 1);
  return h;
}

uint32_t EdgeGraph::splitHalfEdge(uint32_t a, uint32_t n) {
  const auto h = static_cast<uint32_t>(halfEdgeCount());
  mHalfEdges.pushBackDefaultElement();
  mHalfEdges.pushBackDefaultElement();
  auto& edges = mHalfEdgeConnectivity->mData;
  auto& points = mPointConnectivity->mData;
  // s keeps the parity of a, so both halves run the same way within their pairs: a = 5 with 12
  // half-edges gives s = 13, c = 12 and at = 4.
  const uint32_t s = h | (a & 1u), c = twin(s), at = twin(a);
  const uint32_t from = edges[at].target; // S

  // s takes a's place at S.
  edges[s].angle = edges[a].angle;
  edges[s].target = n;
  edges[s].corner = edges[a].corner;
  // When a is the only half-edge at S, its links name a itself; copying them would tie s to a
  // half-edge that now leaves n.
  if (edges[a].next == a) {
    edges[s].next = edges[s].prev = s;
  } else {
    edges[s].next = edges[a].next;
    edges[s].prev = edges[a].prev;
    edges[edges[a].prev].next = s;
    edges[edges[a].next].prev = s;
  }
  if (points[from].firstHalfEdge == a)
    points[from].firstHalfEdge = s;

  edges[c].angle = edges[at].angle;
  edges[c].target = from;
  edges[a].corner = kNone;
  // The twin of a still leaves T with its corner and its links; only its target becomes n.
  edges[at].target = n;
  mInterior->set(s, mInterior->get(a));
  mInterior->set(c, mInterior->get(at));

  // From here on a is linked at n, so its old links, needed above for S, may be overwritten.
  if (points[n].firstHalfEdge == kNone) {
    // A fresh point holds exactly a and c.
    edges[a].next = edges[a].prev = c;
    edges[c].next = edges[c].prev = a;
    points[n].firstHalfEdge = comesBefore(edges[a].angle, edges[c].angle) ? a : c;
  } else {
    // The point lies on the edge already (a vertex of another ring).
    insertIntoRotation(n, a);
    insertIntoRotation(n, c);
  }
  return s;
}

bool EdgeGraph::cornerBoundTo(uint32_t halfEdge, uint32_t inputVertex) const {
  const uint32_t corner = mHalfEdgeConnectivity->mData[halfEdge].corner;
  return corner != kNone && corner < cornerCount() && mCornerInputVertex->mData[corner] == inputVertex;
}

// Both searches go counterclockwise through prev. The second begins at out itself, so in can be
// the same half-edge, and out is already written when that search fails.
bool EdgeGraph::findCornerHalfEdges(uint32_t point, uint32_t v, uint32_t w, uint32_t& out, uint32_t& in) const {
  const auto& edges = mHalfEdgeConnectivity->mData;
  const uint32_t first = mPointConnectivity->mData[point].firstHalfEdge;
  if (first == kNone)
    return false;
  uint32_t h = first;
  while (!cornerBoundTo(h, v)) {
    h = edges[h].prev;
    if (h == first)
      return false;
  }
  out = h;
  while (!cornerBoundTo(twin(h), w)) {
    h = edges[h].prev;
    if (h == out)
      return false;
  }
  in = h;
  return true;
}

// Walks the rotation once, so the cost grows with the number of edges at from.
uint32_t EdgeGraph::findHalfEdge(uint32_t from, uint32_t to) const {
  const auto& edges = mHalfEdgeConnectivity->mData;
  const uint32_t first = mPointConnectivity->mData[from].firstHalfEdge;
  if (first == kNone)
    return kNone;
  uint32_t h = first;
  do {
    if (edges[h].target == to)
      return h;
    h = edges[h].next;
  } while (h != first);
  return kNone;
}

bool EdgeGraph::addRingEdge(uint32_t from, uint32_t corner, uint32_t to) {
  auto& edges = mHalfEdgeConnectivity->mData;
  const uint32_t existing = findHalfEdge(from, to);
  if (existing != kNone) {
    // An edge entered by a neighbouring ring in the opposite direction leaves this side exterior
    // and without a corner, so it can be claimed once. A second ring edge in the same direction is
    // refused.
    if (mInterior->get(existing) || edges[existing].corner != kNone)
      return false;
    mInterior->set(existing, true);
    edges[existing].corner = corner;
    return true;
  }
  const uint32_t h = connect(from, to);
  mInterior->set(h, true);
  mInterior->set(twin(h), false);
  mHalfEdgeConnectivity->mData[h].corner = corner;
  return true;
}

bool EdgeGraph::addPolygon(const Polygon& polygon, uint32_t index, PolygonPointTransformer& transformer,
                           InputSpaceVertices& vertices) {
  transformer.setPolygon(polygon);
  const size_t n = polygon.mPoints.elementCount();
  // A ring has at most as many edges as points, hence two half-edges per point. These are only
  // capacities and do not change the counts.
  mPoints.reserveElements(pointCount() + n);
  mPointIndex.reserve(pointCount() + n); // no rehash while the rings go in
  mCorners.reserveElements(cornerCount() + n);
  mHalfEdges.reserveElements(halfEdgeCount() + 2 * n);
  for (uint32_t r = 0; r < polygon.mRings.size(); ++r) {
    const RingRange& ring = polygon.mRings[r];
    // The sum is formed in size_t because in 32 bits a large first plus count could wrap around
    // and pass the test.
    if (ring.count == 0 || size_t(ring.first) + ring.count > n)
      continue; // names no points of this polygon
    const uint32_t base = vertices.appendRing(polygon, index, r);
    const uint32_t first = insertPoint(transformer.transform(ring.first)).first;
    uint32_t previous = first;
    // Corner k of the ring is bound to vertex base + k, also where a repeated point gets no edge,
    // so the numbering stays aligned with the ring.
    uint32_t previousCorner = addCorner(base);
    for (uint32_t k = 1; k < ring.count; ++k) {
      const uint32_t point = insertPoint(transformer.transform(ring.first + k)).first;
      const uint32_t corner = addCorner(base + k);
      // A repeated point would make a zero-length edge: its edges leave from
      // its last occurrence.
      if (point != previous && !addRingEdge(previous, previousCorner, point))
        return false;
      previous = point;
      previousCorner = corner;
    }
    // Closes the ring unless its last point already repeats the first. For A, B, B, C, A the loop
    // adds A to B, B to C with the corner of the second B, and C to A, and nothing is left to
    // close.
    if (previous != first && !addRingEdge(previous, previousCorner, first))
      return false;
  }
  return true;
}

} // namespace poly2d
} // namespace util
