//===- tests/util/polygon/TrapezoidalizationTest.cpp - Vertex graph -------===//
#include "util/polygon/Trapezoidalization.h"

#include "RegionFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace trapezoidalization_test {

using util::Polygon2d;
using util::Trapezoidalization;
using util::Vector2;
using util::Polygon2DUtils::Polygon2dWithHoles;
using Points = std::vector<Vector2<double>>;

using vrdtest::regionOf;

// Counter-clockwise, the direction init demands of an outer ring; holes must run clockwise.
const Points kTrapezoidSquare = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
// The same corners in the opposite order, so only the orientation can make init refuse it.
const Points kClockwiseSquare = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
// Vertex 3 at (5, 5) is the only reflex corner, and the edge from it to (5, 10) runs straight up.
// Several tests below rely on these indices.
const Points kTrapezoidLShape = {{0, 0}, {10, 0}, {10, 5}, {5, 5}, {5, 10}, {0, 10}};

size_t countInserted(const Trapezoidalization& t) {
  size_t n = 0;
  for (const auto& v : t.mVertices)
    n += v.inserted ? 1 : 0;
  return n;
}

// Counts link ends, not chords: a chord carries hasDown at its upper end and hasUp at its lower
// end, so one chord adds 2.
size_t countLinks(const Trapezoidalization& t) {
  size_t n = 0;
  for (const auto& v : t.mVertices)
    n += (v.hasUp ? 1 : 0) + (v.hasDown ? 1 : 0);
  return n;
}

TEST(TrapezoidalizationTest, InitRefusesRegionsThatAreNotSimpleOrMisoriented) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Left as constructed, so its outer ring pointer is null.
  Polygon2dWithHoles nullOuter;
  Polygon2dWithHoles nullHole = regionOf(kTrapezoidSquare);
  nullHole.mHoles.push_back(nullptr);
  struct Case {
    const char* what;
    Polygon2dWithHoles region;
    bool usable;
  };
  // Each refused row should break one rule only. The ring with crossing edges, for example, dips
  // to (6, -2) below its bottom edge but still has a signed area of +40, so its orientation is not
  // what refuses it. The tiny triangle measures 1e-4 along both legs, an area of 5e-9.
  const Case cases[] = {
      {"counter-clockwise square", regionOf(kTrapezoidSquare), true},
      {"clockwise square", regionOf(kClockwiseSquare), false},
      {"clockwise hole", regionOf(kTrapezoidSquare, {{{2, 2}, {2, 4}, {4, 4}, {4, 2}}}), true},
      {"counter-clockwise hole", regionOf(kTrapezoidSquare, {{{2, 2}, {4, 2}, {4, 4}, {2, 4}}}), false},
      {"hole touching the outer ring", regionOf(kTrapezoidSquare, {{{0, 2}, {2, 4}, {4, 2}}}), false},
      {"hole crossing the outer ring", regionOf(kTrapezoidSquare, {{{8, 2}, {8, 4}, {12, 4}, {12, 2}}}), false},
      {"empty hole is skipped", regionOf(kTrapezoidSquare, {{}}), true},
      {"crossing edges", regionOf({{0, 0}, {10, 0}, {10, 10}, {6, -2}, {0, 10}}), false},
      {"tiny area", regionOf({{0, 0}, {1e-4, 0}, {0, 1e-4}}), false},
      {"collinear points", regionOf({{0, 0}, {1, 0}, {2, 0}}), false},
      {"NaN coordinate", regionOf({{0, 0}, {nan, 0}, {0, 1}}), false},
      {"infinite coordinate", regionOf({{0, 0}, {inf, 0}, {0, 1}}), false},
      {"coordinate beyond a 64-bit integer", regionOf({{0, 0}, {1e300, 0}, {0, 1}}), false},
      {"empty outer ring", regionOf({}), false},
      {"null outer ring", nullOuter, false},
      {"null hole", nullHole, false},
  };
  for (const Case& c : cases) {
    Trapezoidalization t;
    EXPECT_EQ(t.init(c.region), c.usable) << c.what;
  }

  Trapezoidalization square;
  ASSERT_TRUE(square.init(regionOf(kTrapezoidSquare)));
  ASSERT_EQ(square.mVertices.size(), 4u);
  // The ring is linked by index through next, and the last vertex closes it by pointing back to
  // the first.
  EXPECT_EQ(square.mVertices[3].next, 0u);
}

TEST(TrapezoidalizationTest, InitTruncatesTowardZeroToFourDecimals) {
  Trapezoidalization t;
  // Truncation drops the fifth decimal on both sides of zero, so -0.12345 becomes -0.1234, where
  // rounding down would give -0.1235. A ring and its mirror image therefore stay symmetric.
  ASSERT_TRUE(t.init(regionOf({{-0.12345, -0.12345}, {10, 0}, {0.12345, 10}})));
  EXPECT_DOUBLE_EQ(t.mVertices[0].x, -0.1234);
  EXPECT_DOUBLE_EQ(t.mVertices[0].y, -0.1234);
  EXPECT_DOUBLE_EQ(t.mVertices[2].x, 0.1234);
}

