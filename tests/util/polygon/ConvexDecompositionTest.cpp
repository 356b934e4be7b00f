//===- tests/util/polygon/ConvexDecompositionTest.cpp - Cuts and bridges --===//
#include "util/polygon/ConvexDecomposition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using util::Polygon2d;
using util::Vector2;
using namespace util::Polygon2DUtils;
using Points = std::vector<Vector2<double>>;

const double kNoLimit = std::numeric_limits<float>::max();
const Points kSquare = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
const Points kLShape = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};

Points reversed(Points points) {
  std::reverse(points.begin(), points.end());
  return points;
}

Points scaled(Points points, double factor, Vector2<double> offset = {0, 0}) {
  for (Vector2<double>& p : points)
    p = p * factor + offset;
  return points;
}

std::shared_ptr<Polygon2dWithHoles> region(const Points& outer, const std::vector<Points>& holes = {}) {
  auto r = std::make_shared<Polygon2dWithHoles>();
  r->mOuter = std::make_shared<Polygon2d>(outer);
  for (const Points& hole : holes)
    r->mHoles.push_back(std::make_shared<Polygon2d>(hole));
  return r;
}

ConvexCut makeCut(int vertexRing, size_t edgeStart, size_t vertex, int hitRing, int hitEdge, Vector2<double> hit) {
  ConvexCut cut;
  cut.vertexRing = vertexRing;
  cut.edgeStart = edgeStart;
  cut.vertex = vertex;
  cut.hitRing = hitRing;
  cut.hitEdge = hitEdge;
  cut.hitPoint = hit;
  return cut;
}

std::vector<ConvexCut> candidateList(const Polygon2dWithHoles& r) {
  ConvexCutCandidates candidates;
  collectConvexCuts(r, candidates);
  std::vector<ConvexCut> list;
  for (const auto& [length, cut] : candidates)
    list.push_back(cut);
  return list;
}

// Test the L-shape's two candidates, the choice of the incoming one, and the
// limit: a cut exactly as long as the limit is used.
TEST(ConvexDecomposition, LShapeCandidatesAndChoice) {
  const auto l = region(kLShape);
  ConvexCutCandidates candidates;
  collectConvexCuts(*l, candidates);
  ASSERT_EQ(candidates.size(), 2u);
  auto it = candidates.begin();
  EXPECT_EQ(it->first, 1.0);
  EXPECT_EQ(it->second.vertexRing, -1);
  EXPECT_EQ(it->second.edgeStart, 2u);
  EXPECT_EQ(it->second.vertex, 3u);
  EXPECT_EQ(it->second.hitRing, -1);
  EXPECT_EQ(it->second.hitEdge, 5);
  EXPECT_EQ(it->second.hitPoint, (Vector2<double>{0, 1}));
  ++it;
  EXPECT_EQ(it->first, 1.0);
  EXPECT_EQ(it->second.edgeStart, 3u);
  EXPECT_EQ(it->second.vertex, 3u);
  EXPECT_EQ(it->second.hitEdge, 0);
  EXPECT_EQ(it->second.hitPoint, (Vector2<double>{1, 0}));

  std::vector<ConvexCut> chosen{ConvexCut()};
  for (double limit : {kNoLimit, 1.0}) {
    chooseConvexCuts(candidates, limit, chosen);
    ASSERT_EQ(chosen.size(), 1u) << limit;
    EXPECT_EQ(chosen[0].edgeStart, 2u);
  }
  chooseConvexCuts(candidates, 0.5, chosen);
  EXPECT_TRUE(chosen.empty());

  RegionList out;
  EXPECT_TRUE(decomposeConvex(l, 0.5, out));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0], l);
}

// Test that the L-shape's cut keeps the collinear corner in the first piece
// and that both pieces come out in order, without holes.
TEST(ConvexDecomposition, LShapeRegions) {
  RegionList out;
  EXPECT_TRUE(decomposeConvex(region(kLShape), kNoLimit, out));
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0]->mOuter->mPoints, (Points{{0, 0}, {2, 0}, {2, 1}, {1, 1}, {0, 1}}));
  EXPECT_EQ(out[1]->mOuter->mPoints, (Points{{1, 1}, {1, 2}, {0, 2}, {0, 1}}));
  EXPECT_TRUE(out[0]->mHoles.empty());
  EXPECT_TRUE(out[1]->mHoles.empty());
  EXPECT_EQ(out[0]->mOuter->mSourceFace, nullptr);
}

// Test that a region needing no cut comes out as the same object: a convex
// square, and a clockwise one (its extensions face away from every edge).
TEST(ConvexDecomposition, UncutRegionIsTheInputObject) {
  for (const Points& ring : {kSquare, reversed(kSquare)}) {
    const auto r = region(ring);
    RegionList out{region(kLShape)};
    EXPECT_TRUE(decomposeConvex(r, kNoLimit, out));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], r);
  }
}

