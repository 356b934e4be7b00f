//===- util/poly2d/RingRelations.cpp - Exact relations between two rings -===//
#include "util/poly2d/RingRelations.h"

#include "util/poly2d/RingGeometry.h"

#include "util/math/SegmentsIntersect2d.h"

namespace util {
namespace poly2d {

namespace {

// Decides whether rings cross, touch, nest or overlap by combining two tests: where a vertex of
// one ring lies relative to the other, and whether pairs of edges meet. ringInsideRing and
// ringsOverlap place vertices with locate first and then turn to ringsCross, since vertices alone
// miss edges that cut through. Nothing is kept between calls, and vertices match only when their
// coordinates are equal.
enum class Location { Inside, Outside, OnVertex };

// The ray count of pointInRing, telling a vertex apart.
Location locate(const Vector2<double>& p, const RingView& ring) {
  const size_t n = ring.count;
  if (n == 0)
    return Location::Outside;
  const Vector2<double>* previous = &ring[n - 1];
  if (p == *previous)
    return Location::OnVertex;
  bool inside = false;
  for (size_t k = 0; k < n; ++k) {
    const Vector2<double>& vertex = ring[k];
    if (p == vertex)
      return Location::OnVertex;
    if ((vertex.y > p.y) != (previous->y > p.y) &&
        p.x < previous->x + (p.y - previous->y) / (vertex.y - previous->y) * (vertex.x - previous->x))
      inside = !inside;
    previous = &vertex;
  }
  return inside ? Location::Inside : Location::Outside;
}

bool edgesMeet(const Vector2<double>& a1, const Vector2<double>& a2, const Vector2<double>& b1,
               const Vector2<double>& b2) {
  const int sb1 = side(b1, a1, a2), sb2 = side(b2, a1, a2);
  const int sa1 = side(a1, b1, b2), sa2 = side(a2, b1, b2);
  // If both ends of one edge give zero, the edges are collinear and the signs cannot tell, so the
  // boxes decide: (0, 0)-(1, 0) and (2, 0)-(3, 0) yield only zeros, yet their boxes are apart.
  return (sb1 != sb2 || sb1 == 0) && (sa1 != sa2 || sa1 == 0) &&
         ((sb1 != sb2 && sa1 != sa2) || boxesOverlap(a1, a2, b1, b2));
}

// Index of the vertex of \p ring equal to \p p, the last vertex tested first;
// kNoPosition when none is.
size_t matchingVertex(const Vector2<double>& p, const RingView& ring) {
  if (ring.count == 0)
    return kNoPosition;
  if (p == ring[ring.count - 1])
    return ring.count - 1;
  for (size_t k = 0; k < ring.count; ++k)
    if (p == ring[k])
      return k;
  return kNoPosition;
}

} // namespace

bool pointInRing(const Vector2<double>& point, const RingView& ring, bool& onVertex) {
  const Location location = locate(point, ring);
  onVertex = location == Location::OnVertex;
  return location == Location::Inside;
}

int ringsCross(const RingView& a, const RingView& b, bool allowTouch) {
  const size_t na = a.count, nb = b.count;
  // nb needs no such test: without edges in b the inner loop does not run, so % nb is not
  // evaluated.
  if (na == 0)
    return kRingsApart;
  bool touched = false;
  for (size_t i = 0; i < na; ++i) {
    const Vector2<double>& a1 = a[i];
    const Vector2<double>& a2 = a[(i + 1) % na];
    for (size_t j = 0; j < nb; ++j) {
      const Vector2<double>& b1 = b[j];
      const Vector2<double>& b2 = b[(j + 1) % nb];
      if (!edgesMeet(a1, a2, b1, b2))
        continue;
      if (!allowTouch)
        return kRingsCross;
      // A shared end point is examined at one edge pair only: where it ends both edges.
      size_t va, vb;
      if (a1 == b1) {
        if (i != 0 || j != 0)
          continue;
        va = i, vb = j;
      } else if (a1 == b2) {
        if (i != 0)
          continue;
        va = i, vb = j + 1;
      } else if (a2 == b1) {
        if (j != 0)
          continue;
        va = i + 1, vb = j;
      } else if (a2 == b2) {
        va = i + 1, vb = j + 1;
      } else {
        // The edges meet but have no end point in common, be it a crossing, an overlap or an end
        // resting on the other edge; allowTouch does not cover these.
        return kRingsCross;
      }
      // i + 1 can reach the count: edge 3 of a ring of four ends at vertex 0, whose neighbours are
      // 3 and 1.
      va %= na;
      vb %= nb;
      if (segmentsIntersect2d(a[(va + na - 1) % na], a[va], a[(va + 1) % na], b[(vb + nb - 1) % nb], b[(vb + 1) % nb]))
        return kRingsCross;
      touched = true;
    }
  }
  return touched ? kRingsTouch : kRingsApart;
}

bool ringInsideRing(const RingView& a, const RingView& b, bool& touching) {
  touching = false;
  if (b.count == 0 || a.count == 0)
    return false;
  bool strictlyInsideVertex = false;
  size_t previousMatch = kNoPosition;
  // One vertex strictly inside is enough to stop; the edge test below then settles the rest of a.
  for (size_t k = 0; k < a.count && !strictlyInsideVertex; ++k) {
    const Vector2<double>& v = a[k];
    const size_t j = matchingVertex(v, b);
    if (j != kNoPosition) {
      // Two consecutive vertices along B against its direction.
      if (previousMatch != kNoPosition && j == (previousMatch + b.count - 1) % b.count)
        return false;
      previousMatch = j;
      continue;
    }
    if (locate(v, b) == Location::Outside)
      return false;
    strictlyInsideVertex = true;
  }
  // Every vertex of a coincides with one of b, which leaves open which ring is the inner one. A
  // vertex of b inside a rules a out.
  if (!strictlyInsideVertex) {
    for (size_t k = 0; k < b.count; ++k)
      if (locate(b[k], a) == Location::Inside)
        return false;
  }
  const int contact = ringsCross(b, a, true);
  if (contact == kRingsCross)
    return false;
  touching = contact == kRingsTouch;
  return true;
}

bool ringsOverlap(const RingView& a, const RingView& b) {
  if (a.count == 0 || b.count == 0)
    return false;
  // Catches a ring lying wholly within the other, where no edges meet. A first vertex equal to a
  // vertex of the other ring counts as overlap too.
  if (locate(a[0], b) != Location::Outside || locate(b[0], a) != Location::Outside)
    return true;
  return ringsCross(a, b, false) == kRingsCross;
}

} // namespace poly2d
} // namespace util