TEST(TrapezoidalizationTest, DecomposeInsertsAndLinksChordsOnlyAtReflexCorners) {
  struct Case {
    const char* what;
    Points outer;
    bool bothDirections;
    size_t inserted;
  };
  // The L-shape needs one chord, downward from (5, 5). Above that corner lies its own vertical
  // edge, so with upward rays only there is nothing to insert.
  const Case cases[] = {
      {"rectangle", {{0, 0}, {8, 0}, {8, 3}, {0, 3}}, true, 0},
      {"L-shape, both directions", kTrapezoidLShape, true, 1},
      {"L-shape, upward rays only", kTrapezoidLShape, false, 0},
  };
  for (const Case& c : cases) {
    Trapezoidalization t;
    ASSERT_TRUE(t.init(regionOf(c.outer))) << c.what;
    t.decompose(c.bothDirections, true);
    EXPECT_EQ(countInserted(t), c.inserted) << c.what;
    EXPECT_EQ(t.mVertices.size(), c.outer.size() + c.inserted) << c.what;
    if (c.inserted == 0) {
      EXPECT_EQ(countLinks(t), 0u) << c.what;
    }
  }

  Trapezoidalization l;
  ASSERT_TRUE(l.init(regionOf(kTrapezoidLShape)));
  l.decompose(true, true);
  // The new vertex goes to the end of the array, so the indices 0 to 5 of the original corners
  // stay valid.
  ASSERT_EQ(l.mVertices.size(), 7u);
  // The ray down from (5, 5) meets the bottom edge at (5, 0). The new vertex is spliced into that
  // edge, turning 0 to 1 into 0 to 6 to 1.
  const auto& added = l.mVertices[6];
  EXPECT_EQ(added.x, 5);
  EXPECT_EQ(added.y, 0);
  EXPECT_EQ(added.next, 1u);
  EXPECT_EQ(l.mVertices[0].next, 6u);
  const auto& reflex = l.mVertices[3];
  EXPECT_TRUE(reflex.hasDown);
  // The two ends of a chord name each other: vertex 3 points down to 6 and vertex 6 points up to
  // 3. Code that moves or drops vertices has to keep both sides in step.
  EXPECT_EQ(reflex.down, 6u);
  EXPECT_FALSE(reflex.hasUp);
  EXPECT_TRUE(added.hasUp);
  EXPECT_EQ(added.up, 3u);
  EXPECT_FALSE(added.hasDown);
  EXPECT_EQ(countLinks(l), 2u);
}

TEST(TrapezoidalizationTest, HoleGetsChordsAboveAndBelow) {
  // A square hole in a square: its left and right corners shoot rays to the
  // outer ring's bottom and top.
  Trapezoidalization t;
  ASSERT_TRUE(t.init(regionOf(kTrapezoidSquare, {{{4, 4}, {4, 6}, {6, 6}, {6, 4}}})));
  t.decompose(true, true);
  EXPECT_EQ(countInserted(t), 4u);
  // Outer ring and hole bring eight vertices, so the inserted ones start at index 8: (4, 0), (6,
  // 0), (4, 10) and (6, 10) in some order.
  for (size_t i = 8; i < t.mVertices.size(); ++i) {
    const auto& v = t.mVertices[i];
    EXPECT_TRUE(v.x == 4 || v.x == 6);
    EXPECT_TRUE(v.y == 0 || v.y == 10);
    // On two bools, being unequal means that exactly one of them is set.
    EXPECT_NE(v.hasUp, v.hasDown) << "one link towards the hole";
  }
}

TEST(TrapezoidalizationTest, QuarterTurnsAndReversal) {
  Trapezoidalization t;
  ASSERT_TRUE(t.init(regionOf(kTrapezoidLShape)));
  t.mTop = 4;
  t.mBottom = 0;
  t.mHasTopBottom = true;
  t.mLeft = 5;
  t.mRight = 1;
  // The left and right indices are filled in but marked unset, which shows that a turn carries the
  // flags along separately from the indices.
  t.mHasLeftRight = false;

  Trapezoidalization turned = t;
  turned.rotateClockwise();
  EXPECT_EQ(turned.mVertices[1].x, 0);
  // A clockwise quarter turn maps (x, y) to (y, -x), so vertex 1 goes from (10, 0) to (0, -10).
  EXPECT_EQ(turned.mVertices[1].y, -10);
  // The two flags trade places, because what was top and bottom is now right and left.
  EXPECT_TRUE(turned.mHasLeftRight);
  EXPECT_FALSE(turned.mHasTopBottom);
  EXPECT_EQ(turned.mRight, 4u) << "the old top turns to the right";
  EXPECT_EQ(turned.mLeft, 0u);
  EXPECT_EQ(turned.mTop, 5u);
  EXPECT_EQ(turned.mBottom, 1u);

  turned.rotateCounterClockwise();
  for (size_t i = 0; i < t.mVertices.size(); ++i) {
    // Exact comparison is fine here, since a quarter turn only swaps coordinates and changes
    // signs, without rounding.
    EXPECT_EQ(turned.mVertices[i].x, t.mVertices[i].x);
    EXPECT_EQ(turned.mVertices[i].y, t.mVertices[i].y);
  }
  EXPECT_EQ(turned.mTop, t.mTop);
  EXPECT_EQ(turned.mBottom, t.mBottom);
  EXPECT_EQ(turned.mLeft, t.mLeft);
  EXPECT_EQ(turned.mRight, t.mRight);
  EXPECT_EQ(turned.mHasTopBottom, t.mHasTopBottom);
  EXPECT_EQ(turned.mHasLeftRight, t.mHasLeftRight);

  Trapezoidalization reversed = t;
  reversed.reverseOrientation();
  for (size_t i = 0; i < t.mVertices.size(); ++i)
    EXPECT_EQ(reversed.mVertices[t.mVertices[i].next].next, i);
}

