//===- util/poly2d/AreaSweep.cpp - Measuring and cutting the edge graph ---===//
#include "util/poly2d/AreaSweep.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace util {
namespace poly2d {

namespace {

using HalfEdges = std::vector<EdgeGraph::HalfEdgeConnectivity>;

const Vector2<double>& positionOf(const EdgeGraph& graph, uint32_t point) {
  return graph.mPosition->mData[point];
}

// Twice the signed area of a quadrilateral or triangle given in order.
double shoelace(std::initializer_list<Vector2<double>> points) {
  double sum = 0;
  // Starting with the last point closes the outline without wrapping an index. Counterclockwise
  // order gives a positive sum: for (0,0), (1,0), (1,1), (0,1) the terms are 0, 0, 1 and 1, so 2
  // for an area of 1.
  const Vector2<double>* previous = points.end() - 1;
  for (const Vector2<double>& p : points) {
    sum += previous->x * p.y - p.x * previous->y;
    previous = &p;
  }
  return sum;
}

uint32_t cornerVertex(const EdgeGraph& graph, uint32_t halfEdge) {
  // Answers kNone for a half-edge without a corner and for a corner index past the column.
  const uint32_t corner = graph.mHalfEdgeConnectivity->mData[halfEdge].corner;
  return corner == kNone || corner >= graph.cornerCount() ? kNone : graph.mCornerInputVertex->mData[corner];
}

} // namespace

// Walks the interior faces on a copy of the interior bits, clearing one bit for each half-edge
// used, so the graph stays unchanged and no half-edge is counted twice.
double interiorArea(const EdgeGraph& graph) {
  const HalfEdges& edges = graph.mHalfEdgeConnectivity->mData;
  const size_t n = graph.halfEdgeCount();
  PropertyDataBitVector<uint64_t> work(false);
  work.resize(n);
  work.copyRange(*graph.mInterior, 0, n, 0);
  double total = 0;
  std::vector<uint32_t> face;
  // Every bit below first is cleared by now, so the search resumes there instead of at 0.
  for (size_t first = findNextSelected(work.words(), n, 0); first != kNoPosition;
       first = findNextSelected(work.words(), n, first)) {
    auto h = static_cast<uint32_t>(first);
    work.set(h, false);
    const uint32_t start = graph.origin(h);
    face.assign(1, start);
    while (edges[h].target != start) {
      face.push_back(edges[h].target);
      const uint32_t back = EdgeGraph::twin(h);
      // The first unused interior half-edge clockwise after the way back is the sharpest left
      // turn, which keeps the face on the left. Arriving eastward, the way back points west, so
      // north is tried before east and south.
      uint32_t s = edges[back].next;
      while (s != back && !work.get(s))
        s = edges[s].next;
      // A full turn without a candidate means the face stays open; the whole result becomes NaN
      // rather than a partial sum.
      if (s == back)
        return std::numeric_limits<double>::quiet_NaN();
      work.set(s, false);
      h = s;
    }
    if (face.size() < 3)
      continue;
    const size_t m = face.size();
    for (size_t i = 0; i < m; ++i) {
      const Vector2<double>& p = positionOf(graph, face[i]);
      // The products of x and the neighbours' y difference add up to twice the area. The unit
      // square gives 0 + 1 + 1 + 0 = 2. Clockwise outlines, such as holes, count negative.
      total += p.x * (positionOf(graph, face[(i + 1) % m]).y - positionOf(graph, face[(i + m - 1) % m]).y);
    }
  }
  return total / 2;
}

std::vector<uint32_t> sweepEventOrder(const EdgeGraph& graph) {
  std::vector<uint32_t> events(graph.pointCount());
  for (uint32_t p = 0; p < events.size(); ++p)
    events[p] = p;
  const auto& positions = graph.mPosition->mData;
  // No two points share a position, so this order is strict and the result does not depend on how
  // std::sort treats ties.
  std::sort(events.begin(), events.end(), [&](uint32_t a, uint32_t b) {
    const Vector2<double>&pa = positions[a], &pb = positions[b];
    return pa.x < pb.x || (pa.x == pb.x && pa.y < pb.y);
  });
  return events;
}

bool advanceSweep(const EdgeGraph& graph, const std::vector<uint32_t>& events, size_t& cursor,
                  std::vector<ActiveEdge>& active, double& w, size_t& groupStart) {
  if (cursor >= events.size())
    return false;
  const HalfEdges& edges = graph.mHalfEdgeConnectivity->mData;
  const double a = positionOf(graph, events[cursor]).x;
  w = a;
  groupStart = cursor;
  // Ended edges go first, so the placement below compares only with edges that reach beyond a.
  active.erase(
      std::remove_if(active.begin(), active.end(),
                     [&](const ActiveEdge& entry) { return !(positionOf(graph, edges[entry.halfEdge].target).x > a); }),
      active.end());
  const double pi = EdgeGraph::pi();
  // The points of a group and the active entries both run bottom to top, so j never moves back and
  // one pass places the whole group.
  size_t j = 0;
  std::vector<uint32_t> rightward;
  for (; cursor < events.size() && positionOf(graph, events[cursor]).x == a; ++cursor) {
    const uint32_t p = events[cursor];
    const double c = positionOf(graph, p).y;
    // The first entry whose edge passes above p.
    while (j < active.size()) {
      const uint32_t h = active[j].halfEdge;
      const Vector2<double>& s = positionOf(graph, graph.origin(h));
      const Vector2<double>& t = positionOf(graph, edges[h].target);
      // The sign of this cross product decides without a division and without the stored
      // crossings, which still belong to the previous position. For s (0,1), t (2,1) and p (1,0)
      // it is 1 * 1 - 1 * (-1) = 2, so the edge passes above p.
      if ((t.x - a) * (s.y - c) - (t.y - c) * (s.x - a) > 0)
        break;
      ++j;
    }
    const uint32_t first = graph.mPointConnectivity->mData[p].firstHalfEdge;
    if (first == kNone)
      continue;
    rightward.clear();
    // The rotation starts at +y, so once a vertical upward edge is skipped, the rightward edges
    // stand together at its start. Vertical edges stay out of the active list because
    // edgeOrdinateAt divides by the edge's x extent.
    uint32_t h = edges[first].angle == 0 ? edges[first].next : first;
    for (const uint32_t begin = h; edges[h].angle > 0 && edges[h].angle < pi;) {
      rightward.push_back(h);
      h = edges[h].next;
      if (h == begin)
        break;
    }
    // Most downward first, so the list stays ordered bottom to top.
    for (auto r = rightward.rbegin(); r != rightward.rend(); ++r)
      active.insert(active.begin() + static_cast<std::ptrdiff_t>(j++), ActiveEdge{*r, a, c});
  }
  // Entries inserted above already stand at a. Moving the others gives all stored crossings one
  // common x, on which areaUpTo relies.
  for (ActiveEdge& entry : active)
    if (entry.x != a) {
      entry.y = edgeOrdinateAt(graph, entry, a);
      entry.x = a;
    }
  return true;
}

double edgeOrdinateAt(const EdgeGraph& graph, const ActiveEdge& entry, double x) {
  const Vector2<double>& s = positionOf(graph, graph.origin(entry.halfEdge));
  const Vector2<double>& t = positionOf(graph, graph.mHalfEdgeConnectivity->mData[entry.halfEdge].target);
  // The edge must not be vertical. From (0,0) to (4,2), x = 1 gives lambda 0.25 and y 0.5.
  const double lambda = (x - s.x) / (t.x - s.x);
  const double y = (1 - lambda) * s.y + lambda * t.y;
  // Rounding could carry y slightly past an end point; outside the edge's x range the line is
  // extended without a clamp.
  if (lambda >= 0 && lambda <= 1)
    return std::min(std::max(y, std::min(s.y, t.y)), std::max(s.y, t.y));
  return y;
}

double areaUpTo(const EdgeGraph& graph, const std::vector<ActiveEdge>& active, double x, double& lengthBefore,
                double& lengthAt, std::vector<Vector2<double>>* crossings) {
  const HalfEdges& edges = graph.mHalfEdgeConnectivity->mData;
  const size_t n = active.size();
  lengthBefore = 0;
  lengthAt = 0;
  double twiceArea = 0;
  if (crossings != nullptr)
    crossings->resize(n);
  // The crossing of the entry below, when it was the upper edge of a span.
  bool haveUpper = false;
  Vector2<double> upperCrossing;
  // At or past the edge's end the vertex itself is taken, so a cut through a vertex gets its exact
  // coordinates.
  auto crossingOf = [&](size_t k) {
    const Vector2<double>& end = positionOf(graph, edges[active[k].halfEdge].target);
    return x >= end.x ? end : Vector2<double>(x, edgeOrdinateAt(graph, active[k], x));
  };
  for (size_t k = 0; k < n; ++k) {
    const bool computed = haveUpper;
    haveUpper = false;
    // The topmost entry and an edge with exterior above it open no span, but their crossing is
    // still reported, reusing the one found for the span below.
    if (k + 1 >= n || !graph.mInterior->get(active[k].halfEdge)) {
      if (crossings != nullptr)
        (*crossings)[k] = computed ? upperCrossing : crossingOf(k);
      continue;
    }
    const ActiveEdge &lower = active[k], &upper = active[k + 1];
    lengthBefore += upper.y - lower.y;
    const uint32_t lowerEnd = edges[lower.halfEdge].target;
    const Vector2<double>& lowerEndPosition = positionOf(graph, lowerEnd);
    Vector2<double> newLower;
    if (x >= lowerEndPosition.x)
      newLower = lowerEndPosition;
    else if (computed)
      newLower = upperCrossing;
    else
      newLower = Vector2<double>(x, edgeOrdinateAt(graph, lower, x));
    const Vector2<double> storedLower(lower.x, lower.y), storedUpper(upper.x, upper.y);
    // Both edges meet in one vertex, so the piece is a triangle and adds nothing to lengthAt.
    if (!(lowerEndPosition.x > x) && edges[upper.halfEdge].target == lowerEnd) {
      // The span closes at the common end point.
      twiceArea += shoelace({storedLower, lowerEndPosition, storedUpper});
      upperCrossing = lowerEndPosition;
    } else {
      upperCrossing = Vector2<double>(x, edgeOrdinateAt(graph, upper, x));
      lengthAt += upperCrossing.y - newLower.y;
      // This order is counterclockwise, hence positive. With the lower edge at y 0 and the upper
      // rising from 2 to 4 over x 0 to 3, the lengths are 2 and 4, the shoelace sum 18 and the
      // area 9.
      twiceArea += shoelace({storedLower, newLower, upperCrossing, storedUpper});
    }
    // The upper edge may also be the lower edge of the next span, which then uses the identical
    // point.
    haveUpper = true;
    if (crossings != nullptr)
      (*crossings)[k] = newLower;
  }
  return twiceArea / 2;
}

uint32_t splitAtCut(EdgeGraph& graph, InputSpaceVertices& vertices, uint32_t e, double lambda,
                    const Vector2<double>& position) {
  const uint32_t point = graph.insertPoint(position).first;
  const HalfEdges& edges = graph.mHalfEdgeConnectivity->mData;
  const uint32_t twin = EdgeGraph::twin(e);
  uint32_t rightCorner = kNone, leftCorner = kNone;
  // Both corners are made before the split, while the next links at S and T still lead to the
  // corners at the far ends. lambda counts from S on either side.
  if (graph.mInterior->get(e)) {
    const uint32_t to = cornerVertex(graph, edges[twin].next); // the face successor of e at T
    rightCorner = graph.addCorner(vertices.addInterpolated(cornerVertex(graph, e), to, lambda));
  }
  if (graph.mInterior->get(twin)) {
    const uint32_t from = cornerVertex(graph, edges[e].next); // the twin's face at S
    leftCorner = graph.addCorner(vertices.addInterpolated(from, cornerVertex(graph, twin), lambda));
  }
  const uint32_t left = graph.splitHalfEdge(e, point);
  // The split leaves these two corners unset. Since e keeps its index, an active entry naming it
  // now describes the right half.
  graph.mHalfEdgeConnectivity->mData[e].corner = rightCorner;
  graph.mHalfEdgeConnectivity->mData[EdgeGraph::twin(left)].corner = leftCorner;
  return left;
}

void connectAlongCut(EdgeGraph& graph, const std::vector<uint32_t>& events, size_t& cursor, size_t end, uint32_t lower,
                     uint32_t upper, PropertyDataBitVector<uint64_t>& leftOfCut) {
  uint32_t b = graph.origin(lower);
  const uint32_t top = graph.origin(upper);
  const double topY = positionOf(graph, top).y;
  // Each step climbs to a point strictly above b, so the walk ends.
  for (size_t steps = 0; b != top && steps <= graph.pointCount(); ++steps) {
    const auto& edges = graph.mHalfEdgeConnectivity->mData;
    // A vertical upward edge has angle 0 and so heads the rotation; looking at the first half-edge
    // is enough to find it.
    const uint32_t first = graph.mPointConnectivity->mData[b].firstHalfEdge;
    const Vector2<double> bPosition = positionOf(graph, b);
    if (first != kNone) {
      const uint32_t target = edges[first].target;
      if (target == top) {
        leftOfCut.set(first, true);
        return;
      }
      const Vector2<double>& t = positionOf(graph, target);
      if (t.x == bPosition.x && t.y > bPosition.y) { // a vertical edge on the cut line
        leftOfCut.set(first, true);
        b = target;
        continue;
      }
    }
    // The cursor belongs to the caller and only moves up, so the spans on one line have to be
    // joined bottom to top.
    while (cursor < end && !(positionOf(graph, events[cursor]).y > bPosition.y))
      ++cursor;
    // Stopping at the next event point inside the span keeps the new edge from running across an
    // existing point.
    uint32_t f = top;
    if (cursor < end && positionOf(graph, events[cursor]).y < topY)
      f = events[cursor++];
    const uint32_t up = graph.connect(b, f), down = EdgeGraph::twin(up);
    auto& linked = graph.mHalfEdgeConnectivity->mData;
    // The new edge divides an interior face, so each direction takes the corner of its clockwise
    // neighbour, which borders the same face at that point.
    linked[up].corner = linked[linked[up].next].corner;
    linked[down].corner = linked[linked[down].next].corner;
    graph.mInterior->set(up, true);
    graph.mInterior->set(down, true);
    // Only the upward direction has the area before the cut on its left.
    leftOfCut.set(up, true);
    b = f;
  }
}

} // namespace poly2d
} // namespace util
