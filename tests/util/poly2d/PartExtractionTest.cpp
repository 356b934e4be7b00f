//===- tests/util/poly2d/PartExtractionTest.cpp - Faces back as polygons --===//
#include "util/poly2d/PartExtraction.h"
#include "util/poly2d/PartOutput.h"
#include "util/poly2d/RingNesting.h"
#include "util/poly2d/TouchingRings.h"

#include "support/EdgeGraphChecks.h"
#include "support/Poly2dFixtures.h"
#include "support/PythonOracle.h"

#include <gtest/gtest.h>

#include <sstream>
#include <tuple>

namespace {

using util::Vector2;
using util::Vector3;
using util::poly2d::EdgeGraph;
using util::poly2d::InputSpaceVertices;
using util::poly2d::kNone;
using util::poly2d::MultiPolygon;
using util::poly2d::PartRing;
using util::poly2d::PartRingList;
using util::poly2d::PositionColumn;
using util::poly2d::PropertyDataBitVector;
using util::poly2d::PropertyDataVector;
using vrdtest::GraphFixture;
using vrdtest::Ring2d;

// Corners counter-clockwise from (x0, y0), so the ring has positive area and serves as an outer
// ring. It starts at its lowest corner, which is also vertex 0 of the ring; the tests that compare
// whole rings rely on that starting point.
Ring2d partSquare(double x0, double y0, double x1, double y1) {
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// The same corners clockwise from the same start: (0, 0, 1, 1) gives (0,0), (0,1), (1,1), (1,0)
// and the area -1. Swapping this with partSquare turns the ring from a hole into an outer ring.
Ring2d hole(double x0, double y0, double x1, double y1) {
  return {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
}

// The first ring of each inner vector is the outer ring, the rest are its holes.
MultiPolygon partMultiPolygon(const std::vector<std::vector<Ring2d>>& polygons) {
  MultiPolygon input;
  // The index goes into makePolygon because expectCarriedColumns later uses the polygon number
  // stored with a vertex to look the polygon up in this same list. The number and the place in
  // mPolygons must therefore agree.
  for (uint32_t i = 0; i < polygons.size(); ++i)
    input.mPolygons.push_back(vrdtest::makePolygon(polygons[i], true, i));
  return input;
}

// The sign is what the callers use: above zero for a counter-clockwise outer ring, below zero for
// a hole.
double orientedRingArea(const util::poly2d::Polygon& polygon, size_t ring) {
  return util::poly2d::ringSignedArea(polygon, ring);
}

// One input and the shape of the answer expected when the whole interior is extracted. Output
// polygons need not match input polygons one to one: an island touching its hole is merged into
// the surrounding polygon, and an outer ring pinched at a point falls into two.
struct Fixture {
  const char* name;
  // Polygons, then rings, then points; a polygon's outer ring comes first.
  std::vector<std::vector<Ring2d>> polygons;
  // Ring count of each output polygon, in output order, with the outer ring counted. The island
  // that touches its hole three times cuts that hole into three separate pieces, so the one output
  // polygon has 1 + 3 = 4 rings.
  std::vector<size_t> ringsPerPolygon;
  // Input polygon index reported for each output polygon, as long as ringsPerPolygon. The pinched
  // outer ring gives {0, 0}, since both of its halves come from polygon 0; a merged island leaves
  // just the index of the polygon around it.
  std::vector<uint32_t> sources;
};

// The table order matters twice: the identity test sends the cases to Python in this order and
// pairs the answers with the names by walking the table again. The case in reverse order shows
// that output follows the input numbering and not the position in the plane, since polygon 0 lies
// to the right of polygon 1.
const Fixture kFixtures[] = {
    {"holes", {{partSquare(0, 0, 10, 10), hole(1, 1, 3, 3), hole(5, 5, 8, 8)}}, {3}, {0}},
    {"island in a hole, three levels",
     {{partSquare(0, 0, 20, 20), hole(2, 2, 18, 18)},
      {partSquare(4, 4, 16, 16), hole(6, 6, 14, 14)},
      {partSquare(8, 8, 12, 12)}},
     {2, 2, 1},
     {0, 1, 2}},
    {"two holes touching at a point", {{partSquare(0, 0, 10, 10), hole(2, 2, 5, 5), hole(5, 5, 8, 8)}}, {3}, {0}},
    {"hole touching the outer ring",
     {{{{0, 0}, {10, 0}, {10, 5}, {10, 10}, {0, 10}}, {{10, 5}, {6, 3}, {6, 7}}}},
     {1},
     {0}},
    {"island touching its hole once",
     {{partSquare(0, 0, 10, 10), hole(2, 2, 8, 8)}, {{{2, 2}, {6, 4}, {4, 6}}}},
     {2},
     {0}},
    {"island touching its hole three times",
     {{partSquare(0, 0, 10, 10), {{2, 2}, {2, 5}, {2, 8}, {5, 8}, {8, 8}, {8, 5}, {8, 2}, {5, 2}}},
      {{{5, 2}, {8, 5}, {2, 8}}}},
     {4},
     {0}},
    {"polygons sharing an edge", {{partSquare(0, 0, 1, 1)}, {partSquare(1, 0, 2, 1)}}, {1, 1}, {0, 1}},
    {"polygons sharing a corner", {{partSquare(0, 0, 1, 1)}, {partSquare(1, 1, 2, 2)}}, {1, 1}, {0, 1}},
    {"polygons given in reverse order", {{partSquare(5, 0, 6, 1)}, {partSquare(0, 0, 1, 1)}}, {1, 1}, {0, 1}},
    {"pinched outer ring", {{{{0, 0}, {5, 0}, {5, 5}, {10, 5}, {10, 10}, {5, 10}, {5, 5}, {0, 5}}}}, {1, 1}, {0, 0}},
    {"hole pinched in the middle",
     {{partSquare(0, 0, 10, 10), {{2, 2}, {2, 5}, {5, 5}, {5, 8}, {8, 8}, {8, 5}, {5, 5}, {5, 2}}}},
     {3},
     {0}},
};

// Area of the symmetric difference of two polygon sets and of the first, per
// case ("IN" and "OUT" blocks of polygonsText, cases separated by "CASE").
const std::string kCoverage = R"(
import sys
from shapely.geometry import Polygon
from shapely.ops import unary_union
)" + std::string(vrdtest::kPolygonsTextReader) +
                              R"(for case in sys.stdin.read().split('CASE\n')[1:]:
    a, b = case.split('OUT\n')
    a = parts(a.splitlines()[1:])
    b = parts(b.splitlines())
    print(repr(a.symmetric_difference(b).area), repr(a.area))
)";

// What one extraction gives back: the polygons, null on failure, and for each of them the index of
// the input polygon it is attributed to.
struct Extracted {
  std::unique_ptr<MultiPolygon> part;
  std::vector<uint32_t> sources;
};

// Selects the whole interior and traces it. The selection is built anew for each call because
// tracing uses it up.
Extracted extractAll(GraphFixture& fixture) {
  auto selection = vrdtest::interiorSelection(fixture.graph);
  Extracted result;
  result.part = util::poly2d::traceSelectedFaces(fixture.graph, fixture.vertices, *selection, result.sources);
  return result;
}

using Identifier = std::tuple<uint32_t, uint32_t, uint32_t>;

// Each output vertex names its input vertex in the naming column: the
// position and the derived column must be the input's.
void expectCarriedColumns(const MultiPolygon& input, const MultiPolygon& part) {
  for (const auto& polygon : part.mPolygons) {
    std::vector<uint32_t> ids;
    for (const auto& entry : polygon->mPoints.entries())
      ids.push_back(entry.id);
    // The exact list is compared, so a lost column, an extra one or a changed order fails. Id 1 is
    // the position column.
    EXPECT_EQ(ids, (std::vector<uint32_t>{1, vrdtest::kNamingColumnId, vrdtest::kDerivedColumnId}));
    // A dynamic cast gives null both for a missing column and for one of another element type, so
    // the two assertions below cover both before the data is read.
    const auto* naming =
        dynamic_cast<const PropertyDataVector<Vector3<double>>*>(polygon->mPoints.column(vrdtest::kNamingColumnId));
    const auto* derived =
        dynamic_cast<const PropertyDataVector<Vector2<double>>*>(polygon->mPoints.column(vrdtest::kDerivedColumnId));
    ASSERT_NE(naming, nullptr);
    ASSERT_NE(derived, nullptr);
    for (size_t k = 0; k < polygon->mPoints.elementCount(); ++k) {
      // The name holds polygon index, ring index and vertex index within the ring, stored as
      // doubles. For (1, 0, 2) the source is the third vertex of polygon 1's outer ring.
      const Vector3<double>& name = naming->mData[k];
      const auto& source = *input.mPolygons.at(static_cast<size_t>(name.x));
      const auto& ring = source.mRings.at(static_cast<size_t>(name.y));
      // The vertex index counts from the start of its ring, while the column runs over all points
      // of the polygon, hence the added ring.first.
      const Vector2<double>& position = source.mPosition2D->mData[ring.first + static_cast<size_t>(name.z)];
      // Exact comparison is intended: tracing must carry coordinates over and not recompute them.
      EXPECT_EQ(polygon->mPosition2D->mData[k], position) << k;
      // The derived value is a function of the position, so a column that was filled with defaults
      // or shifted against the positions shows up here.
      EXPECT_EQ(derived->mData[k], vrdtest::derivedValue(position)) << k;
    }
  }
}

// Answers the name as (polygon, ring, vertex), whose tuple comparison is lexicographic: (0, 1, 3)
// sorts before (1, 0, 0). The cast is unchecked, so the polygon must carry the naming column with
// three doubles per element.
Identifier identifierAt(const util::poly2d::Polygon& polygon, size_t point) {
  const auto* naming =
      static_cast<const PropertyDataVector<Vector3<double>>*>(polygon.mPoints.column(vrdtest::kNamingColumnId));
  const Vector3<double>& name = naming->mData[point];
  return Identifier(static_cast<uint32_t>(name.x), static_cast<uint32_t>(name.y), static_cast<uint32_t>(name.z));
}

TEST(PartExtraction, IdentityExtractionReproducesTheInput) {
  VRD_REQUIRE_PYTHON_MODULE("shapely", "python3-shapely");
  // Text for all cases is gathered first and sent in one go, so Python and shapely start once and
  // not once per fixture.
  std::string oracleInput;
  std::vector<MultiPolygon> inputs;
  std::vector<Extracted> outputs;
  for (const Fixture& fixture : kFixtures) {
    SCOPED_TRACE(fixture.name);
    inputs.push_back(partMultiPolygon(fixture.polygons));
    GraphFixture graph(inputs.back());
    ASSERT_TRUE(graph.inserted);
    // The graph is checked before extraction, so that a broken graph is reported as such and not
    // as a tracing error.
    ASSERT_EQ(vrdtest::checkEdgeGraphInvariants(graph.graph), std::vector<std::string>());
    outputs.push_back(extractAll(graph));
    ASSERT_NE(outputs.back().part, nullptr);
    const MultiPolygon& part = *outputs.back().part;
    std::vector<size_t> rings;
    for (const auto& polygon : part.mPolygons)
      rings.push_back(polygon->mRings.size());
    EXPECT_EQ(rings, fixture.ringsPerPolygon);
    EXPECT_EQ(outputs.back().sources, fixture.sources);
    expectCarriedColumns(inputs.back(), part);
    // The smallest possible identifier, so the first polygon always passes the order check. That
    // check allows equality because polygon 0 normally starts at exactly (0, 0, 0).
    Identifier previousPolygonStart(0, 0, 0);
    for (const auto& polygon : part.mPolygons) {
      // Reset for each polygon: holes are ordered within their own polygon, not across the whole
      // part.
      Identifier previousHoleStart(0, 0, 0);
      for (size_t r = 0; r < polygon->mRings.size(); ++r) {
        const auto& ring = polygon->mRings[r];
        const Identifier start = identifierAt(*polygon, ring.first);
        // A ring has no natural first vertex, so the expected start is the vertex with the
        // smallest identifier. The strict comparison also means that no later vertex of the ring
        // may carry the same name as the first.
        for (uint32_t k = 1; k < ring.count; ++k)
          EXPECT_LT(start, identifierAt(*polygon, ring.first + k)) << "ring " << r << " does not start at its smallest";
        // Ring 0 is the outer ring and must run counter-clockwise; the others are holes and must
        // run clockwise.
        if (r == 0) {
          EXPECT_GT(orientedRingArea(*polygon, 0), 0);
          EXPECT_LE(previousPolygonStart, start) << "polygons out of order";
          previousPolygonStart = start;
        } else {
          EXPECT_LT(orientedRingArea(*polygon, r), 0) << "ring " << r << " is not a hole";
          EXPECT_LE(previousHoleStart, start) << "holes out of order";
          previousHoleStart = start;
        }
      }
    }
    // The block markers must match what the script splits on: CASE between cases, then the input
    // after IN and the extracted part after OUT.
    oracleInput += "CASE\nIN\n" + vrdtest::polygonsText(inputs.back()) + "OUT\n" + vrdtest::polygonsText(part);
  }
  std::istringstream answers(vrdtest::runPython(kCoverage, oracleInput));
  // The numbers come with a decimal point, so parsing must not depend on the global locale.
  answers.imbue(std::locale::classic());
  for (const Fixture& fixture : kFixtures) {
    // If Python gave too few answers, area stays at -1 or becomes 0 and the check for a positive
    // area fails, so a missing line can't pass as a match.
    double difference = -1, area = -1;
    answers >> difference >> area;
    EXPECT_GT(area, 0) << fixture.name;
    // The tolerance scales with the covered area. For the first fixture the area is 100 - 4 - 9 =
    // 87, which allows a difference of 8.7e-11.
    EXPECT_LE(difference, 1e-12 * area) << fixture.name;
  }
}

TEST(PartExtraction, PartialSelectionGivesOnlyThatPolygon) {
  const struct Case {
    const char* name;
    std::vector<std::vector<Ring2d>> polygons;
    // Index of the input polygon whose half-edges are selected.
    uint32_t selected;
    std::vector<Ring2d> expected; // rings of the one output polygon
  } cases[] = {
      {"beside another", {{partSquare(0, 0, 1, 1)}, {partSquare(1, 0, 2, 1)}}, 1, {partSquare(1, 0, 2, 1)}},
      {"with a hole, inside another's hole",
       {{partSquare(0, 0, 20, 20), hole(2, 2, 18, 18)}, {partSquare(4, 4, 16, 16), hole(6, 6, 14, 14)}},
       1,
       {partSquare(4, 4, 16, 16), hole(6, 6, 14, 14)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MultiPolygon input = partMultiPolygon(c.polygons);
    GraphFixture fixture(input);
    const EdgeGraph& graph = fixture.graph;
    PropertyDataBitVector<uint64_t> selection(false);
    selection.resize(graph.halfEdgeCount());
    for (uint32_t h = 0; h < graph.halfEdgeCount(); ++h) {
      const uint32_t corner = graph.mHalfEdgeConnectivity->mData[h].corner;
      // Keeps interior half-edges whose corner comes from the chosen polygon. The test against
      // kNone has to stand before the lookup, because the corner is used as an index right after
      // it.
      selection.set(h, graph.mInterior->get(h) && corner != kNone &&
                           fixture.vertices.mInputVertexId.mData[graph.mCornerInputVertex->mData[corner]].polygon ==
                               c.selected);
    }
    // Filled with junk on purpose: the call must replace the contents, not append to them.
    std::vector<uint32_t> sources{99, 99};
    const auto part = util::poly2d::traceSelectedFaces(graph, fixture.vertices, selection, sources);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(sources, std::vector<uint32_t>{c.selected});
    ASSERT_EQ(part->mPolygons.size(), 1u);
    const auto& polygon = *part->mPolygons[0];
    ASSERT_EQ(polygon.mRings.size(), c.expected.size());
    for (size_t r = 0; r < c.expected.size(); ++r) {
      const auto& ring = polygon.mRings[r];
      // Compares points in order, including the starting vertex, so a ring that is merely a
      // rotation of the expected one fails.
      EXPECT_EQ(Ring2d(polygon.mPosition2D->mData.begin() + ring.first,
                       polygon.mPosition2D->mData.begin() + ring.first + ring.count),
                c.expected[r]);
    }
    EXPECT_EQ(selection.get(0), false); // consumed
  }
}

TEST(PartExtraction, FailuresAnswerNull) {
  const MultiPolygon input = partMultiPolygon({{partSquare(0, 0, 2, 2), hole(0.5, 0.5, 1, 1)}});
  // Each case spoils the selection or the graph in one way. The functions capture nothing and so
  // convert to plain function pointers.
  struct Case {
    const char* name;
    void (*select)(const EdgeGraph&, PropertyDataBitVector<uint64_t>&);
  } cases[] = {
      {"dead end", [](const EdgeGraph&, PropertyDataBitVector<uint64_t>& s) { s.set(0, true); }},
      {"selected half-edge without a corner",
       [](const EdgeGraph& g, PropertyDataBitVector<uint64_t>& s) {
         // Begins with the complete interior, which on its own is a valid selection, so the extra
         // bit set afterwards is the sole cause of the failure.
         for (uint32_t h = 0; h < g.halfEdgeCount(); ++h)
           s.set(h, g.mInterior->get(h));
         s.set(g.halfEdgeCount() - 1, true);
       }},
      {"corner without a vertex",
       [](const EdgeGraph& g, PropertyDataBitVector<uint64_t>& s) {
         for (uint32_t h = 0; h < g.halfEdgeCount(); ++h)
           s.set(h, g.mInterior->get(h));
         // The graph is passed as const, but that doesn't reach through its column pointer, so the
         // lambda can change the entry. The input has 4 + 4 vertices, so corner 5 exists.
         g.mCornerInputVertex->mData[5] = kNone;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new graph per case is needed, since the last case alters the graph itself.
    GraphFixture fixture(input);
    PropertyDataBitVector<uint64_t> selection(false);
    selection.resize(fixture.graph.halfEdgeCount());
    c.select(fixture.graph, selection);
    std::vector<uint32_t> sources;
    EXPECT_EQ(util::poly2d::traceSelectedFaces(fixture.graph, fixture.vertices, selection, sources), nullptr);
  }

  // Without a usable position column among the store's vertices.
  const struct Column {
    const char* name;
    // Handed over to the vertex store as owned in the loop below, so one row serves for one run.
    util::poly2d::PropertyData* column; // null: none at all
  } columns[] = {
      {"missing", nullptr},
      {"three doubles", new PropertyDataVector<Vector3<double>>({0, 0, 0})},
      {"two floats", new PropertyDataVector<Vector2<float>>({0, 0})},
  };
  for (const Column& c : columns) {
    SCOPED_TRACE(c.name);
    EdgeGraph graph;
    InputSpaceVertices vertices;
    if (c.column != nullptr) {
      // Occupies id 1 before the polygon's columns arrive. The real positions have the same id but
      // another type, so addColumnsFrom then reports failure and leaves the occupant in place.
      ASSERT_TRUE(vertices.mVertices.addColumn(c.column, 1, "position 2D", true));
      EXPECT_FALSE(vertices.addColumnsFrom(input.mPolygons[0]->mPoints));
    }
    vrdtest::IdentityTransformer transformer;
    // Adding the polygon still succeeds without usable positions in the store; the failure is
    // expected only when the faces are traced.
    ASSERT_TRUE(graph.addPolygon(*input.mPolygons[0], 0, transformer, vertices));
    auto selection = vrdtest::interiorSelection(graph);
    std::vector<uint32_t> sources;
    EXPECT_EQ(util::poly2d::traceSelectedFaces(graph, vertices, *selection, sources), nullptr);
  }
}

// Rings over a position column of their own: vertex k of a ring is the
// column element its input vertex names.
struct RingFactory {
  // Shared by all rings one factory makes. The vector in braces is the column's default value, not
  // a first element, so the first vertex gets index 0 and later rings continue the numbering.
  PositionColumn positions{Vector2<double>(0, 0)};

  // Vertices at the given positions; shared ones at the given graph points.
  std::unique_ptr<PartRing> ring(const Ring2d& points, const std::vector<uint32_t>& graphPoints = {}) {
    auto ring = std::make_unique<PartRing>();
    for (size_t k = 0; k < points.size(); ++k) {
      const auto v = static_cast<uint32_t>(positions.mData.size());
      positions.mData.push_back(points[k]);
      // A missing entry and kNone both mean an unshared vertex, so the list may be shorter than
      // the points or left out.
      const bool shared = k < graphPoints.size() && graphPoints[k] != kNone;
      ring->appendVertex(v, shared, shared ? graphPoints[k] : 0);
    }
    return ring;
  }
};

TEST(PartExtraction, RingOrientation) {
  RingFactory f;
  const struct Case {
    const char* name;
    Ring2d points;
    // 1 for counter-clockwise, -1 for clockwise, 0 where no direction can be told: fewer than
    // three vertices, or all on one line. In the last row (0, 1) and (0, 0) tie for the lowest x;
    // at (0, 0) the ring turns left from (0, 1) to (1, 0), which gives 1.
    int orientation;
  } cases[] = {
      {"empty", {}, 0},
      {"one vertex", {{1, 1}}, 0},
      {"two vertices", {{0, 0}, {1, 0}}, 0},
      {"counter-clockwise", partSquare(0, 0, 1, 1), 1},
      {"clockwise", hole(0, 0, 1, 1), -1},
      {"collinear", {{0, 0}, {1, 0}, {2, 0}}, 0},
      {"lowest x twice, lowest y decides", {{0, 1}, {0, 0}, {1, 0}, {1, 1}}, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(util::poly2d::ringOrientation(*f.ring(c.points), f.positions), c.orientation) << c.name;
}

TEST(PartExtraction, InteriorPointOfRing) {
  RingFactory f;
  // Expected centroids are written as a sum times this factor and compared exactly, so the way of
  // rounding matters; dividing by 3 could differ in the last bit.
  const double third = 1.0 / 3.0;
  const struct Case {
    const char* name;
    Ring2d points;
    // Given to the function and not derived by it; it decides which corners count as convex.
    int orientation;
    bool found;
    // For the square the corner at (0, 0) with its neighbours (4, 0) and (0, 4) gives 4/3 in both
    // coordinates, whichever way the ring runs. In the reflex row the corners at (2, 1) and (1, 3)
    // are passed over, and the triangle (1, 3), (0, 10), (0, 0) around the first convex one gives
    // (1/3, 13/3).
    Vector2<double> point;
  } cases[] = {
      {"triangle: centroid", {{0, 0}, {1, 0}, {0, 1}}, 1, true, {(0 + 1 + 0) * third, (0 + 0 + 1) * third}},
      {"too few vertices", {{0, 0}, {1, 0}}, 1, false, {}},
      {"convex: centroid of the first corner", partSquare(0, 0, 4, 4), 1, true, {4 * third, 4 * third}},
      {"clockwise convex", hole(0, 0, 4, 4), -1, true, {4 * third, 4 * third}},
      {"nearest vertex inside the corner",
       {{0, 0}, {10, 0}, {2, 1}, {1, 3}, {0, 10}},
       1,
       true,
       {0.5, 1.5}}, // (1, 3) has the smaller wV than (2, 1)
      {"first corner reflex",
       {{2, 1}, {1, 3}, {0, 10}, {0, 0}, {10, 0}},
       1,
       true,
       {(0 + 0 + 1) * third, (0 + 10 + 3) * third}},
      {"no convex corner", {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, 1, false, {}},
  };
  for (const Case& c : cases) {
    // A value that no row expects, so a call that reports success without writing the point is
    // noticed.
    Vector2<double> point(-1, -1);
    EXPECT_EQ(util::poly2d::interiorPointOfRing(*f.ring(c.points), c.orientation, f.positions, point), c.found)
        << c.name;
    if (c.found) {
      EXPECT_EQ(point, c.point) << c.name;
    }
  }
}

// A hole every vertex of which is a shared point of the outer ring is tested
// with its interior point, not with a vertex.
TEST(PartExtraction, FullySharedHoleIsTestedWithItsInteriorPoint) {
  RingFactory f;
  // An outer ring with a notch; one clockwise triangle on its points lies
  // inside, the other fills the notch outside.
  auto outer = f.ring({{0, 0}, {4, 0}, {4, 4}, {2, 1}, {0, 4}}, {10, 11, 12, 13, 14});
  // Its centroid is (2, 1/3). At x = 2 the outer ring covers y from 0 to 1, so the point is inside
  // although every vertex lies on the outer ring.
  auto inner = f.ring({{0, 0}, {2, 1}, {4, 0}}, {10, 13, 11});
  // Its centroid is (2, 3), above the notch's tip at (2, 1) and so outside the outer ring.
  auto outside = f.ring({{0, 4}, {4, 4}, {2, 1}}, {14, 12, 13});
  // The factory leaves orientation and box unset, and both are filled in by hand here before the
  // containment test is called.
  outer->mOrientation = 1;
  inner->mOrientation = -1;
  outside->mOrientation = -1;
  for (PartRing* ring : {outer.get(), inner.get(), outside.get()})
    ring->computeBox(f.positions);
  util::poly2d::NestingContext context(f.positions);
  EXPECT_TRUE(util::poly2d::ringContains(context, *outer, *inner));
  EXPECT_FALSE(util::poly2d::ringContains(context, *outer, *outside));
}

TEST(PartExtraction, RingRanges) {
  RingFactory f;
  const uint32_t n = kNone;
  // Vertices 0..5 (input vertices 0..5); shared: 1 at point 7, 3 at 9, 4 at 7.
  auto source = f.ring({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}, {n, 7, n, 9, 7, n});
  // Flattens a ring into vertices, a shared flag per vertex, and the graph points of the shared
  // vertices alone. The third list is shorter than the other two, so range operations have to keep
  // two different indices in step.
  auto contents = [](const PartRing& ring) {
    std::vector<uint32_t> vertices(ring.mInputVertex.mData.begin(), ring.mInputVertex.mData.end());
    std::vector<bool> shared;
    for (size_t k = 0; k < ring.size(); ++k)
      shared.push_back(ring.isShared(k));
    return std::make_tuple(vertices, shared, ring.mSharedPoints);
  };
  using Contents = std::tuple<std::vector<uint32_t>, std::vector<bool>, std::vector<uint32_t>>;
  // The shared part of a position counts the shared vertices in front of it: vertices 1 and 3 come
  // before vertex 4, which gives 2. For an unshared vertex such as 2 it is the index of the next
  // shared one.
  EXPECT_EQ(source->positionOf(4).shared, 2u);
  EXPECT_EQ(source->positionOf(0).shared, 0u);
  EXPECT_EQ(source->positionOf(2).shared, 1u);
  const struct Range {
    const char* name;
    // Vertices of the half-open range: from is included, to is not. A range whose end comes before
    // its start runs over the end of the ring, so 4 to 2 covers 4, 5, 0, 1. Equal ends mean the
    // whole ring and never an empty range.
    uint32_t from, to;
    Contents appended, left;
  } ranges[] = {
      {"forward", 1, 4, {{1, 2, 3}, {true, false, true}, {7, 9}}, {{0, 4, 5}, {false, true, false}, {7}}},
      {"across the wrap", 4, 2, {{4, 5, 0, 1}, {true, false, false, true}, {7, 7}}, {{2, 3}, {false, true}, {9}}},
      {"equal positions: the whole ring",
       3,
       3,
       {{3, 4, 5, 0, 1, 2}, {true, true, false, false, true, false}, {9, 7, 7}},
       {{}, {}, {}}},
  };
  for (const Range& r : ranges) {
    SCOPED_TRACE(r.name);
    auto target = f.ring({});
    target->appendRingRange(*source, source->positionOf(r.from), source->positionOf(r.to));
    EXPECT_EQ(contents(*target), r.appended);
    // Erasing works on a copy, since the source must stay intact for the next row. The copy uses
    // the rule for equal positions to take the whole ring from vertex 0.
    auto erased = f.ring({});
    erased->appendRingRange(*source, source->positionOf(0), source->positionOf(0));
    erased->eraseRingRange(erased->positionOf(r.from), erased->positionOf(r.to));
    EXPECT_EQ(contents(*erased), r.left);
  }

  // Splicing all of a ring, from its vertex 3, in front of vertex 1 of another.
  auto copy = f.ring({});
  copy->appendRingRange(*source, source->positionOf(0), source->positionOf(0));
  auto receiver = f.ring({{9, 9}, {8, 8}, {7, 7}}, {n, 5, n});
  // Read back and not written as numbers, because the factory's numbering goes on after the source
  // ring's six vertices.
  const uint32_t r0 = receiver->inputVertex(0), r1 = receiver->inputVertex(1), r2 = receiver->inputVertex(2);
  receiver->spliceRing(*copy, copy->positionOf(3), receiver->positionOf(1));
  EXPECT_EQ(contents(*receiver), Contents({r0, 3, 4, 5, 0, 1, 2, r1, r2},
                                          {false, true, true, false, false, true, false, true, false}, {9, 7, 7, 5}));
  // Splicing moves the vertices: the donor is left empty, its shared points included.
  EXPECT_EQ(copy->size(), 0u);
  EXPECT_TRUE(copy->mSharedPoints.empty());

  // The next visit of the same graph point, cyclically.
  const struct Next { uint32_t vertex, expected; } nexts[] = {{1, 4}, {4, 1}, {3, 3}};
  // Vertices 1 and 4 both visit point 7, so each leads to the other, the second by wrapping round.
  // Vertex 3 is alone at point 9 and leads back to itself.
  for (const Next& next : nexts) {
    const PartRing::Position got = source->nextOccurrence(source->positionOf(next.vertex));
    EXPECT_EQ(got.vertex, next.expected) << next.vertex;
    EXPECT_EQ(got.shared, source->positionOf(next.expected).shared) << next.vertex;
  }
}

// The rings of every interior face, oriented; answers the positions.
const PositionColumn& traceAndOrient(GraphFixture& fixture, PartRingList& rings) {
  // The helper answers a value, so it can't use the ASSERT macros, which return without one; a
  // failed trace is recorded and the run goes on.
  auto selection = vrdtest::interiorSelection(fixture.graph);
  EXPECT_TRUE(util::poly2d::traceRings(fixture.graph, fixture.vertices, *selection, rings));
  // Id 1 holds the positions. The reference points into the fixture's store, so the fixture has to
  // outlive it.
  const auto& positions = static_cast<const PositionColumn&>(*fixture.vertices.mVertices.column(1));
  util::poly2d::orientRings(rings, positions);
  return positions;
}

TEST(PartExtraction, FindContactsFollowsDirectionAndFirstOnly) {
  const MultiPolygon input =
      partMultiPolygon({{partSquare(0, 0, 10, 10), {{2, 2}, {2, 5}, {2, 8}, {5, 8}, {8, 8}, {8, 5}, {8, 2}, {5, 2}}},
                        {{{5, 2}, {8, 5}, {2, 8}}}});
  GraphFixture fixture(input);
  PartRingList rings;
  traceAndOrient(fixture, rings);
  ASSERT_FALSE(rings.empty());
  const PartRing *island = nullptr, *holeRing = nullptr;
  for (const auto& ring : rings) {
    // Island and hole meet at three points and so both have three shared points; the orientation
    // tells them apart. The outer square shares none and matches neither test.
    if (ring->mSharedPoints.size() == 3 && ring->mOrientation == 1)
      island = ring.get();
    if (ring->mSharedPoints.size() == 3 && ring->mOrientation == -1)
      holeRing = ring.get();
  }
  ASSERT_NE(island, nullptr);
  ASSERT_NE(holeRing, nullptr);
  util::poly2d::ContactList contacts;
  util::poly2d::findContacts(*island, *holeRing, fixture.graph, true, false, contacts);
  ASSERT_EQ(contacts.size(), 3u);
  // Contacts come in the order of the first ring's shared points. The two shared indices refer to
  // different lists but must lead to the same graph point, while vertexB is a plain vertex index
  // into the second ring.
  for (size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(contacts[k].sharedA, k);
    EXPECT_EQ(island->mSharedPoints[contacts[k].sharedA], holeRing->mSharedPoints[contacts[k].sharedB]);
    EXPECT_TRUE(holeRing->isShared(contacts[k].vertexB));
  }
  util::poly2d::ContactList first;
  util::poly2d::findContacts(*island, *holeRing, fixture.graph, true, true, first);
  // With the flag for the first contact set, the search stops at the one that heads the full list.
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].vertexB, contacts[0].vertexB);
  // Walking the other way runs through the island's own corner.
  util::poly2d::findContacts(*island, *holeRing, fixture.graph, false, false, contacts);
  // The list still held three contacts from the first call, so this also shows that findContacts
  // clears its output.
  EXPECT_TRUE(contacts.empty());
  // Without shared points there is nothing to find.
  RingFactory f;
  util::poly2d::findContacts(*f.ring(partSquare(0, 0, 1, 1)), *holeRing, fixture.graph, true, false, contacts);
  EXPECT_TRUE(contacts.empty());
}

std::vector<uint32_t> inputVertices(const PartRing& ring) {
  return std::vector<uint32_t>(ring.mInputVertex.mData.begin(), ring.mInputVertex.mData.end());
}

// The hole pass splices a hole into its outer ring at the point they share,
// giving the ring that tracing the face at once gives.
TEST(PartExtraction, HoleTouchingItsOuterRingIsSplicedIn) {
  const MultiPolygon input =
      partMultiPolygon({{{{0, 0}, {10, 0}, {10, 5}, {10, 10}, {0, 10}}, {{10, 5}, {6, 3}, {6, 7}}}});
  GraphFixture fixture(input);
  // Graph index of the point where the hole touches the outer ring; both rings must name it for
  // the merge to match them.
  const uint32_t p = fixture.graph.mPointIndex.at(Vector2<double>(10, 5));
  PartRingList rings;
  rings.push_back(std::make_unique<PartRing>());
  rings.push_back(std::make_unique<PartRing>());
  // Vertices 0 to 4 are the outer ring and 5 to 7 the hole, numbered as in the input. Vertices 2
  // and 5 both lie at (10, 5).
  for (uint32_t v = 0; v < 5; ++v)
    rings[0]->appendVertex(v, v == 2, p);
  for (uint32_t v = 5; v < 8; ++v)
    rings[1]->appendVertex(v, v == 5, p);
  rings[0]->mOrientation = 1;
  rings[1]->mOrientation = -1;
  // Built by hand in place of nestRings: the parent tells the merge which outer ring the hole
  // belongs to.
  rings[1]->mParent = rings[0].get();
  util::poly2d::mergeTouchingHoles(rings, fixture.graph);
  ASSERT_EQ(rings.size(), 1u);
  // The hole goes in front of the outer ring's vertex 2, beginning with its own visit of the
  // point, vertex 5. The merged ring thus passes (10, 5) twice, as vertex 5 and as vertex 2, and
  // both visits stay shared.
  EXPECT_EQ(inputVertices(*rings[0]), (std::vector<uint32_t>{0, 1, 5, 6, 7, 2, 3, 4}));
  EXPECT_EQ(rings[0]->mSharedPoints, (std::vector<uint32_t>{p, p}));

  auto selection = vrdtest::interiorSelection(fixture.graph);
  PartRingList traced;
  ASSERT_TRUE(util::poly2d::traceRings(fixture.graph, fixture.vertices, *selection, traced));
  ASSERT_EQ(traced.size(), 1u);
  EXPECT_EQ(inputVertices(*traced[0]), inputVertices(*rings[0]));
}

// An island whose hole has no outer ring is not merged: it stays a ring of
// its own without parent or container.
TEST(PartExtraction, IslandOfAHoleWithoutParentIsDetached) {
  const MultiPolygon input =
      partMultiPolygon({{partSquare(0, 0, 10, 10), hole(2, 2, 8, 8)}, {{{2, 2}, {6, 4}, {4, 6}}}});
  GraphFixture fixture(input);
  PartRingList rings;
  const PositionColumn& positions = traceAndOrient(fixture, rings);
  ASSERT_FALSE(rings.empty());
  util::poly2d::NestingContext context(positions);
  // Needs the orientations that traceAndOrient has set, and links each ring to its parent: here
  // island to hole and hole to outer ring.
  util::poly2d::nestRings(rings, context);
  ASSERT_EQ(rings.size(), 3u);
  PartRing* island = nullptr;
  for (auto& ring : rings)
    if (ring->mOrientation == 1 && !ring->mSharedPoints.empty())
      island = ring.get();
  ASSERT_NE(island, nullptr);
  ASSERT_NE(island->mParent, nullptr);
  ASSERT_NE(island->mParent->mParent, nullptr);
  island->mParent->mParent = nullptr; // the hole loses its outer ring
  util::poly2d::mergeTouchingIslands(rings, fixture.graph);
  ASSERT_EQ(rings.size(), 3u);
  // Both links must be cleared; a leftover one would still tie the island to a hole that belongs
  // to no polygon.
  EXPECT_EQ(island->mParent, nullptr);
  EXPECT_EQ(island->mContainer, nullptr);
  EXPECT_EQ(island->size(), 3u);
}

TEST(PartExtraction, EmptySelectionGivesAnEmptyPart) {
  const MultiPolygon input = partMultiPolygon({{partSquare(0, 0, 1, 1)}});
  GraphFixture fixture(input);
  PropertyDataBitVector<uint64_t> selection(false);
  selection.resize(fixture.graph.halfEdgeCount());
  // A stale entry that must be gone afterwards. Nothing selected is a valid request and gives an
  // empty part, unlike the failures, which give null.
  std::vector<uint32_t> sources{5};
  const auto part = util::poly2d::traceSelectedFaces(fixture.graph, fixture.vertices, selection, sources);
  ASSERT_NE(part, nullptr);
  EXPECT_TRUE(part->mPolygons.empty());
  EXPECT_TRUE(sources.empty());
}

} // namespace