TEST(TrapezoidalizationTest, BoundingBoxFromExtremesOrChains) {
  // The L-shape with the top and bottom known: walking the chains between
  // them gives the x-range of each side; without the walk every vertex
  // counts.
  Trapezoidalization t;
  ASSERT_TRUE(t.init(regionOf(kTrapezoidLShape)));
  t.mTop = 4;    // (5, 10)
  t.mBottom = 1; // (10, 0)
  t.mHasTopBottom = true;
  Vector2<double> lo, hi;
  // On this counter-clockwise ring, following next from the top to the bottom walks the left side,
  // and from the bottom to the top the right side. The y range comes from the two extreme
  // vertices.
  t.boundingBox(lo, hi, true);
  EXPECT_EQ(lo.x, 0);  // chain 4, 5, 0
  EXPECT_EQ(hi.x, 10); // chain 1, 2, 3
  EXPECT_EQ(lo.y, 0);
  EXPECT_EQ(hi.y, 10);

  t.mTop = 4;    // (5, 10)
  t.mBottom = 5; // (0, 10): the left chain is vertex 4 alone
  // A chain leaves out the vertex it ends at. Vertex 5 has x = 0, yet it counts only for the right
  // chain, so the lower x stays at 5.
  t.boundingBox(lo, hi, true);
  EXPECT_EQ(lo.x, 5);
  EXPECT_EQ(hi.x, 10);
  t.boundingBox(lo, hi, false);
  EXPECT_EQ(lo.x, 0) << "every vertex counts without the walk";
  EXPECT_EQ(hi.y, 10);

  t.mHasTopBottom = false;
  t.mHasLeftRight = true;
  t.mLeft = 4;  // the lower chain is 4, 5
  t.mRight = 0; // the upper chain is 0, 1, 2, 3
  // The extremes are taken as given and not put in order. Vertex 4 supplies the low x = 5 and
  // vertex 0 the high x = 0; the lower chain gives y = 10 and the upper one y = 5, so the box
  // comes out inverted on both axes.
  t.boundingBox(lo, hi, true);
  EXPECT_EQ(lo.x, 5) << "x comes from the extreme vertices";
  EXPECT_EQ(hi.x, 0);
  EXPECT_EQ(lo.y, 10);
  EXPECT_EQ(hi.y, 5);
  t.boundingBox(lo, hi, false);
  EXPECT_EQ(lo.y, 0);
  EXPECT_EQ(hi.y, 10);
}

TEST(TrapezoidalizationTest, CompactDropsInsertedVerticesAndLinksButKeepsExtremes) {
  Trapezoidalization t;
  ASSERT_TRUE(t.init(regionOf(kTrapezoidSquare, {{{4, 4}, {4, 6}, {6, 6}, {6, 4}}})));
  t.decompose(true, true);
  ASSERT_EQ(t.mVertices.size(), 12u);
  // Make one inserted vertex an extreme one: it must survive.
  size_t insertedBottom = 0;
  // Finds an inserted vertex on the bottom edge; if several lie there, the last one wins.
  for (size_t i = 8; i < t.mVertices.size(); ++i)
    if (t.mVertices[i].y == 0)
      insertedBottom = i;
  t.mBottom = insertedBottom;
  t.mTop = 2;
  t.mHasTopBottom = true;

  Trapezoidalization c;
  t.compact(c);
  // The eight original corners plus the one inserted vertex that serves as the bottom.
  ASSERT_EQ(c.mVertices.size(), 9u);
  EXPECT_TRUE(c.mHasTopBottom);
  EXPECT_FALSE(c.mHasLeftRight);
  // Positions shift when vertices are dropped, so mBottom and mTop must be renumbered. The test
  // therefore looks at the coordinates behind them, not at the index values.
  EXPECT_EQ(c.mVertices[c.mBottom].y, 0);
  EXPECT_TRUE(c.mVertices[c.mBottom].inserted);
  EXPECT_EQ(c.mVertices[c.mTop].x, 10);
  EXPECT_EQ(c.mVertices[c.mTop].y, 10);
  EXPECT_EQ(countLinks(c), 0u);
  // Two rings, each a cycle of consecutive positions.
  EXPECT_EQ(c.mVertices[4].next, 0u);
  // The kept vertex lengthens the outer ring to positions 0 to 4, which moves the hole to 5 to 8.
  EXPECT_EQ(c.mVertices[8].next, 5u);
  for (size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 7u})
    EXPECT_EQ(c.mVertices[i].next, i + 1);
}

