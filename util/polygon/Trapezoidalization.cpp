//===- util/polygon/Trapezoidalization.cpp - Vertex graph of a region ------===//
#include "util/polygon/Trapezoidalization.h"

#include "util/ToIntChecked.h"
#include "util/predicates/Orientation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>

namespace util {

namespace {

// Compared with twice a ring's area, so the real limit is an area of 5e-7. It applies to the
// coordinates as given, before they are truncated.
constexpr double kMinTwiceArea = 1e-6;
// A bound on a cross product, not on a distance, so its reach depends on edge length. A point
// 0.0001 off a 1-unit edge gives 1e-4 and counts as off the line; off a 0.005-unit edge it gives
// 5e-7 and counts as collinear.
constexpr double kCollinear = 1e-6;

/// Appends \p ring's points as one cycle and answers its twice signed area.
double appendRing(std::vector<Trapezoidalization::Vertex>& vertices, const Polygon2d& ring) {
  const size_t base = vertices.size();
  const size_t n = ring.mPoints.size();
  for (size_t i = 0; i < n; ++i) {
    Trapezoidalization::Vertex v;
    v.x = ring.mPoints[i].x;
    v.y = ring.mPoints[i].y;
    // Indices are absolute in the shared list, so rings stay separate cycles. With base 4 and n 3
    // the successors are 5, 6 and 4.
    v.next = base + (i + 1) % n;
    vertices.push_back(v);
  }
  double twiceArea = 0.0;
  for (size_t i = base; i < base + n; ++i) {
    const auto& a = vertices[i];
    const auto& b = vertices[a.next];
    // The shoelace sum is positive for a counter-clockwise ring with y pointing up; a
    // counter-clockwise unit square gives 2. The caller uses the sign to check the winding.
    twiceArea += a.x * b.y - a.y * b.x;
  }
  return twiceArea;
}

/// Truncation toward zero to four decimals; false where the scaled value
/// has no 64-bit integer (NaN, infinities, beyond about 9.2e14).
bool truncateToFourDecimals(double& c) {
  // The cast drops the fraction, so 1.23456 becomes 12345 and then 1.2345, while -1.23456 becomes
  // -1.2345. On failure the coordinate keeps its old value.
  const double factor = std::pow(10.0, 4);
  const auto scaled = toIntChecked<int64_t>(c * factor);
  if (!scaled)
    return false;
  c = static_cast<double>(*scaled) / factor;
  return true;
}

/// Drops every vertex that equals its successor on its ring (a repeated
/// point is no corner, and its zero-length edge would touch the edges
/// around it); \p ringStarts holds the first index of each ring. False when
/// a ring keeps fewer than 3 vertices.
bool dropRepeatedVertices(std::vector<Trapezoidalization::Vertex>& vertices, const std::vector<size_t>& ringStarts) {
  // Survivors go to a second list because the successor indices still refer to the old positions
  // while the rings are scanned.
  std::vector<Trapezoidalization::Vertex> kept;
  kept.reserve(vertices.size());
  for (size_t r = 0; r < ringStarts.size(); ++r) {
    const size_t first = ringStarts[r];
    const size_t end = r + 1 < ringStarts.size() ? ringStarts[r + 1] : vertices.size();
    const size_t base = kept.size();
    for (size_t i = first; i < end; ++i) {
      const Trapezoidalization::Vertex& v = vertices[i];
      const Trapezoidalization::Vertex& after = vertices[v.next];
      // Of a run of equal points the last one survives, since each earlier one equals its
      // successor. A closing point that repeats the first is dropped too, because its successor
      // wraps round to the start.
      if (v.x == after.x && v.y == after.y)
        continue;
      kept.push_back(v);
      // This index is right only because a ring's vertices are stored next to each other in ring
      // order. The last survivor is pointed back to the ring's base after the loop.
      kept.back().next = kept.size();
    }
    // Testing the count first also ensures that the back() below refers to a vertex of this ring
    // and not of the previous one.
    if (kept.size() - base < 3)
      return false;
    kept.back().next = base;
  }
  vertices.swap(kept);
  return true;
}

// Edges are named by the index of the vertex they leave. When decompose splits an edge, one half
// gets a new name, and the list at that half's far end has to follow.
void replaceEdge(Trapezoidalization::EdgeList& list, size_t from, size_t to) {
  for (size_t& e : list)
    if (e == from)
      e = to;
}

} // namespace

// Loads the outer ring and its holes into one vertex list and checks them. The outer ring must run
// counter-clockwise and the holes clockwise, because later steps read from an edge's direction on
// which side the interior lies. A null hole fails, while an empty one is skipped. After a false
// result the list may be partly filled.
bool Trapezoidalization::init(const Polygon2DUtils::Polygon2dWithHoles& region, EdgePairs pairs) {
  mVertices.clear();
  if (!region.mOuter || region.mOuter->mPoints.empty())
    return false;
  size_t total = region.mOuter->mPoints.size();
  for (const auto& hole : region.mHoles) {
    if (!hole)
      return false;
    total += hole->mPoints.size();
  }
  mVertices.reserve(total);

  // The area tests run before the truncation; a non-finite area (NaN or
  // infinite coordinates) is refused as well.
  std::vector<size_t> ringStarts = {0};
  const double outerArea = appendRing(mVertices, *region.mOuter);
  if (!std::isfinite(outerArea) || std::fabs(outerArea) < kMinTwiceArea || outerArea < 0)
    return false;
  for (const auto& hole : region.mHoles) {
    if (hole->mPoints.empty())
      continue;
    ringStarts.push_back(mVertices.size());
    const double holeArea = appendRing(mVertices, *hole);
    if (!std::isfinite(holeArea) || std::fabs(holeArea) < kMinTwiceArea || holeArea > 0)
      return false;
  }

  // Index 0 is only a filler here; the two flags say whether the extreme indices mean anything.
  mTop = mBottom = mRight = mLeft = 0;
  mHasTopBottom = mHasLeftRight = false;

  for (Vertex& v : mVertices)
    if (!truncateToFourDecimals(v.x) || !truncateToFourDecimals(v.y))
      return false;
  // This has to follow the truncation, which can make distinct points equal: 1.00001 and 1.00002
  // both become 1.
  if (!dropRepeatedVertices(mVertices, ringStarts))
    return false;

  return !hasMeetingEdges(pairs);
}

// Tests edges of all rings against each other, neighbours on a ring included. Both modes hand
// edgesIntersect the smaller edge index first, and the faster one merely skips pairs whose
// x-ranges are apart.
bool Trapezoidalization::hasMeetingEdges(EdgePairs pairs) const {
  const size_t n = mVertices.size();
  if (pairs == EdgePairs::AllPairs) {
    for (size_t i = 0; i < n; ++i)
      for (size_t k = i + 1; k < n; ++k)
        if (edgesIntersect(i, mVertices[i].next, k, mVertices[k].next))
          return true;
    return false;
  }
  // Edges that meet share an x: a crossing lies on both, and a touching end
  // lies in the other edge's box. So only pairs whose closed x-ranges
  // overlap are tested.
  struct Span {
    double lo;
    double hi;
    size_t edge;
  };
  std::vector<Span> spans;
  spans.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    const Vertex& a = mVertices[i];
    const Vertex& b = mVertices[a.next];
    spans.push_back({std::min(a.x, b.x), std::max(a.x, b.x), i});
  }
  std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.lo < b.lo; });
  // Spans are sorted by their low end, so the first one starting beyond spans[p].hi ends the inner
  // loop. With spans 0-2, 1-3 and 4-5, the first is tested against the second only.
  for (size_t p = 0; p < n; ++p)
    for (size_t q = p + 1; q < n && spans[q].lo <= spans[p].hi; ++q) {
      // The sort order is arbitrary for equal low ends. Ordering the pair by index gives the same
      // arguments, and so the same rounding, as the all-pairs loop.
      const size_t i = std::min(spans[p].edge, spans[q].edge);
      const size_t k = std::max(spans[p].edge, spans[q].edge);
      if (edgesIntersect(i, mVertices[i].next, k, mVertices[k].next))
        return true;
    }
  return false;
}

