//===- support/EdgeGraphChecks.h - Invariants of the half-edge graph ------===//
//
// checkEdgeGraphInvariants lists every broken invariant of a graph (empty
// when it is sound); tests of the graph operations run it after each step.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_TESTS_SUPPORT_EDGEGRAPHCHECKS_H
#define VRD_TESTS_SUPPORT_EDGEGRAPHCHECKS_H

#include "util/poly2d/EdgeGraph.h"

#include <string>
#include <vector>

namespace vrdtest {

// The graph is only read. The checks are ordered so that each stage proves the sizes and indices
// the next one relies on; a stage whose failure would make later indexing invalid returns at once
// with what it found, while the others go on collecting problems.
inline std::vector<std::string> checkEdgeGraphInvariants(const util::poly2d::EdgeGraph& graph) {
  using util::poly2d::EdgeGraph;
  using util::poly2d::kNone;
  std::vector<std::string> problems;
  auto fail = [&](const std::string& text) { problems.push_back(text); };
  const size_t points = graph.pointCount(), halfEdges = graph.halfEdgeCount();

  // 6: every column has its set's count.
  for (const util::poly2d::PropertyDataSet* set : {&graph.mPoints, &graph.mCorners, &graph.mHalfEdges})
    for (const auto& entry : set->entries())
      if (entry.column->size() != set->elementCount())
        fail("column " + std::to_string(entry.id) + " has " + std::to_string(entry.column->size()) +
             " elements, its set " + std::to_string(set->elementCount()));
  // The code below indexes the columns up to these counts, so a column of the wrong size has to
  // end the check here.
  if (!problems.empty())
    return problems;

  const auto& edges = graph.mHalfEdgeConnectivity->mData;
  const auto& pointLinks = graph.mPointConnectivity->mData;
  // 1: pairs and targets.
  if (halfEdges % 2 != 0)
    fail("odd half-edge count " + std::to_string(halfEdges));
  for (size_t h = 0; h < halfEdges; ++h)
    if (edges[h].target >= points)
      fail("half-edge " + std::to_string(h) + " targets no point");
  // Targets index the positions below, and a half-edge's origin is found through its pair, so both
  // must hold first.
  if (!problems.empty())
    return problems;

  // 2: angles of each pair; one of the two is the atan2 of the positions.
  const auto& positions = graph.mPosition->mData;
  // Half-edges 2k and 2k + 1 form a pair, such as 6 and 7: each starts at the point the other
  // targets.
  for (size_t h = 0; h + 1 < halfEdges; h += 2) {
    const double a = edges[h].angle, b = edges[h + 1].angle;
    const double direct = EdgeGraph::edgeAngle(positions[edges[h + 1].target], positions[edges[h].target]);
    const double reverse = EdgeGraph::edgeAngle(positions[edges[h].target], positions[edges[h + 1].target]);
    // The comparison is exact, without tolerance: one angle must be edgeAngle's own result and the
    // other twinAngle of it. Either half-edge may hold the computed one.
    const bool evenFirst = a == direct && b == EdgeGraph::twinAngle(a);
    const bool oddFirst = b == reverse && a == EdgeGraph::twinAngle(b);
    if (!evenFirst && !oddFirst)
      fail("angles of half-edges " + std::to_string(h) + " and " + std::to_string(h + 1) + " disagree");
  }

  // 3-5: rotation lists.
  std::vector<size_t> outgoing(points, 0), listed(points, 0);
  for (size_t h = 0; h < halfEdges; ++h) {
    // Counted from the half-edges themselves, independently of the links, to compare with what the
    // walk over each list finds.
    ++outgoing[graph.origin(static_cast<uint32_t>(h))];
    if (edges[h].next == kNone || edges[h].prev == kNone || edges[h].next >= halfEdges || edges[h].prev >= halfEdges)
      fail("half-edge " + std::to_string(h) + " is not linked");
  }
  // The walk follows next without a range check of its own.
  if (!problems.empty())
    return problems;
  for (size_t p = 0; p < points; ++p) {
    const uint32_t first = pointLinks[p].firstHalfEdge;
    // A point without edges is valid, but then no half-edge may start there.
    if (first == kNone) {
      if (outgoing[p] != 0)
        fail("point " + std::to_string(p) + " has edges but no first half-edge");
      continue;
    }
    if (first >= halfEdges) {
      fail("point " + std::to_string(p) + " has a first half-edge out of range");
      continue;
    }
    uint32_t h = first;
    for (size_t steps = 0;; ++steps) {
      // Bad links can form a loop that misses the first half-edge, such as 0, 2, 4, 2, 4; the
      // bound ends such a walk.
      if (steps > halfEdges) {
        fail("rotation list of point " + std::to_string(p) + " does not return to its first half-edge");
        break;
      }
      if (graph.origin(h) != p)
        fail("half-edge " + std::to_string(h) + " in the list of point " + std::to_string(p) + " starts elsewhere");
      ++listed[p];
      const uint32_t next = edges[h].next;
      if (edges[next].prev != h)
        fail("prev of " + std::to_string(next) + " is not " + std::to_string(h));
      // Leaving before the comparison exempts the step from the last half-edge back to the first,
      // where the order wraps. The first half-edge must therefore be the one that comes first in
      // rotation order.
      if (next == first)
        break;
      const double a = edges[h].angle, b = edges[next].angle;
      if (EdgeGraph::comesBefore(b, a))
        fail("half-edge " + std::to_string(next) + " is out of rotation order at point " + std::to_string(p));
      else if (!EdgeGraph::comesBefore(a, b) && next < h)
        fail("equal angles at point " + std::to_string(p) + " not in entry order");
      h = next;
    }
    // A closed, well-ordered list can still leave out half-edges: with three starting at the point
    // and two linked, this reports 2 of 3.
    if (listed[p] != outgoing[p])
      fail("point " + std::to_string(p) + " lists " + std::to_string(listed[p]) + " of its " +
           std::to_string(outgoing[p]) + " half-edges");
  }

  // 7: distinct positions, all in the index.
  if (graph.mPointIndex.size() != points)
    fail("the point index holds " + std::to_string(graph.mPointIndex.size()) + " positions for " +
         std::to_string(points) + " points");
  // Two points at one position cannot both pass, since the entry found there names a single point.
  for (size_t p = 0; p < points; ++p) {
    const auto found = graph.mPointIndex.find(positions[p]);
    if (found == graph.mPointIndex.end() || found->second != p)
      fail("point " + std::to_string(p) + " is not indexed at its position");
  }
  if (graph.mPointIndex.max_load_factor() != 1.0f)
    fail("the point index's maximum load factor is not 1");
  return problems;
}

} // namespace vrdtest

#endif // VRD_TESTS_SUPPORT_EDGEGRAPHCHECKS_H