/// Records what the recursion hands over.
class RecordingLeaf : public Trapezoidalization::RecursionLeaf {
public:
  struct TrapezoidCall {
    // A copy, because the recursion passes its trapezoid by reference and the tests read it after
    // the call has ended.
    Trapezoidalization quad;
    size_t indices[4];
    bool rotated;
  };
  std::vector<TrapezoidCall> trapezoids;
  size_t pieces = 0;

  void processTrapezoid(const Trapezoidalization& quad, size_t a, size_t b, size_t c, size_t d, bool rotated) override {
    trapezoids.push_back({quad, {a, b, c, d}, rotated});
  }
  void processPiece(const Trapezoidalization&) override { ++pieces; }
  // Answers true for each query, so this leaf never turns down a part of the search.
  bool isPromising(const Trapezoidalization&, bool) override { return true; }
};

TEST(TrapezoidalizationTest, SplitLineCrossingPairsAndTheTrapezoidLeaf) {
  struct Case {
    const char* what;
    Points outer;
    std::vector<Points> holes;
    double splitX;
    std::vector<std::pair<size_t, size_t>> pairs;
  };
  // An edge is named by the index of its start vertex, and pairs run from top to bottom. In the
  // square with a hole, the line x = 5 meets the outer top edge 2, the hole's top edge 5, the
  // hole's bottom edge 7 and the outer bottom edge 0. The pairs {2, 5} and {7, 0} are thus the
  // stretches inside the region.
  const Case cases[] = {
      {"rectangle", {{0, 0}, {8, 0}, {8, 3}, {0, 3}}, {}, 4, {{2, 0}}},
      {"quad", {{0, 0}, {10, 1}, {9, 6}, {1, 5}}, {}, 5, {{2, 0}}},
      {"square with a hole", kTrapezoidSquare, {{{4, 4}, {4, 6}, {6, 6}, {6, 4}}}, 5, {{2, 5}, {7, 0}}},
  };
  for (const Case& c : cases) {
    Trapezoidalization t;
    ASSERT_TRUE(t.init(regionOf(c.outer, c.holes))) << c.what;
    // The split lies between the middle x values: 0 and 8 give 4, and the quad's 0, 1, 9, 10 give
    // 5, halfway between 1 and 9.
    EXPECT_EQ(t.medianSplitX(), c.splitX) << c.what;
    std::vector<Trapezoidalization::CrossingPair> pairs;
    t.crossingEdgePairs(t.medianSplitX(), pairs);
    ASSERT_EQ(pairs.size(), c.pairs.size()) << c.what;
    for (size_t i = 0; i < pairs.size(); ++i) {
      EXPECT_EQ(pairs[i].upper, c.pairs[i].first) << c.what;
      EXPECT_EQ(pairs[i].lower, c.pairs[i].second) << c.what;
    }
  }

  Trapezoidalization rectangle;
  ASSERT_TRUE(rectangle.init(regionOf({{0, 0}, {8, 0}, {8, 3}, {0, 3}})));
  RecordingLeaf leaf;
  // The pair names the top edge 2 and the bottom edge 0 of the rectangle; the last argument must
  // reach the leaf unchanged as rotated.
  rectangle.processTrapezoidLeaf({2, 0}, leaf, true);
  ASSERT_EQ(leaf.trapezoids.size(), 1u);
  const auto& call = leaf.trapezoids[0];
  // The four indices point into the handed-over quad, not into the rectangle. The first two, 0 and
  // 2, are opposite corners, and so are 1 and 3.
  EXPECT_EQ(call.indices[0], 0u);
  EXPECT_EQ(call.indices[1], 2u);
  EXPECT_EQ(call.indices[2], 1u);
  EXPECT_EQ(call.indices[3], 3u);
  EXPECT_TRUE(call.rotated);
  // The start and end of the upper edge, then the start and end of the lower edge, which again
  // makes a counter-clockwise ring.
  const double expected[4][2] = {{8, 3}, {0, 3}, {0, 0}, {8, 0}};
  ASSERT_EQ(call.quad.mVertices.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(call.quad.mVertices[i].x, expected[i][0]);
    EXPECT_EQ(call.quad.mVertices[i].y, expected[i][1]);
    EXPECT_EQ(call.quad.mVertices[i].next, (i + 1) % 4);
  }
}

