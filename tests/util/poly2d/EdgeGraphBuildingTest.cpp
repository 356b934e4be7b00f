//===- tests/util/poly2d/EdgeGraphBuildingTest.cpp - Entering the graph ---===//
#include "util/poly2d/EdgeGraph.h"
#include "util/poly2d/PartExtraction.h"

#include "support/EdgeGraphChecks.h"
#include "support/Poly2dFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using util::Vector2;
using util::poly2d::EdgeGraph;
using util::poly2d::InputSpaceVertices;
using util::poly2d::kNone;
using util::poly2d::MultiPolygon;
using vrdtest::checkEdgeGraphInvariants;
using vrdtest::GraphFixture;
using vrdtest::makePolygon;
using vrdtest::Ring2d;

// Checks how a planar half-edge graph is filled: point by point with insertPoint and connect, by
// cutting an edge with splitHalfEdge, and by entering whole polygons through GraphFixture. The
// helpers read a graph back by position, mostly by walking a point's rotation, the ring of
// half-edges that leave it in clockwise order from +y. A graph counts as sound when the invariant
// checker returns kSound, the empty list of faults. Several tests go on to trace the interior
// faces back into polygons, which shows that the links, corners and interior flags fit together.
const std::vector<std::string> kSound;

// Collects the half-edges leaving a point by following next from firstHalfEdge until it comes
// round again. A point without edges gives an empty list. The index is used unchecked, so the
// point must exist in the graph.
std::vector<uint32_t> rotation(const EdgeGraph& graph, uint32_t point) {
  std::vector<uint32_t> order;
  const uint32_t first = graph.mPointConnectivity->mData[point].firstHalfEdge;
  if (first == kNone)
    return order;
  uint32_t h = first;
  // The size limit ends the walk if damaged links never lead back to first. The list then holds
  // one entry more than the graph has half-edges, so a comparison fails instead of the test
  // hanging.
  do {
    order.push_back(h);
    h = graph.mHalfEdgeConnectivity->mData[h].next;
  } while (h != first && order.size() <= graph.halfEdgeCount());
  return order;
}

// Gives the rotation as positions, so that expectations can be written without knowing how points
// and half-edges are numbered.
std::vector<Vector2<double>> rotationTargets(const EdgeGraph& graph, uint32_t point) {
  std::vector<Vector2<double>> targets;
  for (uint32_t h : rotation(graph, point))
    targets.push_back(graph.mPosition->mData[graph.mHalfEdgeConnectivity->mData[h].target]);
  return targets;
}

// Looks the position up without inserting it, so a test can ask whether a point was ever entered
// and get kNone if not.
uint32_t pointAt(const EdgeGraph& graph, Vector2<double> position) {
  const auto found = graph.mPointIndex.find(position);
  return found == graph.mPointIndex.end() ? kNone : found->second;
}

// The half-edge from one position to another, or kNone.
uint32_t halfEdgeBetween(const EdgeGraph& graph, Vector2<double> from, Vector2<double> to) {
  // The start position must be a point of the graph, since rotation indexes with it. An unknown
  // end position turns into kNone, which matches no linked half-edge.
  for (uint32_t h : rotation(graph, pointAt(graph, from)))
    if (graph.mHalfEdgeConnectivity->mData[h].target == pointAt(graph, to))
      return h;
  return kNone;
}

// Each outer entry is one polygon, given as its list of rings. The polygon's index goes to
// makePolygon as well, which lets the naming column tell vertices of different polygons apart.
MultiPolygon graphMultiPolygon(const std::vector<std::vector<Ring2d>>& polygons, bool namingColumns = false) {
  MultiPolygon input;
  for (uint32_t i = 0; i < polygons.size(); ++i)
    input.mPolygons.push_back(makePolygon(polygons[i], namingColumns, i));
  return input;
}

