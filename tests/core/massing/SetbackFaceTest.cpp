//===- tests/core/massing/SetbackFaceTest.cpp - The setback kernel --------===//
#include "core/massing/SetbackFace.h"

#include "SetbackFixture.h"

#include "core/derivation/AutoTags.h"
#include "core/massing/SetbackSideWalk.h"
#include "core/massing/SetbackTolerances.h"

#include "util/TagSetTable.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <stdexcept>
#include <string>

namespace {

using massingtest::flatFace;
using massingtest::kSquare;
using massingtest::P2;
using massingtest::Ring2;
using massingtest::setArea;
using massingtest::Setback;
namespace bpu = util::BoostPolygonUtils;

const double kTol = massingtest::gridTolerance(40.0);

double stripArea(const massing::SetbackFace& face, uint32_t edge) {
  const auto found = face.mEdgeStrips.find(edge);
  if (found == face.mEdgeStrips.end() || !found->second.mStrip)
    return 0.0;
  return setArea(*found->second.mStrip);
}

/// The bounding box of a polygon set in units: min x, min y, max x, max y.
std::array<double, 4> setBox(const bpu::PolygonSet& set) {
  std::array<double, 4> box{1e300, 1e300, -1e300, -1e300};
  for (const bpu::GridPolygon& polygon : set)
    for (const bpu::GridPoint& p : polygon.mOuter) {
      box[0] = std::min(box[0], p.x * bpu::kGridStep);
      box[1] = std::min(box[1], p.y * bpu::kGridStep);
      box[2] = std::max(box[2], p.x * bpu::kGridStep);
      box[3] = std::max(box[3], p.y * bpu::kGridStep);
    }
  return box;
}

// Test that a front strip of a square is the rectangle along the edge: the
// 90-degree corners let the walk follow the side edges to the offset line.
TEST(SetbackFace, SquareFrontStripAndRemainder) {
  Setback s(flatFace(kSquare));
  s.take(0, {0});
  s.run({2.0});
  ASSERT_EQ(1u, s.face->mEdgeStrips.size());
  EXPECT_NEAR(20.0, stripArea(*s.face, 0), kTol);
  const auto box = setBox(*s.face->mEdgeStrips.at(0).mStrip);
  EXPECT_NEAR(0.0, box[0], 1e-3);
  EXPECT_NEAR(0.0, box[1], 1e-3);
  EXPECT_NEAR(10.0, box[2], 1e-3);
  EXPECT_NEAR(2.0, box[3], 1e-3);
  ASSERT_TRUE(s.face->mRemainder);
  EXPECT_NEAR(80.0, setArea(*s.face->mRemainder), kTol);
  EXPECT_NEAR(80.0, s.face->remainderArea(), kTol);
}

// Test that both strips of two adjacent edges hold the corner square and the
// group asked first keeps it.
TEST(SetbackFace, EarlierGroupKeepsTheCorner) {
  Setback s(flatFace(kSquare), 2);
  s.take(0, {1});
  s.take(1, {0});
  s.run({2.0, 2.0});
  EXPECT_NEAR(20.0, stripArea(*s.face, 0), kTol);
  EXPECT_NEAR(20.0, stripArea(*s.face, 1), kTol);
  EXPECT_NEAR(64.0, s.face->remainderArea(), kTol);
  std::unique_ptr<util::Mesh> first = s.face->groupMesh(0, nullptr);
  std::unique_ptr<util::Mesh> second = s.face->groupMesh(1, nullptr);
  ASSERT_TRUE(first && second);
  EXPECT_NEAR(20.0, first->getArea(), kTol);
  EXPECT_NEAR(16.0, second->getArea(), kTol);
  const util::BoundingBox* box = second->getBoundingBox();
  EXPECT_NEAR(8.0, (*box)[3], 1e-3);
}

// Test that two edges of one perimeter leaf share a 135-degree corner along
// its bisector, while without the mitre the first strip follows the next
// edge to the offset line.
TEST(SetbackFace, MitreSplitsTheCornerOfOneGroup) {
  const Ring2 ring{{0, 0}, {10, 0}, {15, 5}, {15, 15}, {0, 15}};
  const double tan225 = std::tan(3.141592653589793 / 8.0);
  for (const bool mitre : {true, false}) {
    SCOPED_TRACE(mitre);
    Setback s(flatFace(ring));
    s.take(0, {0, 1});
    s.run({2.0, 2.0}, mitre);
    const double expected = mitre ? (10.0 + 10.0 - 2.0 * tan225) : (10.0 + 12.0);
    EXPECT_NEAR(expected, stripArea(*s.face, 0), kTol);
    const bpu::PolygonSet overlap =
        bpu::booleanOp(*s.face->mEdgeStrips.at(0).mStrip, *s.face->mEdgeStrips.at(1).mStrip, bpu::kIntersection, 8);
    if (mitre)
      EXPECT_NEAR(0.0, setArea(overlap), kTol);
    else
      EXPECT_GT(setArea(overlap), 0.5);
  }
}

// Test that collinear edges with equal distances meet on the perpendicular
// at their shared corner, whose inner end survives the clean-up.
TEST(SetbackFace, CollinearEdgesMeetOnThePerpendicular) {
  Setback s(flatFace({{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}}));
  s.take(0, {0, 1});
  s.run({2.0, 2.0});
  EXPECT_NEAR(10.0, stripArea(*s.face, 0), kTol);
  EXPECT_NEAR(10.0, stripArea(*s.face, 1), kTol);
  ASSERT_EQ(1u, s.face->mCornerPoints.size());
  EXPECT_NEAR(5.0, s.face->mCornerPoints[0].x, 1e-9);
  EXPECT_NEAR(2.0, s.face->mCornerPoints[0].y, 1e-9);
  std::unique_ptr<util::Mesh> group = s.face->groupMesh(0, nullptr);
  ASSERT_TRUE(group);
  bool kept = false;
  for (const util::MeshFace& f : group->mFaces)
    for (uint32_t v : f.mVertexIndices)
      kept = kept ||
             (std::fabs(group->mVertexCoords[v].x - 5.0) < 1e-3 && std::fabs(group->mVertexCoords[v].y - 2.0) < 1e-3);
  EXPECT_TRUE(kept);
}

// Test the distance rules: below 0.0008 nothing is set back, a later group
// overwrites an earlier one's distance, the global index starts at
// firstEdge, negative distances count as 0 and growth stops at the maximum.
TEST(SetbackFace, DistancesFollowTheGlobalIndexAndTheLaterGroup) {
  Setback s(flatFace(kSquare), 2, 4);
  s.face->mGroupEdges[0] = {0, 1};
  s.face->mGroupEdges[1] = {1, 2, 3};
  massing::SetbackParams params;
  params.mDistances = {9, 9, 9, 9, 2.0, 3.0, 0.0007, -1.0};
  s.face->computeDistances(params, 0.0);
  ASSERT_EQ(2u, s.face->mEdgeStrips.size());
  EXPECT_EQ(2.0, s.face->mEdgeStrips.at(0).mDistance);
  EXPECT_EQ(3.0, s.face->mEdgeStrips.at(1).mDistance);

  params.mDistances = {9, 9, 9, 9, 2.0};
  params.mDefaultDistance = 1.0;
  params.mMaxDistances = {0, 0, 0, 0, 2.5};
  s.face->computeDistances(params, 1.0);
  EXPECT_EQ(2.5, s.face->mEdgeStrips.at(0).mDistance);
  EXPECT_EQ(2.0, s.face->mEdgeStrips.at(1).mDistance); // no maximum: d + growth
  s.face->computeDistances(params, 0.0);
  EXPECT_EQ(1.0, s.face->mEdgeStrips.at(3).mDistance);
}

// Test that the hole's prism cuts the strips and the remainder.
TEST(SetbackFace, HoleIsCutOutOfStripsAndRemainder) {
  Setback s(flatFace(kSquare, {{{4, 4}, {4, 6}, {6, 6}, {6, 4}}}));
  ASSERT_EQ(1u, s.face->mHoleCutters.size());
  s.take(0, {0});
  s.run({5.0});
  EXPECT_NEAR(48.0, s.face->remainderArea(), 1e-6);
  std::unique_ptr<util::Mesh> remainderPolygon = s.face->polygonSetToMesh(*s.face->mRemainder);
  ASSERT_TRUE(remainderPolygon);
  std::unique_ptr<util::Mesh> group = s.face->groupMesh(0, remainderPolygon.get());
  ASSERT_TRUE(group);
  EXPECT_NEAR(48.0, group->getArea(), 1e-6);
  std::unique_ptr<util::Mesh> remainder = s.face->remainderMesh(remainderPolygon.get());
  ASSERT_TRUE(remainder);
  EXPECT_NEAR(48.0, remainder->getArea(), 1e-6);
}

// Test the idx entry: the nearest integer modulo the edge count.
TEST(SetbackFace, IndexSelectsModuloTheEdgeCount) {
  struct Case {
    double value;
    uint32_t edge;
  };
  for (const Case& c : {Case{-1.0, 3}, Case{5.0, 1}, Case{2.5, 2}, Case{1.6, 2}, Case{-4.0, 0}}) {
    SCOPED_TRACE(c.value);
    Setback s(flatFace(kSquare));
    s.face->selectEdges(0, massing::kSetbackSelectorIdx, c.value, 0.02, nullptr);
    ASSERT_EQ(1u, s.face->mGroupEdges[0].size());
    EXPECT_EQ(c.edge, s.face->mGroupEdges[0][0]);
  }
  Setback s(flatFace(kSquare), 2);
  s.face->selectEdges(0, massing::kSetbackSelectorIdx, 1.0, 0.02, nullptr);
  s.face->selectEdges(1, massing::kSetbackSelectorIdx, 5.0, 0.02, nullptr);
  EXPECT_TRUE(s.face->mGroupEdges[1].empty()); // taken by the first group
}

// Test that a selector's test is asked once per edge no group has taken.
TEST(SetbackFace, TestsOnlyUntakenEdges) {
  Setback s(flatFace(kSquare), 2);
  std::vector<uint32_t> asked;
  s.face->selectEdges(0, massing::kSetbackSelectorPred, 0.0, -1.0, [&](uint32_t e) {
    asked.push_back(e);
    return e == 1;
  });
  EXPECT_EQ((std::vector<uint32_t>{0, 1, 2, 3}), asked);
  asked.clear();
  s.face->selectEdges(1, massing::kSetbackSelectorPred, 0.0, -1.0, [&](uint32_t e) {
    asked.push_back(e);
    return true;
  });
  EXPECT_EQ((std::vector<uint32_t>{0, 2, 3}), asked);
  EXPECT_EQ((massing::GroupEdges{0, 2, 3}), s.face->mGroupEdges[1]);
}

// Test gap absorption: a short unselected edge between two selected ones
// joins the group when it is at most the gap length long.
TEST(SetbackFace, ShortGapsAreAbsorbed) {
  struct Case {
    double chamfer;
    double gap;
    bool absorbed;
  };
  for (const Case& c : {Case{0.015, massing::kSetbackGapLength, true}, Case{0.025, massing::kSetbackGapLength, false},
                        Case{0.015, -1.0, false}}) {
    SCOPED_TRACE(c.chamfer);
    const double a = c.chamfer / std::sqrt(2.0);
    Setback s(flatFace({{0, 0}, {10 - a, 0}, {10, a}, {10, 10}, {0, 10}}));
    s.face->selectEdges(0, massing::kSetbackSelectorAll, 0.0, c.gap, [](uint32_t e) { return e == 0 || e == 2; });
    EXPECT_EQ(c.absorbed ? (massing::GroupEdges{0, 1, 2}) : (massing::GroupEdges{0, 2}), s.face->mGroupEdges[0]);
  }
}

// Test the whole ring: one face with the remainder as its hole, and nothing
// left for a later group.
TEST(SetbackFace, WholeRingGivesOneFaceWithAHole) {
  Setback s(flatFace(kSquare), 2);
  s.take(0, {0, 1, 2, 3});
  s.run({2.0, 2.0, 2.0, 2.0});
  EXPECT_NEAR(36.0, s.face->remainderArea(), kTol);
  std::unique_ptr<util::Mesh> remainderPolygon = s.face->polygonSetToMesh(*s.face->mRemainder);
  ASSERT_TRUE(remainderPolygon);
  std::unique_ptr<util::Mesh> ring = s.face->groupMesh(0, remainderPolygon.get());
  ASSERT_TRUE(ring);
  EXPECT_TRUE(s.face->mEdgeStrips.empty());
  EXPECT_EQ(1u, ring->getHoleCount(0));
  EXPECT_NEAR(64.0, ring->getArea(), kTol);
  EXPECT_EQ(nullptr, s.face->groupMesh(1, remainderPolygon.get()));
}

// Test the mended failures: a face off the integer grid and a polygon
// boolean that fails every attempt raise errors instead of empty results.
TEST(SetbackFace, OffGridAndFailedBooleansRaise) {
  try {
    Setback s(flatFace({{2e5, 0}, {2e5 + 10, 0}, {2e5 + 10, 10}, {2e5, 10}}));
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string("Setback failed, geometry outside the integer grid!"), e.what());
  }
  Setback s(flatFace(kSquare));
  s.take(0, {0});
  bpu::detail::setBooleanCallHook(
      [](int, const bpu::PolygonSet&, const bpu::PolygonSet&) { throw std::runtime_error("library failure"); });
  try {
    s.run({2.0});
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string("Setback failed, polygon operation failed!"), e.what());
  }
  bpu::detail::setBooleanCallHook(nullptr);
}

} // namespace