TEST(TrapezoidalizationTest, SplitAlongRecordsStripChordsAndCutsOffPieces) {
  struct Case {
    const char* what;
    Points outer;
    size_t chords;
    // The lowest and highest x of each piece in the order they are returned. The strip around the
    // split line is not among the pieces.
    std::vector<std::pair<double, double>> pieceXRanges;
  };
  // The quad's chords drop from (1, 5) and (9, 6) to its bottom edge; the
  // line x = 5 lies between them, so the strip is the middle trapezoid.
  const Case cases[] = {
      {"rectangle", {{0, 0}, {8, 0}, {8, 3}, {0, 3}}, 0, {}},
      {"quad", {{0, 0}, {10, 1}, {9, 6}, {1, 5}}, 2, {{0, 1}, {9, 10}}},
  };
  for (const Case& c : cases) {
    Trapezoidalization t;
    ASSERT_TRUE(t.init(regionOf(c.outer))) << c.what;
    // Chords must exist before the split, since splitAlong cuts along them; without them the quad
    // would yield no side pieces.
    t.decompose(true, true);
    std::vector<Trapezoidalization::CrossingPair> pairs;
    t.crossingEdgePairs(t.medianSplitX(), pairs);
    std::vector<Trapezoidalization> pieces;
    std::vector<Trapezoidalization::StripChord> chords;
    t.splitAlong(pairs, pieces, chords);
    EXPECT_EQ(chords.size(), c.chords) << c.what;
    for (const auto& chord : chords) {
      // A strip chord holds two indices into t itself, so t has to be kept for as long as its
      // chords are read.
      EXPECT_EQ(t.mVertices[chord.upper].x, t.mVertices[chord.lower].x) << c.what;
      EXPECT_GT(t.mVertices[chord.upper].y, t.mVertices[chord.lower].y) << c.what;
    }
    ASSERT_EQ(pieces.size(), c.pieceXRanges.size()) << c.what;
    for (size_t i = 0; i < pieces.size(); ++i) {
      Vector2<double> lo, hi;
      pieces[i].boundingBox(lo, hi, false);
      // The left piece is the triangle (0, 0), (1, 0.1), (1, 5): one corner of the quad and the
      // two ends of the chord.
      EXPECT_EQ(pieces[i].mVertices.size(), 3u) << c.what << " piece " << i;
      EXPECT_EQ(lo.x, c.pieceXRanges[i].first) << c.what << " piece " << i;
      EXPECT_EQ(hi.x, c.pieceXRanges[i].second) << c.what << " piece " << i;
      EXPECT_EQ(countLinks(pieces[i]), 0u) << "strip chords are dropped";
    }
  }
}

TEST(TrapezoidalizationTest, RecursionHandsTrapezoidsAndPiecesToTheLeaf) {
  // The rectangle is one trapezoid; the quad's strip chords lead to the
  // quarter-turned search and its side triangles to further trapezoids.
  struct Case {
    const char* what;
    Points outer;
    std::vector<Points> holes;
    bool exactlyOneTrapezoid;
  };
  const Case cases[] = {
      {"rectangle", {{0, 0}, {8, 0}, {8, 3}, {0, 3}}, {}, true},
      {"quad", {{0, 0}, {10, 1}, {9, 6}, {1, 5}}, {}, false},
      {"L-shape", kTrapezoidLShape, {}, false},
      {"square with a hole", kTrapezoidSquare, {{{4, 4}, {4, 6}, {6, 6}, {6, 4}}}, false},
  };
  for (const Case& c : cases) {
    Trapezoidalization t;
    ASSERT_TRUE(t.init(regionOf(c.outer, c.holes))) << c.what;
    t.decompose(true, true);
    RecordingLeaf leaf;
    t.recurseX(leaf);
    // An assertion, because the first recorded trapezoid is read further down.
    ASSERT_FALSE(leaf.trapezoids.empty()) << c.what;
    if (c.exactlyOneTrapezoid) {
      EXPECT_EQ(leaf.trapezoids.size(), 1u) << c.what;
      EXPECT_EQ(leaf.pieces, 0u) << c.what;
      EXPECT_FALSE(leaf.trapezoids[0].rotated) << c.what;
    }
  }
}

TEST(TrapezoidalizationTest, RecursionGuardsOnBrokenPieces) {
  // Fills the vertex graph directly, because init would refuse the rings needed here, such as
  // three points on one line.
  auto ring = [](const Points& points) {
    Trapezoidalization t;
    for (size_t i = 0; i < points.size(); ++i) {
      Trapezoidalization::Vertex v;
      v.x = points[i].x;
      v.y = points[i].y;
      v.next = (i + 1) % points.size();
      t.mVertices.push_back(v);
    }
    return t;
  };
  // No width: nothing to split and nothing for the leaf.
  RecordingLeaf leaf;
  ring({{3, 0}, {3, 5}, {3, 2}}).recurseX(leaf);
  ring({{3, 0}, {3, 5}, {3, 2}}).recurseY(leaf);
  EXPECT_TRUE(leaf.trapezoids.empty());
  EXPECT_EQ(leaf.pieces, 0u);

  // Three edges cross x = 5 (a vertical edge does not count): the topmost
  // two pair up, the last one is left over.
  std::vector<Trapezoidalization::CrossingPair> pairs;
  // Edge 3 meets the line at y = 3, edge 1 at y = 2 and edge 0 at y = 0.5, while edge 2 runs along
  // it. Edges that merely end on the line count too, so 3 pairs with 1 and edge 0 remains.
  const Trapezoidalization odd = ring({{0, 0}, {10, 1}, {5, 2}, {5, 3}});
  odd.crossingEdgePairs(5, pairs);
  ASSERT_EQ(pairs.size(), 1u);
  EXPECT_EQ(pairs[0].upper, 3u);
  EXPECT_EQ(pairs[0].lower, 1u);
}