// Answers 0 for nearly collinear points, 1 for a clockwise turn and 2 for a counter-clockwise one.
// For (0,0), (1,0), (1,1) the value is -1, hence 2.
int Trapezoidalization::orientation(size_t p, size_t q, size_t r) const {
  const Vertex& a = mVertices[p];
  const Vertex& b = mVertices[q];
  const Vertex& c = mVertices[r];
  const double value = (b.y - a.y) * (c.x - b.x) - (c.y - b.y) * (b.x - a.x);
  if (std::fabs(value) < kCollinear)
    return 0;
  return value > 0 ? 1 : 2;
}

// Tests the middle argument against the closed box spanned by the other two. This puts the point
// on the segment only if the three are already known to be collinear, so callers check the
// orientation first.
bool Trapezoidalization::withinBox(size_t p, size_t q, size_t r) const {
  const Vertex& a = mVertices[p];
  const Vertex& b = mVertices[q];
  const Vertex& c = mVertices[r];
  return b.x >= std::min(a.x, c.x) && b.x <= std::max(a.x, c.x) && b.y >= std::min(a.y, c.y) &&
         b.y <= std::max(a.y, c.y);
}

// Takes edge i-j and edge k-l. Neighbours that merely share their common vertex do not count as
// meeting, but a fold does: for (0,0) to (2,0) and on to (1,0), the last point is collinear and
// inside the first edge's box.
bool Trapezoidalization::edgesIntersect(size_t i, size_t j, size_t k, size_t l) const {
  // -1 marks an orientation against a shared vertex, which says nothing.
  const int o1 = (k == i || k == j) ? -1 : orientation(i, j, k);
  const int o2 = (l == i || l == j) ? -1 : orientation(i, j, l);
  const int o3 = (i == k || i == l) ? -1 : orientation(k, l, i);
  const int o4 = (j == k || j == l) ? -1 : orientation(k, l, j);
  // An end on the other edge, within the collinearity tolerance of its line.
  if ((o1 == 0 && withinBox(i, k, j)) || (o2 == 0 && withinBox(i, l, j)) || (o3 == 0 && withinBox(k, i, l)) ||
      (o4 == 0 && withinBox(k, j, l)))
    return true;
  // Two straight edges with a common end cannot also cross elsewhere unless they overlap, and the
  // overlap was caught above.
  if (o1 < 0 || o2 < 0 || o3 < 0 || o4 < 0)
    return false;
  // A crossing away from the ends. A class-0 end may lie on either side of
  // the line, so the class says nothing here: the exact sides decide, and
  // near-collinear neighbours that do not cross are not taken for crossing.
  auto side = [this](size_t p, size_t q, size_t r) {
    return orientationSign({mVertices[p].x, mVertices[p].y}, {mVertices[q].x, mVertices[q].y},
                                       {mVertices[r].x, mVertices[r].y});
  };
  // Each edge must have its ends strictly on opposite sides of the other. A side of zero makes the
  // product zero, so it is not a crossing.
  return side(i, j, k) * side(i, j, l) < 0 && side(k, l, i) * side(k, l, j) < 0;
}

