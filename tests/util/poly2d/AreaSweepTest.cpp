//===- tests/util/poly2d/AreaSweepTest.cpp - Measuring and cutting --------===//
#include "util/poly2d/AreaSweep.h"

#include "support/EdgeGraphChecks.h"
#include "support/Poly2dFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using util::Vector2;
using util::poly2d::ActiveEdge;
using util::poly2d::EdgeGraph;
using util::poly2d::MultiPolygon;
using util::poly2d::PropertyDataBitVector;
using vrdtest::GraphFixture;
using vrdtest::Ring2d;

Ring2d sweepSquare(double x0, double y0, double x1, double y1) {
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

MultiPolygon sweepMultiPolygon(const std::vector<std::vector<Ring2d>>& polygons) {
  MultiPolygon input;
  for (uint32_t i = 0; i < polygons.size(); ++i)
    input.mPolygons.push_back(vrdtest::makePolygon(polygons[i], true, i));
  return input;
}

// The sweep over a graph, driven step by step.
struct Sweep {
  explicit Sweep(const EdgeGraph& graph_) : graph(graph_), events(util::poly2d::sweepEventOrder(graph_)) {}
  bool advance() { return util::poly2d::advanceSweep(graph, events, cursor, active, w, groupStart); }
  // Each active edge as (source, target) positions, bottom to top.
  std::vector<std::pair<Vector2<double>, Vector2<double>>> edges() const {
    std::vector<std::pair<Vector2<double>, Vector2<double>>> list;
    for (const ActiveEdge& entry : active)
      list.emplace_back(graph.mPosition->mData[graph.origin(entry.halfEdge)],
                        graph.mPosition->mData[graph.mHalfEdgeConnectivity->mData[entry.halfEdge].target]);
    return list;
  }

  const EdgeGraph& graph;
  std::vector<uint32_t> events;
  size_t cursor = 0, groupStart = 0;
  std::vector<ActiveEdge> active;
  double w = -1;
};

TEST(AreaSweep, InteriorArea) {
  const struct Case {
    const char* name;
    std::vector<std::vector<Ring2d>> polygons;
    double area;
  } cases[] = {
      {"square", {{sweepSquare(0, 0, 10, 10)}}, 100},
      {"square with a hole", {{sweepSquare(0, 0, 10, 10), {{3, 3}, {3, 7}, {7, 7}, {7, 3}}}}, 84},
      {"two squares sharing an edge", {{sweepSquare(0, 0, 1, 1)}, {sweepSquare(1, 0, 3, 1)}}, 3},
  };
  for (const Case& c : cases) {
    const MultiPolygon input = sweepMultiPolygon(c.polygons);
    GraphFixture fixture(input);
    EXPECT_EQ(util::poly2d::interiorArea(fixture.graph), c.area) << c.name;
  }
  // An interior half-edge whose face cannot be closed: a two-point ring.
  const MultiPolygon open = sweepMultiPolygon({{sweepSquare(0, 0, 1, 1)}, {{{5, 5}, {6, 6}}}});
  GraphFixture fixture(open);
  EXPECT_TRUE(std::isnan(util::poly2d::interiorArea(fixture.graph)));
}

TEST(AreaSweep, AdvanceInsertsRightwardEdgesBottomToTop) {
  EdgeGraph graph;
  auto point = [&](Vector2<double> p) { return graph.insertPoint(p).first; };
  const uint32_t o = point({0, 0});
  graph.connect(o, point({5, 5}));  // up-right
  graph.connect(o, point({5, -5})); // down-right
  graph.connect(o, point({0, 3}));  // vertical
  graph.connect(o, point({-2, 1})); // leftward
  graph.connect(point({5, 5}), point({5, 9}));
  graph.connect(point({5, -5}), point({3, -7}));
  Sweep sweep(graph);
  ASSERT_TRUE(sweep.advance()); // x = -2: one rightward edge
  EXPECT_EQ(sweep.w, -2);
  EXPECT_EQ(sweep.edges().size(), 1u);
  ASSERT_TRUE(sweep.advance()); // x = 0
  EXPECT_EQ(sweep.w, 0);
  EXPECT_EQ(sweep.groupStart, 1u);
  using Edge = std::pair<Vector2<double>, Vector2<double>>;
  EXPECT_EQ(sweep.edges(), (std::vector<Edge>{{{0, 0}, {5, -5}}, {{0, 0}, {5, 5}}}));
  for (const ActiveEdge& entry : sweep.active) {
    EXPECT_EQ(entry.x, 0);
    EXPECT_EQ(entry.y, 0);
  }
  // x = 3: a point below both edges enters at the bottom; the crossings move.
  ASSERT_TRUE(sweep.advance());
  EXPECT_EQ(sweep.edges(), (std::vector<Edge>{{{3, -7}, {5, -5}}, {{0, 0}, {5, -5}}, {{0, 0}, {5, 5}}}));
  EXPECT_EQ(sweep.active[1].x, 3);
  EXPECT_EQ(sweep.active[1].y, -3);
  EXPECT_EQ(sweep.active[2].y, 3);
  // x = 5: every edge ends; the points there have only vertical and leftward
  // half-edges.
  ASSERT_TRUE(sweep.advance());
  EXPECT_EQ(sweep.w, 5);
  EXPECT_TRUE(sweep.active.empty());
  const size_t cursor = sweep.cursor, groupStart = sweep.groupStart;
  EXPECT_FALSE(sweep.advance());
  EXPECT_EQ(sweep.cursor, cursor);
  EXPECT_EQ(sweep.groupStart, groupStart);
  EXPECT_EQ(sweep.w, 5);
}

TEST(AreaSweep, AreaUpToMatchesTrapezoids) {
  // Bottom edge y = 0, top edge from (0, 2) to (10, 6).
  const MultiPolygon trapezoid = sweepMultiPolygon({{{{0, 0}, {10, 0}, {10, 6}, {0, 2}}}});
  GraphFixture fixture(trapezoid);
  Sweep sweep(fixture.graph);
  ASSERT_TRUE(sweep.advance());
  double before = -1, at = -1;
  std::vector<Vector2<double>> crossings;
  EXPECT_DOUBLE_EQ(util::poly2d::areaUpTo(fixture.graph, sweep.active, 4, before, at, &crossings), 11.2);
  EXPECT_EQ(before, 2);
  EXPECT_DOUBLE_EQ(at, 3.6);
  ASSERT_EQ(crossings.size(), 2u);
  EXPECT_EQ(crossings[0], Vector2<double>(4, 0));
  EXPECT_DOUBLE_EQ(crossings[1].y, 3.6);
  EXPECT_EQ(crossings[1].x, 4);
  EXPECT_DOUBLE_EQ(util::poly2d::areaUpTo(fixture.graph, sweep.active, 10, before, at), 40);
  EXPECT_EQ(at, 6);

  // Both edges end at (10, 5): the span closes with a triangle, no length.
  const MultiPolygon triangle = sweepMultiPolygon({{{{0, 0}, {10, 5}, {0, 10}}}});
  GraphFixture closing(triangle);
  Sweep closingSweep(closing.graph);
  ASSERT_TRUE(closingSweep.advance());
  EXPECT_EQ(util::poly2d::areaUpTo(closing.graph, closingSweep.active, 10, before, at, &crossings), 50);
  EXPECT_EQ(before, 10);
  EXPECT_EQ(at, 0);
  EXPECT_EQ(crossings[0], Vector2<double>(10, 5));
  EXPECT_EQ(crossings[1], Vector2<double>(10, 5));

  // Stacked spans: a hole between; the crossings of every edge at x.
  const MultiPolygon holed = sweepMultiPolygon({{sweepSquare(0, 0, 10, 10), {{2, 2}, {2, 8}, {8, 6}, {8, 4}}}});
  GraphFixture stacked(holed);
  Sweep stackedSweep(stacked.graph);
  ASSERT_TRUE(stackedSweep.advance());
  ASSERT_TRUE(stackedSweep.advance()); // x = 2: the hole's edges enter
  ASSERT_EQ(stackedSweep.active.size(), 4u);
  const double area = util::poly2d::areaUpTo(stacked.graph, stackedSweep.active, 5, before, at, &crossings);
  EXPECT_EQ(before, 10 - 6);
  EXPECT_DOUBLE_EQ(at, 3 + 3); // [0, 3] and [7, 10]
  EXPECT_DOUBLE_EQ(area, 2 * 3 * (2 + 3) / 2.0);
  const double expected[] = {0, 3, 7, 10};
  for (size_t k = 0; k < 4; ++k)
    EXPECT_DOUBLE_EQ(crossings[k].y, expected[k]) << k;
}

// A cut at x = 5 through a square whose hole has its right edge on the line:
// the cut points join through the hole's vertices, bottom to top, reusing the
// hole's vertical edge.
TEST(AreaSweep, CutJoinsThroughPointsOnTheLine) {
  const MultiPolygon input = sweepMultiPolygon({{sweepSquare(0, 0, 10, 10), {{2, 4}, {2, 6}, {5, 7}, {5, 3}}}});
  GraphFixture fixture(input);
  EdgeGraph& graph = fixture.graph;
  Sweep sweep(graph);
  while (sweep.w < 5)
    ASSERT_TRUE(sweep.advance());
  ASSERT_EQ(sweep.w, 5);
  ASSERT_EQ(sweep.active.size(), 2u); // the hole's edges ended here
  PropertyDataBitVector<uint64_t> left(false);
  graph.mHalfEdges.addColumn(&left, 10004, "", false);
  const uint32_t existingUp = [&] {
    const auto& edges = graph.mHalfEdgeConnectivity->mData;
    for (uint32_t h = 0; h < graph.halfEdgeCount(); ++h)
      if (graph.mPosition->mData[graph.origin(h)] == Vector2<double>(5, 3) &&
          graph.mPosition->mData[edges[h].target] == Vector2<double>(5, 7))
        return h;
    return util::poly2d::kNone;
  }();
  ASSERT_NE(existingUp, util::poly2d::kNone);
  for (ActiveEdge& entry : sweep.active) {
    const double y = util::poly2d::edgeOrdinateAt(graph, entry, 5);
    util::poly2d::splitAtCut(graph, fixture.vertices, entry.halfEdge, 0.5, {5, y});
  }
  EXPECT_EQ(vrdtest::checkEdgeGraphInvariants(graph), std::vector<std::string>());
  const size_t halfEdgesBefore = graph.halfEdgeCount();
  size_t groupCursor = sweep.groupStart;
  util::poly2d::connectAlongCut(graph, sweep.events, groupCursor, sweep.cursor, sweep.active[0].halfEdge,
                                sweep.active[1].halfEdge, left);
  EXPECT_EQ(vrdtest::checkEdgeGraphInvariants(graph), std::vector<std::string>());
  EXPECT_EQ(graph.halfEdgeCount(), halfEdgesBefore + 4); // (5, 0)-(5, 3) and (5, 7)-(5, 10)
  std::vector<std::pair<Vector2<double>, Vector2<double>>> marked;
  for (uint32_t h = 0; h < graph.halfEdgeCount(); ++h)
    if (left.get(h)) {
      marked.emplace_back(graph.mPosition->mData[graph.origin(h)],
                          graph.mPosition->mData[graph.mHalfEdgeConnectivity->mData[h].target]);
      EXPECT_TRUE(graph.mInterior->get(h) || h == existingUp);
    }
  std::sort(marked.begin(), marked.end(), [](const auto& a, const auto& b) { return a.first.y < b.first.y; });
  using Edge = std::pair<Vector2<double>, Vector2<double>>;
  EXPECT_EQ(marked, (std::vector<Edge>{{{5, 0}, {5, 3}}, {{5, 3}, {5, 7}}, {{5, 7}, {5, 10}}}));
  EXPECT_TRUE(left.get(existingUp));
  // The new vertical edges are interior on both sides and carry corners.
  for (uint32_t h = static_cast<uint32_t>(halfEdgesBefore); h < graph.halfEdgeCount(); ++h) {
    EXPECT_TRUE(graph.mInterior->get(h));
    EXPECT_NE(graph.mHalfEdgeConnectivity->mData[h].corner, util::poly2d::kNone);
  }
}

// Splitting at the cut keeps the right half in the entry's half-edge and
// interpolates a vertex for each interior side, both running from S to T.
TEST(AreaSweep, SplitAtCutInterpolatesBothSides) {
  const MultiPolygon input = sweepMultiPolygon({{sweepSquare(0, 0, 4, 4)}, {sweepSquare(0, 4, 4, 8)}});
  GraphFixture fixture(input);
  EdgeGraph& graph = fixture.graph;
  uint32_t shared = util::poly2d::kNone; // (0, 4) to (4, 4): the second square's bottom edge
  for (uint32_t h = 0; h < graph.halfEdgeCount(); ++h)
    if (graph.mPosition->mData[graph.origin(h)] == Vector2<double>(0, 4) &&
        graph.mPosition->mData[graph.mHalfEdgeConnectivity->mData[h].target] == Vector2<double>(4, 4))
      shared = h;
  ASSERT_NE(shared, util::poly2d::kNone);
  const uint32_t left = util::poly2d::splitAtCut(graph, fixture.vertices, shared, 0.25, {1, 4});
  fixture.vertices.materialize();
  EXPECT_EQ(vrdtest::checkEdgeGraphInvariants(graph), std::vector<std::string>());
  const auto& edges = graph.mHalfEdgeConnectivity->mData;
  EXPECT_EQ(graph.mPosition->mData[graph.origin(left)], Vector2<double>(0, 4));
  EXPECT_EQ(graph.mPosition->mData[graph.origin(shared)], Vector2<double>(1, 4));
  const auto* positions = static_cast<const util::poly2d::PositionColumn*>(fixture.vertices.mVertices.column(1));
  const auto vertexOf = [&](uint32_t h) { return graph.mCornerInputVertex->mData[edges[h].corner]; };
  EXPECT_EQ(positions->mData[vertexOf(shared)], Vector2<double>(1, 4));
  EXPECT_EQ(positions->mData[vertexOf(EdgeGraph::twin(left))], Vector2<double>(1, 4));
  EXPECT_NE(vertexOf(shared), vertexOf(EdgeGraph::twin(left))); // one per side
  // Each side interpolates between the vertices of its own square.
  EXPECT_EQ(fixture.vertices.mInputVertexId.mData[vertexOf(shared)].polygon, 1u);
  EXPECT_EQ(fixture.vertices.mInputVertexId.mData[vertexOf(EdgeGraph::twin(left))].polygon, 0u);
}

} // namespace
