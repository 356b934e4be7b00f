//===- util/cutting/EdgeCrossingsTest.cpp - Crossings of a face with a cut -===//
#include "CutTestSupport.h"

#include "util/Mesh.h"
#include "util/cutting/EdgeCrossings.h"

#include <gtest/gtest.h>

namespace {

using cuttest::Point2;

// Test the crossing parameters: none for edges ending on the cut or staying
// on one side, 0 for an edge starting on the cut, and the parameter from
// corner i computed through the end with the lower index.
TEST(EdgeCrossings, ParametersPerEdge) {
  const std::vector<double> d{1.0, -3.0, 0.0, 0.0, 2.0, -1.0};
  util::CrossingParameters t;
  util::MeshFace::computeEdgeCrossings({0, 1, 2, 3, 4, 5}, d, t);
  ASSERT_EQ(t.size(), 6u);
  EXPECT_EQ(t[0], 0.25);
  EXPECT_EQ(t[1], -1.0); // ends on the cut
  EXPECT_EQ(t[2], 0.0);  // along the cut
  EXPECT_EQ(t[3], 0.0);  // leaves the cut
  EXPECT_EQ(t[4], 2.0 / 3.0);
  EXPECT_EQ(t[5], 1.0 - 1.0 / 2.0); // from 5 to 0: through corner 0's side
  // The same edge run the other way: parameters that add up to 1 from the
  // same quotient.
  util::CrossingParameters back;
  util::MeshFace::computeEdgeCrossings({1, 0}, {0.7, -0.3}, back);
  util::CrossingParameters forth;
  util::MeshFace::computeEdgeCrossings({0, 1}, {0.7, -0.3}, forth);
  EXPECT_EQ(back[0], 1.0 - forth[0]);
  util::MeshFace::computeEdgeCrossings({}, d, t);
  EXPECT_TRUE(t.empty());
}

// Test the cut-line order: points sorted along the axis of largest extent,
// coincident points in one entry in edge order, corners for parameter 1.
TEST(EdgeCrossings, CutLineOrder) {
  // A square crossed by x = 0.5 and a corner on it.
  util::Mesh mesh = cuttest::planarFace({{0, 0}, {1, 0}, {1, 1}, {0.5, 1}, {0, 1}});
  util::CrossingParameters t{0.5, -1.0, -1.0, 1.0, -1.0};
  util::CutLineOrder order;
  util::sortCrossingPoints(mesh.mVertexCoords, mesh.mFaces[0], t, order);
  ASSERT_EQ(order.size(), 2u);
  EXPECT_EQ(order[0].mKey, 0.0);
  EXPECT_EQ(order[0].mEdges, (util::IndexList{0}));
  EXPECT_EQ(order[1].mKey, 1.0);
  EXPECT_EQ(order[1].mEdges, (util::IndexList{3}));
  util::IndexList flat;
  util::orderCrossingEdges(mesh.mVertexCoords, mesh.mFaces[0], t, flat);
  EXPECT_EQ(flat, (util::IndexList{0, 4}));
  // Two crossings at one point share an entry.
  t = {0.0, -1.0, -1.0, 1.0, 0.0};
  util::sortCrossingPoints(mesh.mVertexCoords, mesh.mFaces[0], t, order);
  ASSERT_EQ(order.size(), 2u);
  EXPECT_EQ(order[1].mEdges, (util::IndexList{3, 4}));
}

// Test the validation of crossings, one row per rule: runs on the cut
// thinned, coincident crossings cancelled in pairs (an odd one staying), a
// run crossed along counted once (its first edge, or its second once the
// parity flag is set), a touching corner doubled, and the counts that fail.
TEST(EdgeCrossings, ValidationRules) {
  struct Case {
    const char* name;
    std::vector<Point2> outline;
    std::vector<double> distances; // per corner; d = y unless given
    util::CrossingParameters expected;
    bool valid;
  };
  const std::vector<double> byY;
  const Case cases[] = {
      {"a run of more than two edges on the cut keeps its ends",
       {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {1.5, 1}},
       byY,
       {0, -1, -1, 0, -1},
       true},
      {"a run crossed along counts once, parity clear",
       {{0, 1}, {0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, -1}, {4, -1}, {4, 1}},
       byY,
       {-1, -1, -1, -1, 0, -1, 0.5, -1},
       true},
      {"a run crossed along counts once, parity set",
       {{0, 1}, {0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, -1}, {-1, -1}, {-1, 1}},
       byY,
       {-1, 0, -1, -1, -1, -1, 0.5, -1},
       true},
      {"coincident crossings cancel in pairs",
       {{-1, 1}, {0, 0}, {1, 1}, {1, -1}, {0, 0}, {-1, -1}},
       byY,
       {-1, -1, 0.5, -1, -1, 0.5},
       true},
      {"an odd coincident crossing stays, and an odd count fails",
       {{0, 0}, {1, 2}, {2, 1}, {0, 0}, {1, -2}, {-1, -2}, {0, 0}, {-2, 1}, {-1, 2}},
       byY,
       {-1, -1, -1, -1, -1, -1, 0, -1, -1},
       false},
      {"a touching corner is crossed twice",
       {{-2, 1}, {0, 0}, {2, 1}, {2, -1}, {-2, -1}},
       byY,
       {1, 0, 0.5, -1, 0.5},
       true},
      {"no crossing fails", {{0, 1}, {1, 1}, {1, 2}}, byY, {-1, -1, -1}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    util::Mesh mesh = cuttest::planarFace(c.outline);
    const std::vector<double> d = c.distances.empty() ? cuttest::linearDistances(mesh, 0, 1, 0) : c.distances;
    const util::MeshFace& face = mesh.mFaces[0];
    util::CrossingParameters t;
    util::MeshFace::computeEdgeCrossings(face.mVertexIndices, d, t);
    EXPECT_EQ(util::validateCrossings(mesh.mVertexCoords, face, face.mVertexIndices, d, t), c.valid);
    EXPECT_EQ(t, c.expected);
  }
}

} // namespace
