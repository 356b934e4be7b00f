//===- tests/util/poly2d/EdgeGraphTest.cpp - The half-edge graph object --===//
#include "util/poly2d/EdgeGraph.h"

#include "support/EdgeGraphChecks.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using util::Vector2;
using util::poly2d::EdgeGraph;
using util::poly2d::kNone;

// Pins the conventions of the half-edge graph: its columns and their defaults, the angles and
// their clockwise order, exact point lookup, and the invariant checker that other tests lean on.
// Small graphs are built with addPoint and addEdge, and since indices are given out in order of
// entry, the tests can address points and half-edges by fixed numbers. The last test damages a
// sound graph in one way at a time and expects the checker to report it.
const double kPi = std::acos(-1.0);

// Drops the flag that tells whether the point is new; a known position just gives its old index.
uint32_t addPoint(EdgeGraph& graph, Vector2<double> position) {
  return graph.insertPoint(position).first;
}

// The points are inserted in separate initialisers because the order in which function arguments
// are evaluated is not fixed. Nested calls inside connect could number the points differently from
// one compiler to another.
uint32_t addEdge(EdgeGraph& graph, Vector2<double> from, Vector2<double> to) {
  const uint32_t p = addPoint(graph, from), q = addPoint(graph, to); // in this order
  return graph.connect(p, q);
}

TEST(EdgeGraph, ConstructorRegistersColumns) {
  EdgeGraph graph;
  // The element type is held as a type_info reference, so one table can check columns of different
  // types at run time.
  struct Expected {
    const util::poly2d::PropertyDataSet* set;
    size_t index;
    uint32_t id;
    const char* name;
    const std::type_info& element;
  } expected[] = {
      {&graph.mPoints, 0, 1, "position", typeid(Vector2<double>)},
      {&graph.mPoints, 1, 10000, "connectivity", typeid(EdgeGraph::PointConnectivity)},
      {&graph.mCorners, 0, 10001, "input space vertex", typeid(unsigned int)},
      {&graph.mHalfEdges, 0, 10002, "connectivity", typeid(EdgeGraph::HalfEdgeConnectivity)},
      {&graph.mHalfEdges, 1, 10003, "interior", typeid(bool)},
  };
  for (const Expected& e : expected) {
    ASSERT_LT(e.index, e.set->entries().size());
    const auto& entry = e.set->entries()[e.index];
    EXPECT_EQ(entry.id, e.id);
    EXPECT_EQ(entry.name, e.name);
    EXPECT_TRUE(entry.owned);
    EXPECT_TRUE(entry.column->elementType() == e.element) << e.name;
  }
  EXPECT_EQ(graph.mPoints.entries().size(), 2u);
  EXPECT_EQ(graph.mCorners.entries().size(), 1u);
  EXPECT_EQ(graph.mHalfEdges.entries().size(), 2u);
  // The graph's direct pointers must be the very columns registered under these ids, or writes
  // through one path would not show in the other.
  EXPECT_EQ(graph.mPosition, graph.mPoints.column(1));
  EXPECT_EQ(graph.mInterior, graph.mHalfEdges.column(10003));

  // Growing a set fills the new elements with each column's default, which for links, targets and
  // corners is kNone.
  graph.mPoints.resizeElements(1);
  graph.mCorners.resizeElements(1);
  graph.mHalfEdges.resizeElements(2);
  EXPECT_EQ(graph.mPosition->mData[0], Vector2<double>(0, 0));
  EXPECT_EQ(graph.mPointConnectivity->mData[0].firstHalfEdge, kNone);
  EXPECT_EQ(graph.mCornerInputVertex->mData[0], kNone);
  const auto& edge = graph.mHalfEdgeConnectivity->mData[1];
  // NaN compares unequal even to itself, so the default angle has to be tested with isnan.
  EXPECT_TRUE(std::isnan(edge.angle));
  EXPECT_EQ(edge.target, kNone);
  EXPECT_EQ(edge.corner, kNone);
  EXPECT_EQ(edge.next, kNone);
  EXPECT_EQ(edge.prev, kNone);
  EXPECT_FALSE(graph.mInterior->get(1));
}