// Maps (x, y) to (y, -x), which keeps the winding. The extremes move along: the leftmost point
// (-1, 0) becomes (0, 1), the top. Chord links are not turned, so they have to be rebuilt by
// decompose afterwards.
void Trapezoidalization::rotateClockwise() {
  for (Vertex& v : mVertices) {
    const double x = v.x;
    v.x = v.y;
    v.y = -x;
  }
  std::swap(mHasTopBottom, mHasLeftRight);
  const size_t top = mTop, bottom = mBottom, right = mRight, left = mLeft;
  mTop = left;
  mBottom = right;
  mRight = top;
  mLeft = bottom;
}

// The inverse of rotateClockwise, mapping (x, y) to (-y, x). The old right extreme becomes the top
// and the old top becomes the left one. Chord links again need rebuilding.
void Trapezoidalization::rotateCounterClockwise() {
  for (Vertex& v : mVertices) {
    const double x = v.x;
    v.x = -v.y;
    v.y = x;
  }
  std::swap(mHasTopBottom, mHasLeftRight);
  const size_t top = mTop, bottom = mBottom, right = mRight, left = mLeft;
  mTop = right;
  mBottom = left;
  mRight = bottom;
  mLeft = top;
}

// Vertices stay in place and only the successors turn round: 0 to 1 to 2 to 0 becomes 0 to 2 to 1
// to 0. The old successors are copied first because the second loop overwrites entries it has yet
// to read. Edge indices name different edges afterwards.
void Trapezoidalization::reverseOrientation() {
  std::vector<size_t> oldNext(mVertices.size());
  for (size_t i = 0; i < mVertices.size(); ++i)
    oldNext[i] = mVertices[i].next;
  for (size_t i = 0; i < mVertices.size(); ++i)
    mVertices[oldNext[i]].next = i;
}

// Known extremes give their bounds directly and the other axis is searched. Without vertices and
// without flags the result is an inverted box, with a huge minimum and a hugely negative maximum.
void Trapezoidalization::boundingBox(Vector2<double>& minimum, Vector2<double>& maximum, bool walkChains) const {
  const double big = std::numeric_limits<double>::max();
  const size_t n = mVertices.size();
  // A chain walk stops at the end of the chain or after every vertex, so a
  // broken ring cannot make it cycle.
  auto walk = [&](size_t from, size_t to, const std::function<void(const Vertex&)>& visit) {
    size_t c = from;
    for (size_t steps = 0; c != to && steps < n && c < n; ++steps) {
      visit(mVertices[c]);
      c = mVertices[c].next;
    }
  };

  if (mHasLeftRight) {
    minimum.x = mVertices[mLeft].x;
    maximum.x = mVertices[mRight].x;
  } else {
    minimum.x = big;
    maximum.x = -big;
    // On a counter-clockwise ring the way from top to bottom is the left side and the way back is
    // the right side, so each bound needs just one chain. A walk visits its start but not its end.
    if (mHasTopBottom && walkChains) {
      walk(mTop, mBottom, [&](const Vertex& v) { minimum.x = std::min(minimum.x, v.x); });
      walk(mBottom, mTop, [&](const Vertex& v) { maximum.x = std::max(maximum.x, v.x); });
    } else {
      for (const Vertex& v : mVertices) {
        minimum.x = std::min(minimum.x, v.x);
        maximum.x = std::max(maximum.x, v.x);
      }
    }
  }

  if (mHasTopBottom) {
    minimum.y = mVertices[mBottom].y;
    maximum.y = mVertices[mTop].y;
  } else {
    minimum.y = big;
    maximum.y = -big;
    if (mHasLeftRight && walkChains) {
      walk(mLeft, mRight, [&](const Vertex& v) { minimum.y = std::min(minimum.y, v.y); });
      walk(mRight, mLeft, [&](const Vertex& v) { maximum.y = std::max(maximum.y, v.y); });
    } else {
      for (const Vertex& v : mVertices) {
        minimum.y = std::min(minimum.y, v.y);
        maximum.y = std::max(maximum.y, v.y);
      }
    }
  }
}

std::map<double, std::vector<size_t>> Trapezoidalization::groupVerticesByX() const {
  std::map<double, std::vector<size_t>> groups;
  // Keys are compared exactly and indices are added in rising order, so each group is sorted by
  // index.
  for (size_t i = 0; i < mVertices.size(); ++i)
    groups[mVertices[i].x].push_back(i);
  return groups;
}

// Sorts edges by their left end (starts) and right end (ends), whatever their direction. An edge 0
// running from x 3 to vertex 1 at x 1 goes into ends[0] and starts[1]. Vertical edges are in
// neither list, so the sweep never makes them active.
void Trapezoidalization::collectEdgeEnds(EdgeLists& starts, EdgeLists& ends) const {
  starts.assign(mVertices.size(), {});
  ends.assign(mVertices.size(), {});
  for (size_t i = 0; i < mVertices.size(); ++i) {
    const size_t f = mVertices[i].next;
    if (mVertices[i].x < mVertices[f].x) {
      starts[i].push_back(i);
      ends[f].push_back(i);
    } else if (mVertices[i].x > mVertices[f].x) {
      ends[i].push_back(i);
      starts[f].push_back(i);
    }
  }
}