TEST(EdgeGraphBuilding, InsertPointAnswersExistingPositions) {
  EdgeGraph graph;
  EXPECT_EQ(graph.insertPoint({1, 2}), std::make_pair(0u, true));
  EXPECT_EQ(graph.insertPoint({3, 4}), std::make_pair(1u, true));
  EXPECT_EQ(graph.insertPoint({1, 2}), std::make_pair(0u, false));
  // -0.0 equals 0.0, so this point and the next are one position: the first call adds index 2, and
  // the second finds it again despite the swapped signs.
  EXPECT_EQ(graph.insertPoint({-0.0, 0.0}), std::make_pair(2u, true));
  EXPECT_EQ(graph.insertPoint({0.0, -0.0}), std::make_pair(2u, false));
  EXPECT_EQ(graph.pointCount(), 3u);
  EXPECT_EQ(graph.mPosition->mData[1], Vector2<double>(3, 4));
  EXPECT_EQ(graph.mPointConnectivity->mData[1].firstHalfEdge, kNone);
  EXPECT_EQ(checkEdgeGraphInvariants(graph), kSound);
}

// Angles run clockwise from +y: up is 0, right pi/2, down pi and left -pi/2. Negative angles sort
// behind the positive ones, which is why (-1, 0) ends up last although its angle is the smallest
// number.
TEST(EdgeGraphBuilding, ConnectKeepsRotationOrder) {
  EdgeGraph graph;
  const uint32_t o = graph.insertPoint({0, 0}).first;
  // The steps share one graph, so each rotationAfter lists all edges entered so far and the order
  // of the rows matters.
  struct Step {
    Vector2<double> to;
    std::vector<Vector2<double>> rotationAfter;
  } steps[] = {
      {{1, 0}, {{1, 0}}},
      {{0, -1}, {{1, 0}, {0, -1}}},
      {{0, 1}, {{0, 1}, {1, 0}, {0, -1}}},         // a smaller angle becomes the first
      {{2, 0}, {{0, 1}, {1, 0}, {2, 0}, {0, -1}}}, // an equal angle goes behind
      {{0, 2}, {{0, 1}, {0, 2}, {1, 0}, {2, 0}, {0, -1}}},
      {{-1, 0}, {{0, 1}, {0, 2}, {1, 0}, {2, 0}, {0, -1}, {-1, 0}}},
  };
  for (const Step& step : steps) {
    const uint32_t to = graph.insertPoint(step.to).first;
    // connect returns the half-edge that leaves its first argument; h ^ 1 is the twin running
    // back.
    const uint32_t h = graph.connect(o, to);
    const auto& edge = graph.mHalfEdgeConnectivity->mData[h];
    EXPECT_EQ(graph.origin(h), o);
    EXPECT_EQ(edge.target, to);
    EXPECT_EQ(edge.angle, EdgeGraph::edgeAngle({0, 0}, step.to));
    // connect only links the edge. Corner and interior flag belong to a polygon's side and stay
    // unset on both halves until someone assigns them.
    EXPECT_EQ(edge.corner, kNone);
    EXPECT_EQ(graph.mHalfEdgeConnectivity->mData[h ^ 1].corner, kNone);
    EXPECT_FALSE(graph.mInterior->get(h));
    EXPECT_FALSE(graph.mInterior->get(h ^ 1));
    EXPECT_EQ(rotationTargets(graph, o), step.rotationAfter);
    EXPECT_EQ(checkEdgeGraphInvariants(graph), kSound);
  }
}