/// The ring through the vertex at \p start, following next, as points.
Points ringAt(const Trapezoidalization& t, const Vector2<double>& start) {
  // The vertex count stands for "not found", as no index can reach it; an unknown start then gives
  // an empty ring.
  size_t first = t.mVertices.size();
  for (size_t i = 0; i < t.mVertices.size() && first == t.mVertices.size(); ++i)
    if (t.mVertices[i].x == start.x && t.mVertices[i].y == start.y)
      first = i;
  Points ring;
  if (first == t.mVertices.size())
    return ring;
  size_t c = first;
  // The size limit ends the walk even if next never returns to the start. The ring then has one
  // point more than the graph has vertices and compares unequal.
  do {
    ring.push_back({t.mVertices[c].x, t.mVertices[c].y});
    c = t.mVertices[c].next;
  } while (c != first && ring.size() <= t.mVertices.size());
  return ring;
}

// Compares coordinates exactly and returns the vertex count if nothing matches, so callers check
// the result before using it as an index.
size_t indexAt(const Trapezoidalization& t, double x, double y) {
  for (size_t i = 0; i < t.mVertices.size(); ++i)
    if (t.mVertices[i].x == x && t.mVertices[i].y == y)
      return i;
  return t.mVertices.size();
}

TEST(TrapezoidalizationTest, HoleRingLandsInThePieceItIsChordLinkedTo) {
  // A notch in the top left adds x values so that the split line x = 10
  // passes left of the hole: the strip runs from the notch's chord at x = 6
  // to the hole's chords at x = 14.
  Trapezoidalization t;
  ASSERT_TRUE(t.init(regionOf({{0, 0}, {20, 0}, {20, 10}, {6, 10}, {6, 9}, {4, 9}, {4, 10}, {0, 10}},
                              {{{14, 4}, {14, 6}, {16, 6}, {16, 4}}})));
  t.decompose(true, true);
  // The distinct x values are 0, 4, 6, 14, 16 and 20, and 10 lies halfway between the middle two.
  EXPECT_EQ(t.medianSplitX(), 10);
  std::vector<Trapezoidalization::CrossingPair> pairs;
  t.crossingEdgePairs(10, pairs);
  // At x = 10 the line meets neither the notch nor the hole, only the top and bottom edges.
  EXPECT_EQ(pairs.size(), 1u);
  std::vector<Trapezoidalization> pieces;
  std::vector<Trapezoidalization::StripChord> chords;
  t.splitAlong(pairs, pieces, chords);
  std::vector<double> chordXs;
  for (const auto& chord : chords)
    chordXs.push_back(t.mVertices[chord.upper].x);
  // Sorted so that the test does not depend on the order in which the chords are recorded.
  std::sort(chordXs.begin(), chordXs.end());
  EXPECT_EQ(chordXs, (std::vector<double>{6, 14, 14}));

  // Three chords but two pieces: both chords at x = 14 end at the hole, so what lies beyond them
  // is connected around it.
  ASSERT_EQ(pieces.size(), 2u);
  const Trapezoidalization& right = pieces[1];
  // One ring: the outer boundary right of the strip and the hole's far side.
  const Points expected = {{20, 0}, {20, 10}, {16, 10}, {14, 10}, {14, 6}, {16, 6}, {16, 4}, {14, 4}, {14, 0}, {16, 0}};
  // From the top edge the ring drops down the upper chord at x = 14, follows the hole through (16,
  // 6) and (16, 4), and leaves by the lower chord. The hole's left edge stays with the strip, so
  // the hole is no longer a ring of its own.
  EXPECT_EQ(ringAt(right, {20, 0}), expected);
  // The hole keeps its chord links to the outer boundary above and below.
  const size_t holeTop = indexAt(right, 16, 6), holeBottom = indexAt(right, 16, 4);
  const size_t outerTop = indexAt(right, 16, 10), outerBottom = indexAt(right, 16, 0);
  ASSERT_LT(holeTop, right.mVertices.size());
  ASSERT_LT(holeBottom, right.mVertices.size());
  // The chords at x = 16 do not border the strip, so they survive the cut, with their links
  // renumbered for the new piece.
  EXPECT_TRUE(right.mVertices[holeTop].hasUp && right.mVertices[holeTop].up == outerTop);
  EXPECT_TRUE(right.mVertices[holeBottom].hasDown && right.mVertices[holeBottom].down == outerBottom);
  EXPECT_EQ(ringAt(pieces[0], {0, 0}), (Points{{0, 0}, {4, 0}, {6, 0}, {6, 9}, {4, 9}, {4, 10}, {0, 10}}));
}