// The edge must not be vertical, or the division has a zero divisor. From (0,0) to (4,2), x 1
// gives 0.5. Clamping to the edge's own y-range keeps rounding from placing the point beyond an
// end.
double Trapezoidalization::edgeYAt(size_t a, double x) const {
  const Vertex& p = mVertices[a];
  const Vertex& q = mVertices[p.next];
  const double y = p.y + (q.y - p.y) * (x - p.x) / (q.x - p.x);
  return std::min(std::max(y, std::min(p.y, q.y)), std::max(p.y, q.y));
}

// Sweeps a vertical line from left to right over the distinct x values. Each vertex looks for the
// nearest edge above it, and with bothDirections also below it; where the interior lies between
// them, that edge gets an inserted vertex at the same x. With withLinks the vertices on each line
// are then joined by chords.
void Trapezoidalization::decompose(bool bothDirections, bool withLinks) {
  // The groups of groupVerticesByX as runs of one sorted index vector: the
  // same order without a node per distinct x.
  std::vector<size_t> order(mVertices.size());
  for (size_t i = 0; i < order.size(); ++i)
    order[i] = i;
  // Breaking ties by index keeps each run of equal x sorted by index, and inserted vertices are
  // later appended in that order.
  std::sort(order.begin(), order.end(), [this](size_t a, size_t b) {
    return mVertices[a].x < mVertices[b].x || (mVertices[a].x == mVertices[b].x && a < b);
  });
  EdgeLists starts, ends;
  collectEdgeEnds(starts, ends);
  // Active edges by edge index, as a sorted vector: every vertex scans all
  // of them, which a vector does without chasing tree nodes.
  std::vector<std::pair<size_t, double>> active;
  auto findActive = [&active](size_t e) {
    return std::lower_bound(active.begin(), active.end(), e,
                            [](const std::pair<size_t, double>& entry, size_t key) { return entry.first < key; });
  };
  auto deactivate = [&](size_t e) {
    const auto it = findActive(e);
    if (it != active.end() && it->first == e)
      active.erase(it);
  };
  std::vector<size_t> atX;

  for (size_t run = 0; run < order.size();) {
    const double sweepX = mVertices[order[run]].x;
    atX.clear();
    for (; run < order.size() && mVertices[order[run]].x == sweepX; ++run)
      atX.push_back(order[run]);
    // Ending edges leave before the scan and starting ones join after it. Every edge scanned
    // therefore has sweepX strictly between its ends, so edgeYAt never divides by zero and no
    // split falls on an existing end.
    for (size_t v : atX)
      for (size_t e : ends[v])
        deactivate(e);
    for (auto& entry : active)
      entry.second = edgeYAt(entry.first, sweepX);

    // Keyed by edge, so an edge seen by several vertices on this line is split once. The entries
    // are copies, which matters because the splitting below erases from the active list.
    std::map<size_t, double> splits;
    for (size_t v : atX) {
      const double y = mVertices[v].y;
      const std::pair<size_t, double>* above = nullptr;
      const std::pair<size_t, double>* below = nullptr;
      for (const auto& entry : active) {
        if (entry.second > y && (!above || entry.second < above->second))
          above = &entry;
        if (entry.second < y && (!below || entry.second > below->second))
          below = &entry;
      }
      // An edge running right to left has the interior below it, so the gap down to this vertex is
      // inside. For the edge below, running left to right means the same. Edges facing the other
      // way are left unsplit.
      if (above && mVertices[above->first].x > mVertices[mVertices[above->first].next].x)
        splits.insert(*above);
      if (bothDirections && below && mVertices[below->first].x < mVertices[mVertices[below->first].next].x)
        splits.insert(*below);
    }

    for (const auto& split : splits) {
      const size_t e = split.first;
      const size_t n = mVertices.size();
      const size_t f = mVertices[e].next;
      starts.emplace_back();
      ends.emplace_back();
      // The new vertex n splits e-f into edge e (e to n) and edge n (n to f). Say edge 5 runs from
      // x 10 to x 0 and is cut at x 4 by new vertex 8: edge 8 then covers 0 to 4 and edge 5 covers
      // 4 to 10. Hence edge 8 ends at the new vertex and edge 5 starts there.
      if (mVertices[e].x > mVertices[f].x) {
        replaceEdge(starts[f], e, n);
        ends[n] = {n};
        starts[n] = {e};
      } else {
        replaceEdge(ends[f], e, n);
        ends[n] = {e};
        starts[n] = {n};
      }
      // The half to the right of the line becomes active again through starts[n] below; the left
      // half is finished.
      deactivate(e);
      Vertex inserted;
      inserted.x = sweepX;
      inserted.y = split.second;
      inserted.next = f;
      inserted.inserted = true;
      mVertices.push_back(inserted);
      mVertices[e].next = n;
      atX.push_back(n); // larger than every index before, so atX stays sorted
    }

    for (size_t v : atX)
      for (size_t e : starts[v]) {
        const auto it = findActive(e);
        // The zero is a placeholder: the y values of all active edges are recomputed at the next
        // line before they are read.
        if (it == active.end() || it->first != e)
          active.insert(it, {e, 0.0});
      }
    if (withLinks)
      linkChords(atX, starts, ends);
  }
}