// Splitting the edge of a from S = (0, 0) to T = (2, 0) at a fresh point n,
// with S holding a alone, a as its first half-edge, or a in the middle.
TEST(EdgeGraphBuilding, SplitHalfEdgeAtFreshPoint) {
  // The edge a points right, at angle pi/2. Others at pi and -pi/2 therefore leave it first in the
  // rotation, while others at 0 and pi put it in the middle.
  struct Case {
    const char* name;
    std::vector<Vector2<double>> othersAtS;
    bool splitTwin; // split the half-edge T to S instead (odd parity)
  } cases[] = {
      {"alone", {}, false},
      {"first", {{0, -1}, {-1, 0}}, false},
      {"middle", {{0, 1}, {0, -1}}, false},
      {"odd parity", {{0, 1}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EdgeGraph graph;
    const uint32_t s0 = graph.insertPoint({0, 0}).first, t0 = graph.insertPoint({2, 0}).first;
    for (const auto& other : c.othersAtS)
      graph.connect(s0, graph.insertPoint(other).first);
    uint32_t a = graph.connect(s0, t0);
    uint32_t from = s0, to = t0;
    if (c.splitTwin) {
      // The twin runs from T to S, so the roles of the two ends swap with it and the checks below
      // hold for both directions.
      a ^= 1u;
      std::swap(from, to);
    }
    // This refers to the vector itself and not to an element, so it stays valid when the split
    // makes the vector grow.
    auto& edges = graph.mHalfEdgeConnectivity->mData;
    // Two different input vertices make it visible which half-edge keeps which corner after the
    // split.
    const uint32_t corner = graph.addCorner(7), twinCorner = graph.addCorner(8);
    edges[a].corner = corner;
    edges[a ^ 1].corner = twinCorner;
    // Only one side is marked interior, so a split that copied the flag to the wrong new half-edge
    // would be noticed.
    graph.mInterior->set(a, true);
    // Taken by value, because the split rewrites the links and the corner of a.
    const auto before = edges[a];
    const std::vector<uint32_t> rotationAtS = rotation(graph, from);
    const double twinAngle = edges[a ^ 1].angle;

    const uint32_t n = graph.insertPoint({1, 0}).first;
    const uint32_t s = graph.splitHalfEdge(a, n);
    const uint32_t cc = s ^ 1u;
    EXPECT_EQ(checkEdgeGraphInvariants(graph), kSound);
    EXPECT_EQ(s & 1u, a & 1u);
    // The split appends one pair, and s takes the member of that pair with the parity of a. In the
    // odd case a is 3 and the count grows from 4 to 6, so s is 6 - 2 + 1 = 5 and its twin cc is 4.
    EXPECT_EQ(s, graph.halfEdgeCount() - 2 + (a & 1u));
    // s stands where a stood at S.
    std::vector<uint32_t> expected = rotationAtS;
    for (uint32_t& h : expected)
      if (h == a)
        h = s;
    EXPECT_EQ(rotation(graph, from), expected);
    EXPECT_EQ(edges[s].angle, before.angle);
    EXPECT_EQ(edges[s].target, n);
    EXPECT_EQ(edges[s].corner, corner);
    // cc runs from n back to the start and takes over the direction of the old twin. It has no
    // corner, because the old twin keeps its own and still leaves the far end.
    EXPECT_EQ(edges[cc].angle, twinAngle);
    EXPECT_EQ(edges[cc].target, from);
    EXPECT_EQ(edges[cc].corner, kNone);
    // a now leaves n, keeps its angle and target, and loses its corner.
    EXPECT_EQ(graph.origin(a), n);
    EXPECT_EQ(edges[a].angle, before.angle);
    EXPECT_EQ(edges[a].target, to);
    EXPECT_EQ(edges[a].corner, kNone);
    EXPECT_EQ(edges[a ^ 1].target, n);
    EXPECT_EQ(edges[a ^ 1].corner, twinCorner);
    // The two half-edges at n point in opposite directions, so their angles decide which is first.
    // For an even a that is a, at pi/2; in the odd case a points left at -pi/2 and cc comes first.
    const uint32_t firstAtN = EdgeGraph::comesBefore(edges[a].angle, edges[cc].angle) ? a : cc;
    EXPECT_EQ(rotation(graph, n), (std::vector<uint32_t>{firstAtN, firstAtN == a ? cc : a}));
    // Each new half-edge takes the interior flag of the side it lies on: s that of a, and cc that
    // of the old twin.
    EXPECT_TRUE(graph.mInterior->get(s));
    EXPECT_FALSE(graph.mInterior->get(cc));
    EXPECT_TRUE(graph.mInterior->get(a));
  }
}

// A vertex of one polygon lying on another's edge: the edge is split into that
// point, which then holds both polygons' half-edges by angle.
TEST(EdgeGraphBuilding, SplitIntoExistingPointKeepsExtractionWorking) {
  const MultiPolygon input =
      graphMultiPolygon({{{{0, 0}, {2, 0}, {2, 2}, {0, 2}}}, {{{0, -1}, {2, -1}, {1, 0}}}}, true);
  GraphFixture fixture(input);
  ASSERT_TRUE(fixture.inserted);
  EdgeGraph& graph = fixture.graph;
  const uint32_t a = halfEdgeBetween(graph, {0, 0}, {2, 0});
  const uint32_t n = pointAt(graph, {1, 0});
  ASSERT_NE(a, kNone);
  // The triangle's tip touches the square's lower edge, but entering the polygons does not cut
  // that edge. The point so far holds the triangle's two half-edges alone.
  ASSERT_EQ(rotation(graph, n).size(), 2u);
  const uint32_t s = graph.splitHalfEdge(a, n);
  EXPECT_EQ(checkEdgeGraphInvariants(graph), kSound);
  EXPECT_EQ(rotationTargets(graph, n),
            (std::vector<Vector2<double>>{{2, 0}, {2, -1}, {0, -1}, {0, 0}})); // clockwise from +y
  EXPECT_EQ(graph.mHalfEdgeConnectivity->mData[s].target, n);

  // The cut point's corner, as the area split gives it: a vertex between the
  // square's first two vertices.
  InputSpaceVertices& vertices = fixture.vertices;
  // The input vertices are numbered through all polygons, so 0 and 1 are the ends of the square's
  // lower edge. The new vertex gets its number here, and materialize fills in its attributes
  // before the trace uses them.
  const uint32_t v = vertices.addInterpolated(0, 1, 0.5);
  vertices.materialize();
  // After the split a leaves the cut point, while its old corner stayed with s at (0, 0). Without
  // a new corner the square's boundary would name no input vertex at this point.
  graph.mHalfEdgeConnectivity->mData[a].corner = graph.addCorner(v);

  auto selection = vrdtest::interiorSelection(graph);
  std::vector<uint32_t> sources;
  const auto part = util::poly2d::traceSelectedFaces(graph, vertices, *selection, sources);
  ASSERT_NE(part, nullptr);
  // Square and triangle meet at the cut point, yet they must come out as two polygons and not as
  // one joined at the tip.
  ASSERT_EQ(part->mPolygons.size(), 2u);
  EXPECT_EQ(sources, (std::vector<uint32_t>{0, 1}));
  const auto& square = *part->mPolygons[0];
  ASSERT_EQ(square.mRings.size(), 1u);
  EXPECT_EQ(square.mPosition2D->mData, (std::vector<Vector2<double>>{{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}}));
  // The static_cast checks nothing, so the column must really hold Vector3<double>. The null test
  // below only catches a missing column.
  const auto* naming = static_cast<const util::poly2d::PropertyDataVector<util::Vector3<double>>*>(
      square.mPoints.column(vrdtest::kNamingColumnId));
  ASSERT_NE(naming, nullptr);
  // The naming column holds polygon, ring and vertex number. Halfway between (0, 0, 0) and (0, 0,
  // 1) lies (0, 0, 0.5), which proves that the attributes came from the interpolated vertex.
  EXPECT_EQ(naming->mData[1], util::Vector3<double>(0, 0, 0.5));
}

TEST(EdgeGraphBuilding, TouchingRingsShareAPoint) {
  const MultiPolygon input =
      graphMultiPolygon({{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}}, {{{1, 1}, {2, 1}, {2, 2}, {1, 2}}}});
  GraphFixture fixture(input);
  ASSERT_TRUE(fixture.inserted);
  EXPECT_EQ(checkEdgeGraphInvariants(fixture.graph), kSound);
  // Two rings of four points share (1, 1), hence 4 + 4 - 1 = 7. That point then holds two
  // half-edges of each square, ordered by angle and not by polygon.
  EXPECT_EQ(fixture.graph.pointCount(), 7u);
  EXPECT_EQ(rotationTargets(fixture.graph, pointAt(fixture.graph, {1, 1})),
            (std::vector<Vector2<double>>{{1, 2}, {2, 1}, {1, 0}, {0, 1}}));
}

TEST(EdgeGraphBuilding, SharedEdgeInOppositeDirectionsIsOneEdge) {
  const MultiPolygon input =
      graphMultiPolygon({{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}}, {{{1, 0}, {2, 0}, {2, 1}, {1, 1}}}});
  GraphFixture fixture(input);
  ASSERT_TRUE(fixture.inserted);
  const EdgeGraph& graph = fixture.graph;
  EXPECT_EQ(checkEdgeGraphInvariants(graph), kSound);
  // Four edges per square with one in common make 7 edges, or 14 half-edges.
  EXPECT_EQ(graph.halfEdgeCount(), 14u);
  const uint32_t up = halfEdgeBetween(graph, {1, 0}, {1, 1}), down = halfEdgeBetween(graph, {1, 1}, {1, 0});
  ASSERT_EQ(up ^ 1u, down);
  // Both sides are interior because each square fills the side of the edge along which its own
  // ring runs.
  EXPECT_TRUE(graph.mInterior->get(up));
  EXPECT_TRUE(graph.mInterior->get(down));
  // Each half-edge carries its own polygon's corner: vertex 1 of the first,
  // vertex 3 of the second (input-space vertex 4 + 3).
  const auto& edges = graph.mHalfEdgeConnectivity->mData;
  EXPECT_EQ(graph.mCornerInputVertex->mData[edges[up].corner], 1u);
  EXPECT_EQ(graph.mCornerInputVertex->mData[edges[down].corner], 7u);
  // Outer half-edges of the boundary: not interior, no corner.
  const uint32_t outside = halfEdgeBetween(graph, {1, 0}, {0, 0});
  EXPECT_FALSE(graph.mInterior->get(outside));
  EXPECT_EQ(edges[outside].corner, kNone);
}