// Test the bridge into a centred square hole: the first cut in visiting
// order with a partner from another corner of the hole, applied as one ring
// that visits the bridge points twice.
TEST(ConvexDecomposition, BridgeToAHole) {
  const Points hole = reversed({{1, 1}, {3, 1}, {3, 3}, {1, 3}}); // (1,3), (3,3), (3,1), (1,1)
  const auto r = region(kSquare, {hole});
  ConvexCutCandidates candidates;
  collectConvexCuts(*r, candidates);
  EXPECT_EQ(candidates.size(), 8u);
  std::vector<ConvexCut> chosen;
  chooseConvexCuts(candidates, kNoLimit, chosen);
  ASSERT_EQ(chosen.size(), 2u);
  // The outgoing extension of hole corner 0 runs left from (1,3).
  EXPECT_EQ(chosen[0].vertexRing, 0);
  EXPECT_EQ(chosen[0].edgeStart, 0u);
  EXPECT_EQ(chosen[0].vertex, 0u);
  EXPECT_EQ(chosen[0].hitRing, -1);
  EXPECT_EQ(chosen[0].hitEdge, 3);
  EXPECT_EQ(chosen[0].hitPoint, (Vector2<double>{0, 3}));
  EXPECT_EQ(chosen[1].vertexRing, 0);
  EXPECT_EQ(chosen[1].vertex, 1u);

  RegionList next;
  applyConvexCut(*r, chosen, next, nullptr);
  ASSERT_EQ(next.size(), 1u);
  EXPECT_TRUE(next[0]->mHoles.empty());
  EXPECT_EQ(next[0]->mOuter->mPoints,
            (Points{{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 3}, {1, 3}, {3, 3}, {3, 1}, {1, 1}, {1, 3}, {0, 3}}));

  RegionList out;
  EXPECT_TRUE(decomposeConvex(r, kNoLimit, out));
  double area = 0.0;
  for (const auto& piece : out) {
    EXPECT_TRUE(piece->mHoles.empty());
    for (size_t i = 0; i < piece->mOuter->mPoints.size(); ++i)
      EXPECT_FALSE(piece->mOuter->isReflexCorner(i));
    area += 0.5 * piece->mOuter->signedArea();
  }
  EXPECT_NEAR(area, 12.0, 1e-12);
}

// Test that a bridge from an outer corner walks once around the hole from
// the end of the hit edge and back.
TEST(ConvexDecomposition, BridgeFromAnOuterCorner) {
  const auto r = region(kLShape, {{{0.5, 0.5}, {0.5, 0.6}, {0.6, 0.6}, {0.6, 0.5}}});
  // A made-up cut from corner 3 to hole edge 1, (0.5,0.6)-(0.6,0.6).
  const ConvexCut cut = makeCut(-1, 2, 3, 0, 1, {0.55, 0.6});
  RegionList next;
  applyConvexCut(*r, {cut, cut}, next, nullptr);
  ASSERT_EQ(next.size(), 1u);
  EXPECT_TRUE(next[0]->mHoles.empty());
  EXPECT_EQ(next[0]->mOuter->mPoints, (Points{{0, 0},
                                              {2, 0},
                                              {2, 1},
                                              {1, 1},
                                              {0.55, 0.6},
                                              {0.6, 0.6},
                                              {0.6, 0.5},
                                              {0.5, 0.5},
                                              {0.5, 0.6},
                                              {0.55, 0.6},
                                              {1, 1},
                                              {1, 2},
                                              {0, 2}}));
}

// Test that candidates between holes alone leave the region as it is.
TEST(ConvexDecomposition, OnlyHoleToHoleCuts) {
  const Points a = reversed(scaled(kSquare, 1, {44, 48})), b = reversed(scaled(kSquare, 1, {49, 48}));
  const auto r = region(scaled(kSquare, 25), {a, b});
  std::vector<ConvexCut> chosen;
  ConvexCutCandidates candidates;
  collectConvexCuts(*r, candidates);
  ASSERT_FALSE(candidates.empty());
  EXPECT_LE(candidates.begin()->first, 1.0);
  chooseConvexCuts(candidates, 5.0, chosen);
  EXPECT_TRUE(chosen.empty());
  RegionList out;
  EXPECT_TRUE(decomposeConvex(r, 5.0, out));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0], r);
  EXPECT_EQ(out[0]->mHoles.size(), 2u);
}