// Goes down one vertical line and links neighbouring vertices where the stretch between them is
// interior. It needs the edge lists as they stand after this line's splits.
void Trapezoidalization::linkChords(const std::vector<size_t>& atX, const EdgeLists& starts, const EdgeLists& ends) {
  // More than one edge on one side (two, or more at duplicate corners)
  // leaves the inside flag as it is.
  auto twoOnOneSide = [&](size_t v) { return starts[v].size() >= 2 || ends[v].size() >= 2; };
  std::map<double, size_t, std::greater<double>> byY;
  for (size_t v : atX) {
    Vertex& vertex = mVertices[v];
    // Links of an earlier decomposition are cleared for every vertex on the line, including those
    // that lose their place to another vertex at the same point.
    vertex.up = vertex.down = 0;
    vertex.hasUp = vertex.hasDown = false;
    auto found = byY.find(vertex.y);
    if (found == byY.end())
      byY.emplace(vertex.y, v);
    else if (twoOnOneSide(found->second) && !twoOnOneSide(v))
      found->second = v;
  }

  bool inside = false;
  bool first = true;
  size_t p = 0;
  for (const auto& entry : byY) {
    const size_t c = entry.second;
    bool joined = false;
    if (!first) {
      joined = mVertices[p].next == c || mVertices[c].next == p;
      if (inside) {
        mVertices[p].down = c;
        mVertices[p].hasDown = true;
        mVertices[c].up = p;
        mVertices[c].hasUp = true;
      }
    }
    // The counts tell how the boundary passes this vertex. One edge on each side means the line
    // crosses it, so the flag flips. Two on one side form a tip, with the same state above and
    // below. No edges means a point within a vertical run.
    const size_t left = ends[c].size();
    const size_t right = starts[c].size();
    if (left + right == 0 || left >= 2 || right >= 2) {
      // unchanged
    } else if (left == 1 && right == 1) {
      inside = !inside;
    } else {
      const size_t edge = left == 1 ? ends[c][0] : starts[c][0];
      // One side edge plus a vertical one: the edge's direction and whether the vertical edge
      // leads up decide the flip. On the left side of a counter-clockwise square the top corner
      // gives false and false, the bottom one true and true, so the flag stays false and that side
      // gets no chord.
      const bool leftToRight = mVertices[edge].x < mVertices[mVertices[edge].next].x;
      if (leftToRight != joined)
        inside = !inside;
    }
    p = c;
    first = false;
  }
}

// Copies the rings into the target without the inserted vertices, except those serving as an
// extreme, and renumbers the extremes. Chord links are not carried over. The target is cleared
// first, so it must be a different object.
void Trapezoidalization::compact(Trapezoidalization& target) const {
  target.mVertices.clear();
  target.mVertices.reserve(mVertices.size());
  target.mHasLeftRight = mHasLeftRight;
  target.mHasTopBottom = mHasTopBottom;
  target.mTop = target.mBottom = target.mRight = target.mLeft = 0;

  const size_t n = mVertices.size();
  std::vector<bool> visited(n, false);
  for (size_t i = 0; i < n; ++i) {
    if (visited[i])
      continue;
    const size_t ringStart = target.mVertices.size();
    size_t c = i;
    // Bounded by the vertex count and stopped at a vertex seen before, so a
    // broken ring ends.
    for (size_t steps = 0; steps < n && c < n && !visited[c]; ++steps) {
      visited[c] = true;
      bool special = false;
      const size_t position = target.mVertices.size();
      auto keep = [&](bool has, size_t extreme, size_t& field) {
        if (has && c == extreme) {
          special = true;
          field = position;
        }
      };
      keep(target.mHasLeftRight, mRight, target.mRight);
      keep(target.mHasLeftRight, mLeft, target.mLeft);
      keep(target.mHasTopBottom, mTop, target.mTop);
      keep(target.mHasTopBottom, mBottom, target.mBottom);
      const Vertex& source = mVertices[c];
      if (!source.inserted || special) {
        Vertex copy;
        copy.x = source.x;
        copy.y = source.y;
        copy.next = position + 1;
        copy.inserted = source.inserted;
        target.mVertices.push_back(copy);
      }
      c = source.next;
    }
    // A ring made up of inserted vertices alone adds nothing, and then there is no last vertex to
    // close.
    if (target.mVertices.size() > ringStart)
      target.mVertices.back().next = ringStart;
  }
}

bool Trapezoidalization::hasTwoDistinctX() const {
  for (const Vertex& v : mVertices)
    if (v.x != mVertices.front().x)
      return true;
  return false;
}

// Takes the midpoint between the two middle distinct x values, so that the line runs between
// vertices. For 0, 2, 5, 9, k is 1 and the result 3.5; for 0, 2, 5, k is 0 and the result 1.
double Trapezoidalization::medianSplitX() const {
  std::vector<double> xs;
  xs.reserve(mVertices.size());
  for (const Vertex& v : mVertices)
    xs.push_back(v.x);
  std::sort(xs.begin(), xs.end());
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  if (xs.size() < 2)
    return xs.empty() ? 0.0 : xs.front();
  const size_t k = xs.size() / 2 - 1;
  return (xs[k] + xs[k + 1]) / 2.0;
}

// Lists the edges over x from top to bottom and pairs the first with the second, the third with
// the fourth and so on: heights 9, 7, 4, 1 give 9-7 and 4-1, the stretches inside the region.
// Edges at exactly equal heights share a map key, so one of them counts.
void Trapezoidalization::crossingEdgePairs(double x, std::vector<CrossingPair>& pairs) const {
  std::map<double, size_t, std::greater<double>> byY;
  for (size_t i = 0; i < mVertices.size(); ++i) {
    const Vertex& a = mVertices[i];
    const Vertex& b = mVertices[a.next];
    if (a.x == b.x || x < std::min(a.x, b.x) || x > std::max(a.x, b.x))
      continue;
    byY.emplace(edgeYAt(i, x), i);
  }
  pairs.clear();
  pairs.reserve(byY.size() / 2);
  for (auto it = byY.begin(); it != byY.end(); ++it) {
    const auto upper = it;
    if (++it == byY.end())
      break; // an odd count only comes from a broken region
    pairs.push_back({upper->second, it->second});
  }
}