TEST(EdgeGraphBuilding, RepeatedDirectedEdgeStopsThePolygon) {
  // a b c a b d: the edge a -> b comes twice.
  MultiPolygon input =
      graphMultiPolygon({{{{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 0}, {2, 2}}, {{5, 5}, {6, 5}, {6, 6}}}});
  GraphFixture fixture(input);
  // A half-edge has room for one corner, so a second use of the same direction cannot be recorded
  // and insertion reports failure.
  EXPECT_FALSE(fixture.inserted);
  EXPECT_EQ(checkEdgeGraphInvariants(fixture.graph), kSound);
  // Nothing is rolled back: the three edges entered before the repeat stay and form a sound graph.
  // The second ring is not started, so its first point is absent.
  EXPECT_EQ(fixture.graph.halfEdgeCount(), 6u); // a b, b c, c a stay
  EXPECT_EQ(pointAt(fixture.graph, {5, 5}), kNone);
  // The same edge entered by a second polygon in the same direction.
  MultiPolygon twice = graphMultiPolygon({{{{0, 0}, {1, 0}, {1, 1}}}, {{{0, 0}, {1, 0}, {0, -1}}}});
  GraphFixture second(twice);
  EXPECT_FALSE(second.inserted);
  EXPECT_EQ(checkEdgeGraphInvariants(second.graph), kSound);
}