namespace {

// Test that a shot running parallel to the offset line raises the error the
// operations report, and that a shot across stops on the offset line or on
// the first outline edge it meets.
TEST(SetbackSideWalk, ShotsAcrossAndAlongTheOffsetLine) {
  const std::vector<P2> outline{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  massing::SetbackSideWalk walk(outline, 0, 2.0, true);
  walk.classify(nullptr);
  size_t step = 0;
  try {
    walk.shoot({10, 0}, {-1, 0}, 1, step);
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string("Setback failed, parallel lines!"), e.what());
  }
  EXPECT_FALSE(walk.shoot({5, 0}, {0, 1}, 1, step));
  EXPECT_NEAR(5.0, walk.mPoints.back().x, 1e-12);
  EXPECT_NEAR(2.0, walk.mPoints.back().y, 1e-12);
  // From (9, 0) towards the upper right: edge 1 (x = 10) comes at y = 1.
  const double r = std::sqrt(0.5);
  EXPECT_TRUE(walk.shoot({9, 0}, {r, r}, 1, step));
  EXPECT_EQ(1u, step);
  EXPECT_NEAR(10.0, walk.mPoints.back().x, 1e-12);
  EXPECT_NEAR(1.0, walk.mPoints.back().y, 1e-12);
}

} // namespace