void Trapezoidalization::processTrapezoidLeaf(const CrossingPair& pair, RecursionLeaf& leaf, bool rotated) const {
  Trapezoidalization quad;
  quad.mVertices.resize(4);
  // The upper edge runs right to left and the lower one left to right, so the corners come out
  // counter-clockwise: top right, top left, bottom left, bottom right.
  const size_t sources[4] = {pair.upper, mVertices[pair.upper].next, pair.lower, mVertices[pair.lower].next};
  for (size_t i = 0; i < 4; ++i) {
    quad.mVertices[i].x = mVertices[sources[i]].x;
    quad.mVertices[i].y = mVertices[sources[i]].y;
    quad.mVertices[i].next = (i + 1) % 4;
  }
  leaf.processTrapezoid(quad, 0, 2, 1, 3, rotated);
}

// Cuts the trapezoid between each edge pair out of the region. It reports the chords along the
// trapezoids' sides and returns what remains as separate pieces. The links must come from a
// decomposition of this same vertex list.
void Trapezoidalization::splitAlong(const std::vector<CrossingPair>& pairs, std::vector<Trapezoidalization>& pieces,
                                    std::vector<StripChord>& chords) const {
  enum : unsigned { kUntouched = 1, kLeftUp = 2, kLeftDown = 4, kWalked = 8 };
  const size_t n = mVertices.size();
  std::vector<unsigned> marks(n, kUntouched);
  chords.clear();
  chords.reserve(2 * pairs.size());
  // Every walk stops after n steps: a broken ring must not make it cycle.
  for (const CrossingPair& pair : pairs) {
    // The lower edge ends at the right side, so this walk climbs that side to the upper edge, over
    // chords where there are links and along the boundary otherwise. The second walk goes down the
    // left side. The marks record how each vertex was left.
    size_t u = mVertices[pair.lower].next;
    for (size_t steps = 0; u != pair.upper && steps < n; ++steps) {
      const Vertex& v = mVertices[u];
      if (v.hasUp) {
        marks[u] |= kLeftUp;
        chords.push_back({v.up, u});
        u = v.up;
      } else {
        marks[u] |= kWalked;
        u = v.next;
      }
    }
    marks[pair.upper] |= kWalked;
    u = mVertices[pair.upper].next;
    for (size_t steps = 0; u != pair.lower && steps < n; ++steps) {
      const Vertex& v = mVertices[u];
      if (v.hasDown) {
        marks[u] |= kLeftDown;
        chords.push_back({u, v.down});
        u = v.down;
      } else {
        marks[u] |= kWalked;
        u = v.next;
      }
    }
    marks[pair.lower] |= kWalked;
  }

  // Links that are not strip chords join rings into one piece.
  auto keepsUp = [&](size_t c) {
    // A link is a strip chord if the walk took it from either end, so both ends have to be
    // checked.
    return mVertices[c].hasUp && !(marks[mVertices[c].up] & kLeftDown) && !(marks[c] & kLeftUp);
  };
  auto keepsDown = [&](size_t c) {
    return mVertices[c].hasDown && !(marks[mVertices[c].down] & kLeftUp) && !(marks[c] & kLeftDown);
  };

  enum Move { kNone, kUp, kDown, kAlong };
  std::vector<std::vector<size_t>> rings;
  std::vector<size_t> ringOf(n, SIZE_MAX);
  std::vector<bool> visited(n, false);
  for (size_t j = 0; j < n; ++j) {
    // Vertices left by a walk belong to a trapezoid's outline, so they do not start a ring, though
    // a ring can still pass through them.
    if (visited[j] || marks[j] != kUntouched)
      continue;
    std::vector<size_t> ring;
    size_t c = j;
    Move m = kNone;
    for (size_t steps = 0; steps < 4 * n; ++steps) {
      visited[c] = true;
      const Vertex& v = mVertices[c];
      // This vertex is the lower end of a chord walked downwards on a trapezoid's left side. The
      // piece beyond lies to the left, so its counter-clockwise ring takes the same chord upwards.
      if (v.hasUp && (marks[v.up] & kLeftDown)) {
        if (m != kUp) {
          ring.push_back(c);
          c = v.up;
          m = kUp;
          if (c == j)
            break;
          continue;
        }
        // On reaching a further chord in the same direction, the vertex is a straight point and is
        // left out, unless the boundary turns off here towards the piece's own side.
        if (v.x <= mVertices[v.next].x) {
          c = v.up;
          if (c == j)
            break;
          continue;
        }
      }
      if (v.hasDown && (marks[v.down] & kLeftUp)) {
        if (m != kDown) {
          ring.push_back(c);
          c = v.down;
          m = kDown;
          if (c == j)
            break;
          continue;
        }
        if (v.x >= mVertices[v.next].x) {
          c = v.down;
          if (c == j)
            break;
          continue;
        }
      }
      ring.push_back(c);
      c = v.next;
      m = kAlong;
      if (c == j)
        break;
    }
    for (size_t c2 : ring)
      ringOf[c2] = rings.size();
    rings.push_back(std::move(ring));
  }

  // Breadth-first groups of rings joined by kept links.
  std::vector<size_t> groupOf(rings.size(), SIZE_MAX);
  std::vector<std::vector<size_t>> groups;
  for (size_t r = 0; r < rings.size(); ++r) {
    if (groupOf[r] != SIZE_MAX)
      continue;
    groups.push_back({r});
    groupOf[r] = groups.size() - 1;
    for (size_t k = 0; k < groups.back().size(); ++k) {
      for (size_t c : rings[groups.back()[k]]) {
        for (int dir = 0; dir < 2; ++dir) {
          const bool kept = dir == 0 ? keepsUp(c) : keepsDown(c);
          if (!kept)
            continue;
          const size_t target = dir == 0 ? mVertices[c].up : mVertices[c].down;
          const size_t other = ringOf[target];
          // A link may lead to a vertex that is on no ring, such as a straight point left out
          // above.
          if (other != SIZE_MAX && groupOf[other] == SIZE_MAX) {
            groupOf[other] = groups.size() - 1;
            groups.back().push_back(other);
          }
        }
      }
    }
  }

  pieces.clear();
  pieces.reserve(groups.size());
  const double splitY = mVertices.empty() ? 0.0 : mVertices[mLeft].y;
  for (const auto& group : groups) {
    Trapezoidalization piece;
    piece.mHasTopBottom = mHasTopBottom;
    piece.mHasLeftRight = mHasLeftRight;
    std::vector<size_t> position(n, SIZE_MAX);
    std::vector<size_t> sourceOf;
    for (size_t r : group) {
      const auto& ring = rings[r];
      const size_t ringStart = piece.mVertices.size();
      for (size_t k = 0; k < ring.size(); ++k) {
        const size_t c = ring[k];
        const Vertex& v = mVertices[c];
        position[c] = piece.mVertices.size();
        Vertex copy;
        copy.x = v.x;
        copy.y = v.y;
        copy.next = piece.mVertices.size() + 1;
        const bool upKept = keepsUp(c);
        const bool downKept = keepsDown(c);
        copy.hasUp = upKept;
        copy.up = upKept ? v.up : 0;
        copy.hasDown = downKept;
        copy.down = downKept ? v.down : 0;
        // A vertex that lost a chord to the strip is now a real corner of the piece. Clearing the
        // mark keeps compact from dropping it.
        copy.inserted = v.inserted && (upKept || !v.hasUp) && (downKept || !v.hasDown);
        piece.mVertices.push_back(copy);
        sourceOf.push_back(c);
        if (mHasLeftRight) {
          if (c == mLeft)
            piece.mLeft = position[c];
          if (c == mRight)
            piece.mRight = position[c];
          // A vertical edge strictly across the chord's height gets a vertex
          // there, which becomes an extreme one.
          const Vertex& w = mVertices[ring[(k + 1) % ring.size()]];
          if (w.x == v.x && std::min(v.y, w.y) < splitY && splitY < std::max(v.y, w.y)) {
            Vertex cut;
            cut.x = v.x;
            cut.y = splitY;
            cut.next = piece.mVertices.size() + 1;
            (w.y > v.y ? piece.mRight : piece.mLeft) = piece.mVertices.size();
            piece.mVertices.push_back(cut);
            sourceOf.push_back(SIZE_MAX);
          }
        }
      }
      if (piece.mVertices.size() > ringStart)
        piece.mVertices.back().next = ringStart;
    }
    // Links to vertices not taken over into this piece count as absent.
    for (Vertex& v : piece.mVertices) {
      // Links still hold source indices until here, because their targets may have been copied
      // later than the vertex itself.
      if (v.hasUp) {
        v.hasUp = position[v.up] != SIZE_MAX;
        v.up = v.hasUp ? position[v.up] : 0;
      }
      if (v.hasDown) {
        v.hasDown = position[v.down] != SIZE_MAX;
        v.down = v.hasDown ? position[v.down] : 0;
      }
    }
    pieces.push_back(std::move(piece));
  }
}