TEST(EdgeGraphBuilding, VerticesGetPolygonRingAndVertexIdentifiers) {
  const MultiPolygon input = graphMultiPolygon(
      {{{{0, 0}, {4, 0}, {4, 4}, {0, 4}}, {{1, 1}, {1, 2}, {2, 1}}}, {{{5, 0}, {6, 0}, {6, 1}}}}, true);
  GraphFixture fixture(input);
  ASSERT_TRUE(fixture.inserted);
  const auto& ids = fixture.vertices.mInputVertexId.mData;
  // Vertices are appended polygon by polygon and ring by ring: 4 + 3 + 3 = 10. Ring numbers
  // restart in each polygon and vertex numbers in each ring.
  ASSERT_EQ(ids.size(), 10u);
  const uint32_t expected[10][3] = {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {0, 0, 3}, {0, 1, 0},
                                    {0, 1, 1}, {0, 1, 2}, {1, 0, 0}, {1, 0, 1}, {1, 0, 2}};
  for (size_t k = 0; k < 10; ++k) {
    EXPECT_EQ(ids[k].polygon, expected[k][0]) << k;
    EXPECT_EQ(ids[k].ring, expected[k][1]) << k;
    EXPECT_EQ(ids[k].vertex, expected[k][2]) << k;
  }
  // Every corner names the vertex of its ring point; columns came along.
  EXPECT_EQ(fixture.graph.cornerCount(), 10u);
  const auto* naming = static_cast<const util::poly2d::PropertyDataVector<util::Vector3<double>>*>(
      fixture.vertices.mVertices.column(vrdtest::kNamingColumnId));
  ASSERT_NE(naming, nullptr);
  EXPECT_EQ(naming->mData[8], util::Vector3<double>(1, 0, 1));
  EXPECT_EQ(checkEdgeGraphInvariants(fixture.graph), kSound);
}

