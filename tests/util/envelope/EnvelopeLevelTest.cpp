//===- util/envelope/EnvelopeLevelTest.cpp - One level step ---------------===//
#include "util/envelope/Envelope.h"

#include "util/envelope/EnvelopeFixtures.h"

#include <gtest/gtest.h>

namespace {

using namespace vrdtest::envelope;
using util::Vector3;

// Tests the level sweep that builds an envelope upwards: a piece of the footprint at one level is
// advanced to the next event, which leaves side faces on the piece and puts what remains into the
// following level. The helpers set up level 0 with a single root piece whose edge ids match the
// ring, plus one height group, so advanceEnvelopePiece can be called one step at a time. Later
// tests run the whole sweep through runEnvelope with seams that drop faces or repeat a piece, to
// check how it ends when a step goes wrong.
util::EnvelopeLevels rootLevel(const std::vector<std::pair<double, double>>& ring) {
  const util::Mesh lot = makeFootprint(ring);
  util::EnvelopeLevels levels(1);
  util::EnvelopeLevelEntry root;
  root.mPiece = lot.extractFaceTransformed(0, util::Matrix<double>());
  for (uint32_t i = 0; i < ring.size(); ++i)
    root.mEdgeIds.push_back(i);
  levels[0].push_back(std::move(root));
  return levels;
}

// With a single group there is no later height at which the angles change, so a step can end only
// at the maximum height, at its own limit or where the sides meet.
std::vector<util::EnvelopeHeightGroup> oneGroup(size_t slots, double angle) {
  std::vector<util::EnvelopeHeightGroup> groups(1);
  groups[0].mAngles.assign(slots, angle);
  return groups;
}

// One vertex stands for the whole piece. This holds only because the tests using it start from a
// flat lot and sweep along +y, which keeps each piece level.
double pieceHeight(const util::EnvelopeLevelEntry& entry) {
  return entry.mPiece->mVertexCoords[0].y;
}

TEST(EnvelopeLevel, VerticalWallRisesTwentyPerStep) {
  util::EnvelopeLevels levels = rootLevel(rectangle(10, 10));
  const std::vector<double> angles(4, 90.0);
  const auto groups = oneGroup(4, 90.0);
  // A step between vertical walls rises by at most 20, and the maximum of 50 cuts the third one
  // short: 0 to 20, 20 to 40, then 50 instead of 60. Only that last piece is marked as top.
  const double expected[] = {20, 40, 50};
  for (size_t k = 0; k < 3; ++k) {
    ASSERT_EQ(levels[k].size(), 1u);
    ASSERT_FALSE(levels[k][0].mIsTop);
    EXPECT_EQ(util::advanceEnvelopePiece(levels, k, 0, 50, angles, groups, Vector3<double>(0, 1, 0), nullptr), 0);
    ASSERT_EQ(levels.size(), k + 2);
    ASSERT_EQ(levels[k + 1].size(), 1u);
    EXPECT_NEAR(pieceHeight(levels[k + 1][0]), expected[k], 1e-9);
    EXPECT_EQ(levels[k + 1][0].mIsTop, k == 2);
    ASSERT_TRUE(levels[k][0].mSideFaces);
    EXPECT_EQ(levels[k][0].mSideFaces->mFaces.size(), 4u);
  }
}

TEST(EnvelopeLevel, RectangleClosesAlongARidge) {
  util::EnvelopeLevels levels = rootLevel(rectangle(20, 10));
  const std::vector<double> angles(4, 45.0);
  EXPECT_EQ(util::advanceEnvelopePiece(levels, 0, 0, 100, angles, oneGroup(4, 45.0), Vector3<double>(0, 1, 0), nullptr),
            0);
  // Nothing is left above the ridge, and the sweep may show that either by adding no level or by
  // adding an empty one. The test accepts both.
  EXPECT_TRUE(levels.size() == 1 || levels[1].empty());
  ASSERT_TRUE(levels[0][0].mSideFaces);
  const util::Mesh& sides = *levels[0][0].mSideFaces;
  ASSERT_EQ(sides.mFaces.size(), 4u);
  // The short sides 1 and 3 end as triangles at the ridge height 5.
  EXPECT_EQ(sides.mFaces[1].getCornerCount(), 3u);
  EXPECT_EQ(sides.mFaces[3].getCornerCount(), 3u);
  // The first two corners of a side face are its lower edge, so the check starts at the third. The
  // long sides lie 10 apart and lean in at 45 degrees, which brings them together at height 5.
  for (const auto& face : sides.mFaces)
    for (size_t c = 2; c < face.getCornerCount(); ++c)
      EXPECT_NEAR(sides.mVertexCoords[face.mVertexIndices[c]].y, 5.0, 1e-9);
}

// All four sides reach the middle at the same height, so no ridge edge remains and each side must
// close as a triangle, without a doubled corner at the apex.
TEST(EnvelopeLevel, SquarePyramidClosesInOnePoint) {
  util::EnvelopeLevels levels = rootLevel(rectangle(10, 10));
  EXPECT_EQ(util::advanceEnvelopePiece(levels, 0, 0, 100, std::vector<double>(4, 45.0), oneGroup(4, 45.0),
                                       Vector3<double>(0, 1, 0), nullptr),
            0);
  EXPECT_TRUE(levels.size() == 1 || levels[1].empty());
  const util::Mesh& sides = *levels[0][0].mSideFaces;
  for (const auto& face : sides.mFaces)
    EXPECT_EQ(face.getCornerCount(), 3u);
}

TEST(EnvelopeLevel, MaximumBelowTheFirstEventMakesTops) {
  util::EnvelopeLevels levels = rootLevel(rectangle(10, 10));
  // The sides would first meet at height 5, so the limit of 1.5 comes first. What remains is a
  // square of side 10 - 2 * 1.5 = 7, which must be kept as a flat top.
  util::advanceEnvelopePiece(levels, 0, 0, 1.5, std::vector<double>(4, 45.0), oneGroup(4, 45.0),
                             Vector3<double>(0, 1, 0), nullptr);
  ASSERT_EQ(levels.size(), 2u);
  ASSERT_EQ(levels[1].size(), 1u);
  EXPECT_TRUE(levels[1][0].mIsTop);
  EXPECT_NEAR(pieceHeight(levels[1][0]), 1.5, 1e-12);
}

TEST(EnvelopeLevel, NextHeightGroupEndsTheStep) {
  util::EnvelopeLevels levels = rootLevel(rectangle(10, 10));
  auto groups = buildHeightGroups({3, 0, 0, 0}, {45, 90, 90, 90});
  ASSERT_EQ(groups.size(), 2u);
  // The base heights 3 and 0 give two groups, and the sweep starts with the angles of the lower
  // one. It has to stop at 3, before the limit of 10, so that the next step can use the angles of
  // group 1.
  util::advanceEnvelopePiece(levels, 0, 0, 10, groups[0].mAngles, groups, Vector3<double>(0, 1, 0), nullptr);
  ASSERT_EQ(levels.size(), 2u);
  EXPECT_NEAR(pieceHeight(levels[1][0]), 3.0, 1e-12);
  EXPECT_EQ(levels[1][0].mHeightGroup, 1u);
}

TEST(EnvelopeLevel, CollinearEdgesAreSeparatedNotIntersected) {
  // A square with an extra corner halfway along its first edge.
  const std::vector<std::pair<double, double>> ring{{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}};
  util::EnvelopeLevels levels = rootLevel(ring);
  const util::Mesh& piece = *levels[0][0].mPiece;
  const auto planes = util::createSidePlanesMesh(piece, std::vector<double>(5, 45.0), {0, 1, 2, 3, 4},
                                                 Vector3<double>(0, 1, 0), nullptr);
  std::vector<uint32_t> problems;
  // Edges 0 and 1 lie on one line and have the same angle, so their side planes coincide and have
  // no line of intersection to trim along. Meeting at exactly x = 5 from both sides shows that the
  // faces neither overlap nor leave a gap.
  const auto trimmed = util::bicutSidePlanes(piece, *planes, 0.999, problems);
  EXPECT_TRUE(problems.empty());
  // Face 0 ends and face 1 starts on the vertical plane x = 5.
  const auto& f0 = trimmed->mFaces[0];
  const auto& f1 = trimmed->mFaces[1];
  double maxX0 = -1e9, minX1 = 1e9;
  for (auto v : f0.mVertexIndices)
    maxX0 = std::max(maxX0, trimmed->mVertexCoords[v].x);
  for (auto v : f1.mVertexIndices)
    minX1 = std::min(minX1, trimmed->mVertexCoords[v].x);
  EXPECT_NEAR(maxX0, 5.0, 1e-9);
  EXPECT_NEAR(minX1, 5.0, 1e-9);
  // End to end the pyramid keeps its volume.
  const EnvelopeRun run =
      runEnvelope(makeFootprint(ring), 100, std::vector<double>(5, 0.0), std::vector<double>(5, 45.0));
  ASSERT_TRUE(run.mResult);
  EXPECT_TRUE(isClosedAndConsistent(*run.mResult));
  // The extra corner must not change the shape: base 100 times height 5 divided by 3, as for the
  // plain square.
  EXPECT_NEAR(signedVolume(*run.mResult), 500.0 / 3.0, 1e-9);
}

TEST(EnvelopeLevel, RidgeSearchAnswersTheSentinelForFewFaces) {
  util::Mesh two(
      "x", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
      std::vector<util::MeshFace>{util::MeshFace(util::IndexList{0, 1, 2}), util::MeshFace(util::IndexList{0, 2, 3})});
  EXPECT_EQ(util::findLowestRidgeHit(two), 100000.0);
}

struct SeamScope {
  // Unlike a copy, this keeps the address of the caller's object, so the seams must be declared
  // before the scope and outlive it.
  explicit SeamScope(const util::EnvelopeSeams& seams) { util::setEnvelopeSeamsForTesting(&seams); }
  ~SeamScope() { util::setEnvelopeSeamsForTesting(nullptr); }
};

TEST(EnvelopeLevel, TrimmingThatLosesFacesFailsOnlyAtLevelZero) {
  const util::Mesh lot = makeFootprint(rectangle(10, 10));
  int calls = 0;
  util::EnvelopeSeams seams;
  int dropAt = 0;
  seams.mAfterBicut = [&](std::unique_ptr<util::Mesh>& trimmed) {
    // The counter runs over all trimming calls of a run, and dropAt picks the one that loses a
    // face. Both are captured by reference, so the second run reuses the same hook after they are
    // set again.
    if (calls++ == dropAt)
      trimmed->mFaces.pop_back();
  };
  {
    SeamScope scope(seams);
    EXPECT_FALSE(runEnvelope(lot, 50, {0, 0, 0, 0}, {90, 90, 90, 90}).mResult);
  }
  // At level 1 the piece becomes a flat top at 20 and the envelope is the
  // box up to there.
  calls = 0;
  dropAt = 1;
  {
    SeamScope scope(seams);
    const EnvelopeRun run = runEnvelope(lot, 50, {0, 0, 0, 0}, {90, 90, 90, 90});
    ASSERT_TRUE(run.mResult);
    EXPECT_TRUE(isClosedAndConsistent(*run.mResult));
    EXPECT_NEAR(signedVolume(*run.mResult), 2000.0, 1e-9);
  }
}

TEST(EnvelopeLevel, StepAtItsOwnHeightEndsAsTop) {
  const util::Mesh lot = makeFootprint(rectangle(10, 10));
  util::EnvelopeSeams seams;
  // Repeating the piece at level 1 gives a step that gains no height. The sweep must close it as a
  // top and still deliver an envelope without a warning.
  seams.mRepeatPiece = [](size_t level) { return level == 1; };
  SeamScope scope(seams);
  const EnvelopeRun run = runEnvelope(lot, 50, {0, 0, 0, 0}, {90, 90, 90, 90});
  ASSERT_TRUE(run.mResult);
  EXPECT_TRUE(run.mWarnings.empty());
}

TEST(EnvelopeLevel, SweepThatNeverEndsHitsTheCap) {
  const util::Mesh lot = makeFootprint(rectangle(10, 10));
  util::EnvelopeSeams seams;
  seams.mRepeatPiece = [](size_t level) { return level >= 1; };
  // With the same-height rule switched off, the piece repeated from level 1 on is never closed as
  // a top. The level cap is then the only thing that ends the loop, and it gives up the result
  // instead of returning a partial one.
  seams.mWithoutSameHeightRule = true;
  SeamScope scope(seams);
  const EnvelopeRun run = runEnvelope(lot, 50, {0, 0, 0, 0}, {90, 90, 90, 90});
  EXPECT_FALSE(run.mResult);
  EXPECT_EQ(run.mWarnings, L"Envelope: the level sweep did not end after 10000 levels.\n");
}

} // namespace