TEST(EdgeGraph, AnglesAndRotationOrder) {
  // The twin points the opposite way and is derived from the angle alone: 0 gives pi, pi/2 gives
  // -pi/2, and both pi and -pi give 0. The comparisons are exact, with no tolerance.
  struct Row {
    Vector2<double> to;
    double angle, twin;
  } rows[] = {
      {{0, 1}, 0, kPi},      {{1, 0}, kPi / 2, -kPi / 2}, {{0, -1}, kPi, 0}, {{-1, 0}, -kPi / 2, kPi / 2},
      {{-0.0, -1}, -kPi, 0}, // straight down with dx = -0.0
  };
  for (const Row& row : rows) {
    const double angle = EdgeGraph::edgeAngle({0, 0}, row.to);
    EXPECT_EQ(angle, row.angle) << row.to.x << "," << row.to.y;
    EXPECT_EQ(EdgeGraph::twinAngle(angle), row.twin) << row.to.x << "," << row.to.y;
  }
  EXPECT_EQ(EdgeGraph::pi(), kPi);
  // Listed in clockwise order from up, so comesBefore must be true exactly when i < j. The pairs
  // with i == j also check that the order is strict.
  const double order[] = {0, kPi / 2, kPi, -kPi / 2};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      EXPECT_EQ(EdgeGraph::comesBefore(order[i], order[j]), i < j) << i << " " << j;
  // Both zeros mean straight up, so neither may sort before the other.
  EXPECT_FALSE(EdgeGraph::comesBefore(-0.0, 0.0));
  EXPECT_FALSE(EdgeGraph::comesBefore(0.0, -0.0));
  EXPECT_TRUE(EdgeGraph::comesBefore(-0.0, 1.0));
  EXPECT_TRUE(EdgeGraph::comesBefore(kPi, -kPi)); // -pi is the last direction
  // Twins are stored side by side and differ in the lowest bit, so the mapping works both ways.
  EXPECT_EQ(EdgeGraph::twin(6), 7u);
  EXPECT_EQ(EdgeGraph::twin(7), 6u);
}

TEST(EdgeGraph, StarWalksClockwiseFromUp) {
  EdgeGraph graph;
  // Entered in scrambled order; the walk follows rotation order.
  for (Vector2<double> to :
       {Vector2<double>(0, -1), Vector2<double>(-1, 0), Vector2<double>(0, 1), Vector2<double>(1, 0)})
    addEdge(graph, {0, 0}, to);
  EXPECT_TRUE(vrdtest::checkEdgeGraphInvariants(graph).empty());
  const auto& edges = graph.mHalfEdgeConnectivity->mData;
  // The centre is point 0, as the first addEdge call enters its start position first.
  const uint32_t first = graph.mPointConnectivity->mData[0].firstHalfEdge;
  std::vector<Vector2<double>> visited;
  uint32_t h = first;
  // The limit of 10 stops the walk if the links never return to the first half-edge.
  do {
    visited.push_back(graph.mPosition->mData[edges[h].target]);
    h = edges[h].next;
  } while (h != first && visited.size() < 10);
  EXPECT_EQ(visited, (std::vector<Vector2<double>>{{0, 1}, {1, 0}, {0, -1}, {-1, 0}}));
}