// Builds one ring of what is left of the region around the horizontal line from mLeft to mRight:
// the lower side first, then the upper side back. Chords serve as shortcuts past parts hidden from
// that line. Both extremes must be set, and the target must be another object.
void Trapezoidalization::extractVisible(Trapezoidalization& target) const {
  const size_t n = mVertices.size();
  target.mVertices.clear();
  target.mHasTopBottom = mHasTopBottom;
  target.mHasLeftRight = mHasLeftRight;
  target.mTop = target.mBottom = target.mLeft = target.mRight = 0;
  if (n == 0)
    return;
  const double h = mVertices[mLeft].y;
  std::vector<size_t> position(n, SIZE_MAX);
  auto emit = [&](size_t c, bool keepUp, bool keepDown, bool inserted) {
    const Vertex& v = mVertices[c];
    Vertex copy;
    copy.x = v.x;
    copy.y = v.y;
    copy.next = target.mVertices.size() + 1;
    copy.inserted = inserted;
    copy.hasUp = keepUp;
    copy.up = keepUp ? v.up : 0;
    copy.hasDown = keepDown;
    copy.down = keepDown ? v.down : 0;
    position[c] = target.mVertices.size();
    target.mVertices.push_back(copy);
  };
  enum Move { kNone, kUp, kDown, kAlong };

  // Walks stop after 4n steps so that a broken piece cannot make them cycle.
  size_t c = mLeft;
  Move m = kNone;
  for (size_t steps = 0; c != mRight && steps < 4 * n; ++steps) {
    const Vertex& v = mVertices[c];
    const Vertex& next = mVertices[v.next];
    // If the chord's upper end is still below the line, that vertex blocks the view of whatever
    // the boundary encloses from here on, so the walk jumps up. Successive jumps add just the
    // first vertex.
    if (v.hasUp && m != kDown && (mVertices[v.up].y < h || v.up == mRight)) {
      if (m != kUp)
        emit(c, false, false, false);
      c = v.up;
      // The boundary is followed while it moves right at or below the line. If it turns back or
      // rises above, the chord down is taken instead, provided there is one.
      m = kUp;
    } else if (!v.hasDown || m == kUp || (next.x > v.x && next.y <= h)) {
      const bool keepUp = v.hasUp && m != kDown && c != mLeft;
      if (mHasTopBottom && c == mBottom)
        target.mBottom = target.mVertices.size();
      emit(c, keepUp, false, v.inserted && (keepUp || !v.hasUp));
      c = v.next;
      m = kAlong;
    } else {
      if (m != kDown)
        emit(c, v.hasUp && c != mLeft, false, false);
      c = v.down;
      m = kDown;
    }
  }
  // The second walk adds mRight as its first vertex, so the current size is its index. In the same
  // way mLeft has index 0.
  target.mRight = target.mVertices.size();
  c = mRight;
  m = kNone;
  for (size_t steps = 0; c != mLeft && steps < 4 * n; ++steps) {
    const Vertex& v = mVertices[c];
    const Vertex& next = mVertices[v.next];
    // The mirror image of the first walk: chords down are taken while they end above the line, and
    // the boundary is followed while it moves left at or above it.
    if (v.hasDown && m != kUp && (mVertices[v.down].y > h || v.down == mLeft)) {
      if (m != kDown)
        emit(c, false, false, false);
      c = v.down;
      m = kDown;
    } else if (!v.hasUp || m == kDown || (next.x < v.x && next.y >= h)) {
      const bool keepDown = v.hasDown && m != kUp && c != mRight;
      if (mHasTopBottom && c == mTop)
        target.mTop = target.mVertices.size();
      emit(c, false, keepDown, v.inserted && (keepDown || !v.hasDown));
      c = v.next;
      m = kAlong;
    } else {
      if (m != kUp)
        emit(c, false, v.hasDown && c != mRight, false);
      c = v.up;
      m = kUp;
    }
  }
  if (target.mVertices.empty())
    return;
  target.mVertices.back().next = 0;
  if (target.mRight >= target.mVertices.size())
    target.mRight = 0;
  for (Vertex& v : target.mVertices) {
    if (v.hasUp) {
      v.hasUp = position[v.up] != SIZE_MAX;
      v.up = v.hasUp ? position[v.up] : 0;
    }
    if (v.hasDown) {
      v.hasDown = position[v.down] != SIZE_MAX;
      v.down = v.hasDown ? position[v.down] : 0;
    }
  }
}