// A repeated point would give a zero-length edge: it is skipped, and the
// ring still comes out as the plain square.
TEST(EdgeGraphBuilding, RepeatedRingPointsMakeNoSelfLoop) {
  const Ring2d square{{0, 0}, {2, 0}, {2, 2}, {0, 2}};
  const struct Case {
    const char* name;
    Ring2d ring;
  } cases[] = {
      {"doubled vertex", {{0, 0}, {2, 0}, {2, 0}, {2, 2}, {0, 2}}},
      {"closed by its first point", {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}}},
      {"doubled first vertex", {{0, 0}, {0, 0}, {2, 0}, {2, 2}, {0, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MultiPolygon input = graphMultiPolygon({{c.ring}});
    GraphFixture fixture(input);
    EXPECT_TRUE(fixture.inserted);
    EXPECT_EQ(checkEdgeGraphInvariants(fixture.graph), kSound);
    // Four edges, so the repeated point has left no extra pair behind.
    EXPECT_EQ(fixture.graph.halfEdgeCount(), 8u);
    auto selection = vrdtest::interiorSelection(fixture.graph);
    std::vector<uint32_t> sources;
    const auto part = util::poly2d::traceSelectedFaces(fixture.graph, fixture.vertices, *selection, sources);
    ASSERT_NE(part, nullptr);
    ASSERT_EQ(part->mPolygons.size(), 1u);
    // The comparison depends on order, so the traced ring must also start at (0, 0) and run in the
    // input's direction.
    EXPECT_EQ(part->mPolygons[0]->mPosition2D->mData, square);
  }
}

// Degenerate and extreme rings end with an answer, never a crash or hang, and
// never with a half-edge from a point to itself.
TEST(EdgeGraphBuilding, DegenerateRingsEndCleanly) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  // The rows with finite false hold NaN or infinite coordinates and skip the invariant check. The
  // spike row runs from (2, 0) to (3, 0) and back, so it uses both directions of one edge.
  const struct Case {
    const char* name;
    std::vector<std::vector<Ring2d>> polygons;
    bool finite;
  } cases[] = {
      {"one point", {{{{1, 1}}}}, true},
      {"two points", {{{{0, 0}, {1, 0}}}}, true},
      {"collinear", {{{{0, 0}, {1, 0}, {2, 0}}}}, true},
      {"collinear back and forth", {{{{0, 0}, {2, 0}, {1, 0}}}}, true},
      {"all one point", {{{{3, 3}, {3, 3}, {3, 3}}}}, true},
      {"vertex on another's edge", {{{{0, 0}, {2, 0}, {2, 2}, {0, 2}}}, {{{1, 0}, {1, -1}, {2, -1}}}}, true},
      {"huge", {{{{-1e300, -1e300}, {1e300, -1e300}, {1e300, 1e300}, {-1e300, 1e300}}}}, true},
      {"nan", {{{{0, 0}, {nan, 0}, {1, 1}, {0, nan}}}}, false},
      {"all nan", {{{{nan, nan}, {nan, nan}, {nan, nan}}}}, false},
      {"inf", {{{{0, 0}, {inf, 0}, {inf, inf}, {-inf, 1}}}}, false},
      {"square and a spike", {{{{0, 0}, {2, 0}, {3, 0}, {2, 0}, {2, 2}, {0, 2}}}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MultiPolygon input = graphMultiPolygon(c.polygons, true);
    GraphFixture fixture(input);
    const EdgeGraph& graph = fixture.graph;
    // This holds for non-finite input too, and whether or not the insertion succeeded.
    for (uint32_t h = 0; h < graph.halfEdgeCount(); ++h)
      EXPECT_NE(graph.origin(h), graph.mHalfEdgeConnectivity->mData[h].target) << "self-loop " << h;
    // NaN is not equal to itself, and the difference of two infinities is NaN. Position lookup and
    // angle order therefore cannot be held to the usual rules for such input.
    if (c.finite) {
      EXPECT_EQ(checkEdgeGraphInvariants(graph), kSound);
    }
    auto selection = vrdtest::interiorSelection(graph);
    std::vector<uint32_t> sources;
    const auto part = util::poly2d::traceSelectedFaces(graph, fixture.vertices, *selection, sources);
    // A null part is an accepted answer, as some of these rings enclose no area. If there is a
    // part, each of its polygons needs one source entry.
    if (part != nullptr) {
      EXPECT_EQ(sources.size(), part->mPolygons.size());
    }
  }
}

} // namespace