TEST(EdgeGraph, PointIndexComparesExactly) {
  EdgeGraph graph;
  EXPECT_EQ(graph.mPointIndex.max_load_factor(), 1.0f);
  EXPECT_EQ(addPoint(graph, {0.0, 1.5}), 0u);
  EXPECT_EQ(addPoint(graph, {-0.0, 1.5}), 0u);
  // The next double after 1.5 is already another point: positions are matched exactly, and close
  // points are not merged.
  EXPECT_EQ(addPoint(graph, {0.0, std::nextafter(1.5, 2.0)}), 1u);
  EXPECT_EQ(addPoint(graph, {0.0, 1.5}), 0u);
  EXPECT_EQ(graph.pointCount(), 2u);
  const EdgeGraph::PositionHash hash;
  // The two zeros are equal as keys, so they must hash alike; otherwise a lookup could miss a
  // point that is present.
  EXPECT_EQ(hash({-0.0, -0.0}), hash({0.0, 0.0}));
  EXPECT_NE(hash({1.0, 2.0}), hash({2.0, 1.0}));
}

// The checker finds each planted fault.
TEST(EdgeGraph, InvariantCheckerFindsFaults) {
  // Edge k gets half-edges 2k and 2k + 1, and the corners are points 0 to 3 in ring order. The
  // last two edges leave point 0 in almost the same direction, so the checker also has to tell
  // very close angles apart.
  auto square = [](EdgeGraph& graph) {
    addEdge(graph, {0, 0}, {1, 0});
    addEdge(graph, {1, 0}, {1, 1});
    addEdge(graph, {1, 1}, {0, 1});
    addEdge(graph, {0, 1}, {0, 0});
    addEdge(graph, {0, 0}, {1, 1});
    addEdge(graph, {0, 0}, {1, 1 + 1e-9});
  };
  {
    // The undamaged graph must pass, or a checker that always complained would satisfy the fault
    // table below.
    EdgeGraph graph;
    square(graph);
    addPoint(graph, {5, 5}); // an isolated point is fine
    EXPECT_EQ(vrdtest::checkEdgeGraphInvariants(graph), std::vector<std::string>());
  }
  struct Fault {
    const char* name;
    void (*plant)(EdgeGraph&);
  } faults[] = {
      {"odd count", [](EdgeGraph& g) { g.mHalfEdges.resizeElements(g.halfEdgeCount() + 1); }},
      {"twin angle", [](EdgeGraph& g) { g.mHalfEdgeConnectivity->mData[3].angle += 1e-12; }},
      {"broken prev", [](EdgeGraph& g) { g.mHalfEdgeConnectivity->mData[0].prev = 0; }},
      {"unlinked", [](EdgeGraph& g) { g.mHalfEdgeConnectivity->mData[2].next = kNone; }},
      {"not first",
       [](EdgeGraph& g) {
         // The reference writes back into the graph. The ring itself stays whole, but it now
         // starts one step after the smallest angle.
         auto& first = g.mPointConnectivity->mData[0].firstHalfEdge;
         first = g.mHalfEdgeConnectivity->mData[first].next;
       }},
      {"no first", [](EdgeGraph& g) { g.mPointConnectivity->mData[1].firstHalfEdge = kNone; }},
      {"column count", [](EdgeGraph& g) { g.mInterior->pushBackDefault(); }},
      {"duplicate position", [](EdgeGraph& g) { g.mPosition->mData[1] = g.mPosition->mData[0]; }},
      {"target range", [](EdgeGraph& g) { g.mHalfEdgeConnectivity->mData[5].target = 99; }},
      {"swapped order",
       [](EdgeGraph& g) {
         auto& e = g.mHalfEdgeConnectivity->mData;
         // The twins' angles are swapped as well, so each pair still agrees and a check of twin
         // angles alone would not notice the fault.
         std::swap(e[0].angle, e[8].angle); // two half-edges at point 0 trade directions
         std::swap(e[1].angle, e[9].angle);
       }},
  };
  for (const Fault& fault : faults) {
    // Each fault gets a fresh graph so that no damage carries over. Any report counts; its wording
    // is not compared.
    EdgeGraph graph;
    square(graph);
    fault.plant(graph);
    EXPECT_FALSE(vrdtest::checkEdgeGraphInvariants(graph).empty()) << fault.name;
  }
}

} // namespace