// Test which extensions at an outer corner become candidates: a hit on the
// outer ring within 1 degree of the corner's other edge is none (a hole hit
// still is), a miss of the incoming extension skips the corner, a miss of
// the outgoing one only that extension.
TEST(ConvexDecomposition, CandidateRulesAtOuterCorners) {
  // Corner 1 turns clockwise by an angle near 1 degree that counts as
  // reflex while the angle between its extensions and its other edges is at
  // most 1 degree (the two measures differ by rounding only).
  Points shallow;
  for (int k = -3000; k <= 3000 && shallow.empty(); ++k) {
    const double radians = (1.0 + k * 1e-13) * 0.017453292519943295;
    const Points ring = {{0, 0}, {10, 0}, {40, -30 * std::tan(radians)}, {40, 10}, {0, 10}};
    if (Polygon2d(ring).isReflexCorner(1) && util::cornerAngleDegrees(ring[2], ring[1], {40, 0}) <= 1.0)
      shallow = ring;
  }
  ASSERT_FALSE(shallow.empty());
  EXPECT_LE(util::cornerAngleDegrees(shallow[2], shallow[1], {40, 0}), 1.0);
  EXPECT_TRUE(candidateList(*region(shallow)).empty());
  const Points hole = {{24, -0.1}, {24, 0.5}, {26, 0.5}, {26, -0.1}};
  size_t outerToHole = 0;
  for (const ConvexCut& cut : candidateList(*region(shallow, {hole}))) {
    EXPECT_FALSE(cut.vertexRing == -1 && cut.hitRing == -1);
    outerToHole += cut.vertexRing == -1 ? 1 : 0;
  }
  EXPECT_EQ(outerToHole, 1u);

  // The previous corner lies 5e-4 from the left side's line, so the
  // incoming extension finds no facing edge; the outgoing one would hit.
  const Points incomingMisses = {{1 - 3e-4, 0}, {1 + 2e-4, 0}, {1 + 2e-4, 1}, {1, 1}, {1, 2}, {1 - 3e-4, 2}};
  EXPECT_TRUE(candidateList(*region(incomingMisses)).empty());
  // Mirrored: the outgoing extension misses, the incoming one is kept.
  const Points outgoingMisses = {{0, 1 - 3e-4}, {2, 1 - 3e-4}, {2, 1}, {1, 1}, {1, 1 + 2e-4}, {0, 1 + 2e-4}};
  const std::vector<ConvexCut> kept = candidateList(*region(outgoingMisses));
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].edgeStart, 2u);
  EXPECT_EQ(kept[0].hitPoint, (Vector2<double>{0, 1}));
}

// Test where the holes of a cut region go: to the piece holding their first
// point, as the same objects in input order.
TEST(ConvexDecomposition, HolesFollowTheirFirstPoint) {
  const Points big = scaled(kLShape, 10);
  const std::vector<Points> holes = {reversed(scaled(kSquare, 0.5, {3, 14})), reversed(scaled(kSquare, 0.5, {14, 3})),
                                     reversed(scaled(kSquare, 0.5, {3, 3}))};
  const auto r = region(big, holes);
  RegionList next;
  applyConvexCut(*r, {makeCut(-1, 2, 3, -1, 5, {0, 10})}, next, nullptr);
  ASSERT_EQ(next.size(), 2u);
  EXPECT_EQ(next[0]->mHoles, (std::vector<std::shared_ptr<Polygon2d>>{r->mHoles[1], r->mHoles[2]}));
  EXPECT_EQ(next[1]->mHoles, (std::vector<std::shared_ptr<Polygon2d>>{r->mHoles[0]}));
}

// Test that a piece of area 1e-6 or less is dropped after the cut.
TEST(ConvexDecomposition, DropsTinyPieces) {
  // The arm above the cut is 0.001 wide and 0.0009 high: 9e-7.
  const auto r = region({{0, 0}, {2, 0}, {2, 1}, {0.001, 1}, {0.001, 1.0009}, {0, 1.0009}});
  RegionList next;
  applyConvexCut(*r, {makeCut(-1, 2, 3, -1, 5, {0, 1})}, next, nullptr);
  ASSERT_EQ(next.size(), 1u);
  EXPECT_EQ(next[0]->mOuter->mPoints, (Points{{0, 0}, {2, 0}, {2, 1}, {0.001, 1}, {0, 1}}));
}

// Test that of a run of corners closer than 8e-4 to their successors the
// last stays, around the ring's end too.
TEST(ConvexDecomposition, RemoveNearDuplicates) {
  const struct {
    Points in, out;
  } cases[] = {
      {{{0, 0}, {1, 0}, {1.0003, 0}, {1.0006, 0}, {1, 1}}, {{0, 0}, {1.0006, 0}, {1, 1}}},
      {{{0, 0}, {1, 0}, {1, 1}, {0, 3e-4}}, {{0, 0}, {1, 0}, {1, 1}}},
      {{{0, 0}, {1, 0}, {1, 0.0008}}, {{0, 0}, {1, 0}, {1, 0.0008}}},
      {{{5, 5}}, {}},
      {{}, {}},
  };
  for (const auto& c : cases) {
    Points points = c.in;
    util::MeshFace face;
    removeNearDuplicates(points, face, nullptr);
    EXPECT_EQ(points, c.out) << c.in.size();
  }
}

// Test the pass limit: one pass is not enough for the L-shape, and a failed
// run leaves no regions behind.
TEST(ConvexDecomposition, PassLimit) {
  RegionList out;
  EXPECT_FALSE(detail::decomposeConvex(region(kLShape), kNoLimit, out, nullptr, 1));
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(detail::decomposeConvex(region(kLShape), kNoLimit, out, nullptr, 2));
  EXPECT_EQ(out.size(), 2u);
  EXPECT_TRUE(detail::decomposeConvex(region(kSquare), kNoLimit, out, nullptr, 1));
}

} // namespace