TEST(TrapezoidalizationTest, ExtractVisibleKeepsWhatVerticalLinesFromTheChordReach) {
  // The chord is the bottom edge from (0, 0) to (10, 0); the arm right of
  // x = 10 is out of sight and is cut off along the chord up from (10, 4).
  Trapezoidalization t;
  ASSERT_TRUE(t.init(regionOf({{0, 0}, {10, 0}, {10, 4}, {12, 4}, {12, 8}, {2, 8}, {2, 6}, {0, 6}})));
  t.decompose(true, true);
  // Set after decompose, which appends its vertices, so 0 and 1 are still the two ends of the
  // bottom edge.
  t.mLeft = 0;
  t.mRight = 1;
  t.mHasLeftRight = true;
  Trapezoidalization visible;
  t.extractVisible(visible);
  ASSERT_TRUE(visible.mHasLeftRight);
  EXPECT_EQ(visible.mVertices[visible.mLeft].x, 0);
  EXPECT_EQ(visible.mVertices[visible.mRight].x, 10);
  // The corners (12, 4) and (12, 8) are gone, and the inserted (10, 8) closes the cut. The
  // inserted (2, 0) stays, although nothing is cut off there.
  EXPECT_EQ(ringAt(visible, {0, 0}), (Points{{0, 0}, {2, 0}, {10, 0}, {10, 4}, {10, 8}, {2, 8}, {2, 6}, {0, 6}}));

  // Without vertices and without a known left and right there is no chord to look from, so the
  // target stays empty.
  Trapezoidalization empty, target;
  empty.extractVisible(target);
  EXPECT_TRUE(target.mVertices.empty());
}