// Splits the region at its median x and handles three parts: the chords beside the trapezoids, the
// remaining pieces by recursion, and the trapezoids themselves. The leaf can end the branch early
// by finding the piece unpromising.
void Trapezoidalization::recurseX(RecursionLeaf& leaf) const {
  // A piece needs two distinct x values to be split; a narrower one holds
  // no rectangle of positive area.
  if (!leaf.isPromising(*this, true) || !hasTwoDistinctX())
    return;
  std::vector<CrossingPair> pairs;
  crossingEdgePairs(medianSplitX(), pairs);
  std::vector<Trapezoidalization> pieces;
  std::vector<StripChord> chords;
  splitAlong(pairs, pieces, chords);

  // One copy serves all chords; only its top and bottom change from turn to turn.
  Trapezoidalization q = *this;
  q.mHasTopBottom = true;
  q.mHasLeftRight = false;
  q.mLeft = q.mRight = 0;
  for (const StripChord& chord : chords) {
    q.mTop = chord.upper;
    q.mBottom = chord.lower;
    if (!leaf.isPromising(q, false))
      continue;
    Trapezoidalization r, s;
    // Compacting removes the old sweep's vertices but keeps the chord's ends. The clockwise turn
    // then makes the chord horizontal, its top becoming mRight and its bottom mLeft, which is what
    // extractVisible starts from. The decomposition in between supplies the links it follows.
    q.compact(r);
    r.rotateClockwise();
    r.decompose(true, true);
    r.extractVisible(s);
    s.recurseY(leaf);
  }
  for (const Trapezoidalization& piece : pieces)
    piece.recurseX(leaf);
  for (const CrossingPair& pair : pairs)
    processTrapezoidLeaf(pair, leaf, false);
}

// The same scheme in the turned frame, where splitting by x divides the original y. The left and
// right extremes are those of the chord chosen in recurseX.
void Trapezoidalization::recurseY(RecursionLeaf& leaf) const {
  if (!leaf.isPromising(*this, true) || !hasTwoDistinctX())
    return;
  std::vector<CrossingPair> pairs;
  crossingEdgePairs(medianSplitX(), pairs);
  std::vector<Trapezoidalization> pieces;
  std::vector<StripChord> chords;
  splitAlong(pairs, pieces, chords);

  Trapezoidalization q = *this;
  q.mHasTopBottom = true;
  // With the earlier chord as left and right and the new one as top and bottom, all four extremes
  // are known.
  q.mHasLeftRight = true;
  for (const StripChord& chord : chords) {
    q.mTop = chord.upper;
    q.mBottom = chord.lower;
    if (!leaf.isPromising(q, false))
      continue;
    Trapezoidalization p, r, s;
    q.compact(p);
    // Turning back restores the original axes before the leaf sees the piece. The last compact
    // removes the vertices that the new decomposition inserted, apart from extremes.
    p.rotateCounterClockwise();
    p.decompose(true, true);
    p.extractVisible(r);
    r.compact(s);
    leaf.processPiece(s);
  }
  for (const Trapezoidalization& piece : pieces)
    piece.recurseY(leaf);
  for (const CrossingPair& pair : pairs)
    processTrapezoidLeaf(pair, leaf, true);
}

} // namespace util