// The swept edge test must refuse exactly what the all-pairs test refuses,
// including pairs that only the collinearity tolerance makes meet.
TEST(TrapezoidalizationTest, SweptEdgeTestRefusesWhatEveryPairRefuses) {
  struct Case {
    const char* what;
    Polygon2dWithHoles region;
    bool usable;
  };
  const std::vector<Case> cases = {
      {"square", regionOf(kTrapezoidSquare), true},
      {"bow tie", regionOf({{0, 0}, {10, 0}, {10, 10}, {5, -2}, {0, 10}}), false},
      {"hole corner on the outer edge", regionOf(kTrapezoidSquare, {{{0, 4}, {4, 6}, {4, 4}}}), false},
      {"hole edge along the outer edge", regionOf(kTrapezoidSquare, {{{2, 0}, {2, 3}, {5, 3}, {5, 0}}}), false},
      {"hole crossing the outer ring", regionOf(kTrapezoidSquare, {{{8, 4}, {8, 6}, {12, 6}, {12, 4}}}), false},
      {"two holes overlapping",
       regionOf(kTrapezoidSquare, {{{2, 2}, {2, 5}, {5, 5}, {5, 2}}, {{4, 4}, {4, 7}, {7, 7}, {7, 4}}}), false},
      {"two holes apart",
       regionOf(kTrapezoidSquare, {{{2, 2}, {2, 4}, {4, 4}, {4, 2}}, {{6, 6}, {6, 8}, {8, 8}, {8, 6}}}), true},
      // A repeated point is dropped: no zero-length edge touches its
      // neighbours' neighbours.
      {"repeated point", regionOf({{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}}), true},
      {"repeated closing point", regionOf({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}), true},
      {"points equal after the truncation", regionOf({{0, 0}, {10, 0}, {10.00001, 0.00002}, {10, 10}, {0, 10}}), true},
      {"ring through one point twice", regionOf({{0, 0}, {10, 0}, {5, 5}, {10, 10}, {0, 10}, {5, 5}}), false},
      {"spike back along an edge", regionOf({{0, 0}, {10, 0}, {10, 10}, {10, 5}, {10, 12}, {0, 10}}), false},
      // Millimetre edges in a row are near-collinear under the tolerance;
      // as they do not cross, the ring is usable at every scale.
      {"millimetre ring",
       regionOf({{0, 0}, {0.001, 0}, {0.0015, 0.00025}, {0.002, 0.0005}, {0.002, 0.0014}, {0, 0.0014}}), true},
      {"the same ring in metres", regionOf({{0, 0}, {1, 0}, {1.5, 0.25}, {2, 0.5}, {2, 1.4}, {0, 1.4}}), true},
      // A corner one truncation step above a millimetre edge touches it
      // under the tolerance; a thousand times larger, it does not.
      {"corner a step above a millimetre edge",
       regionOf({{0, 0}, {0.003, 0.001}, {0.003, 0.003}, {0.002, 0.0008}, {0, 0.003}}), false},
      {"the same corner in metres", regionOf({{0, 0}, {3, 1}, {3, 3}, {2, 0.8}, {0, 3}}), true},
      // Near-collinear corners whose tolerance classes differ from their
      // neighbours' (a footprint's sliver): no edge crosses another.
      {"near-collinear sliver",
       regionOf({{30.754233602011851, -70.189943003679929},
                 {30.764645607530905, -70.184963183626166},
                 {30.769343721533222, -70.182715517350175},
                 {31.506954327083641, -69.824652576881803},
                 {38.898290976667916, -65.632008880251092}}),
       true},
  };
  for (const Case& c : cases) {
    Trapezoidalization all, swept;
    // The comparison of all pairs is the reference. Checking both modes against the table also
    // shows when the two are wrong in the same way.
    EXPECT_EQ(all.init(c.region, Trapezoidalization::EdgePairs::AllPairs), c.usable) << c.what;
    EXPECT_EQ(swept.init(c.region, Trapezoidalization::EdgePairs::Nearby), c.usable) << c.what;
  }

  // Random rings on grids from the truncation's 1e-4 up to whole units:
  // star-shaped ones with notches and repeated points, and jagged walks
  // that cross themselves, with small holes here and there.
  std::mt19937 random(4817);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  int usable = 0, refused = 0;
  for (int round = 0; round < 3000; ++round) {
    // The cast yields 0 to 4, hence grids of 1e-4, 1e-3, 1e-2, 0.1 and 1.
    const double grid = std::pow(10.0, -4 + static_cast<int>(unit(random) * 5));
    const int n = 3 + static_cast<int>(unit(random) * 14);
    const bool star = unit(random) < 0.6;
    // Rounds to the nearest multiple of 1e-4, to remove the noise that the grid arithmetic leaves
    // behind.
    auto snap = [&](double v) { return std::round(v / 1e-4) * 1e-4; };
    auto ringAt = [&](double cx, double cy, double scale, int count) {
      Points ring;
      for (int i = 0; i < count; ++i) {
        // The shift stays below 0.8 of a step, so the angles keep rising and a star ring goes
        // round its centre once.
        const double angle = 2 * M_PI * (i + (star ? 0.8 * unit(random) : 0.0)) / count;
        const double radius = star ? scale * (0.3 + 0.7 * unit(random)) : scale * 2 * unit(random);
        // A jagged walk ignores the even spacing and draws a new angle for each point, which is
        // what makes its edges cross.
        const double a = star ? angle : 2 * M_PI * unit(random);
        ring.push_back({snap(cx + std::round(radius * std::cos(a) / grid) * grid),
                        snap(cy + std::round(radius * std::sin(a) / grid) * grid)});
        // About one point in twenty is doubled, to exercise the dropping of repeated points.
        if (unit(random) < 0.05)
          ring.push_back(ring.back());
      }
      // Twice the signed area, summed over the edges: positive for counter-clockwise rings, for
      // example +2 for the unit square. Only its sign is used.
      double twice = 0;
      for (size_t i = 0; i < ring.size(); ++i) {
        const auto& p = ring[i];
        const auto& q = ring[(i + 1) % ring.size()];
        twice += p.x * q.y - p.y * q.x;
      }
      return std::make_pair(ring, twice);
    };
    const double scale = grid * (5 + 40 * unit(random));
    auto outer = ringAt(0, 0, scale, n);
    // Outer rings are turned counter-clockwise and holes clockwise. Otherwise init could refuse a
    // ring for its direction alone, and the edge tests would have less to decide.
    if (outer.second < 0)
      std::reverse(outer.first.begin(), outer.first.end());
    std::vector<Points> holes;
    const int holeCount = static_cast<int>(unit(random) * 3);
    for (int h = 0; h < holeCount; ++h) {
      // Holes have a fifth of the outer scale and centres within half of it from the origin, so
      // some lie inside while others cross the outline or each other.
      auto hole = ringAt(scale * (unit(random) - 0.5), scale * (unit(random) - 0.5), scale * 0.2, 3 + h);
      if (hole.second > 0)
        std::reverse(hole.first.begin(), hole.first.end());
      holes.push_back(hole.first);
    }
    const Polygon2dWithHoles region = regionOf(outer.first, holes);
    Trapezoidalization all, swept;
    const bool expected = all.init(region, Trapezoidalization::EdgePairs::AllPairs);
    // Stops at the first disagreement and prints the round and grid needed to find the ring again.
    ASSERT_EQ(swept.init(region, Trapezoidalization::EdgePairs::Nearby), expected)
        << "round " << round << " grid " << grid;
    (expected ? usable : refused) += 1;
  }
  // Both answers are common, so the comparison means something.
  EXPECT_GT(usable, 300);
  // Each answer must come up in more than a tenth of the 3000 rounds; changes to the ring
  // generator have to keep that balance.
  EXPECT_GT(refused, 300);
}

} // namespace trapezoidalization_test
