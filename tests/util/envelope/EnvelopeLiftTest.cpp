//===- util/envelope/EnvelopeLiftTest.cpp - Lifting onto non-planar footprints ===//
#include "util/envelope/Envelope.h"

#include "util/TriangleMesh.h"
#include "util/envelope/EnvelopeFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using namespace vrdtest::envelope;
using util::Vector3;

constexpr double kDegree = 0.017453292519943295;

/// The flat footprint of face 0 of \p lot in its local frame.
struct LocalFootprint {
  std::unique_ptr<util::Mesh> mFlat;
  util::Matrix<double> mToLocal;
  std::vector<double> mHeights;
};

LocalFootprint localFootprint(const util::Mesh& lot) {
  LocalFootprint local;
  local.mFlat = util::createLocalFaceMesh(lot, 0, local.mToLocal, local.mHeights);
  return local;
}

util::MeshFace faceOf(const std::vector<uint32_t>& corners) {
  util::MeshFace face;
  for (const uint32_t c : corners)
    face.mVertexIndices.push_back(c);
  return face;
}

TEST(EnvelopeLift, AlongTheNormalEveryVertexRisesByTheHeightBelowIt) {
  // A flat square in y = 0 (its local frame is the identity) whose corner 2
  // lies 2 higher: the box above it rises at corner 2 only.
  const util::Mesh lot = makeFootprint(rectangle(10, 10));
  LocalFootprint local = localFootprint(lot);
  local.mHeights = {0, 0, 2, 0};
  for (const auto& [name, angle, height] :
       std::vector<std::tuple<const char*, double, double>>{{"box", 90.0, 10.0}, {"frustum", 45.0, 2.0}}) {
    SCOPED_TRACE(name);
    const EnvelopeRun flat = runEnvelope(lot, height, {0, 0, 0, 0}, {angle, angle, angle, angle});
    ASSERT_TRUE(flat.mResult);
    const auto lifted =
        util::nonplanarizeEnvelope(*local.mFlat, local.mHeights, Vector3<double>(0, 1, 0), *flat.mResult);
    ASSERT_TRUE(lifted);
    const util::Mesh& before = *flat.mResult;
    ASSERT_EQ(lifted->mVertexCoords.size(), before.mVertexCoords.size());
    EXPECT_EQ(lifted->mName, before.mName);
    EXPECT_EQ(lifted->mTagSets, before.mTagSets);
    ASSERT_EQ(lifted->mFaces.size(), before.mFaces.size());
    for (size_t f = 0; f < before.mFaces.size(); ++f) {
      EXPECT_EQ(lifted->mFaces[f].mVertexIndices, before.mFaces[f].mVertexIndices) << f;
      EXPECT_EQ(lifted->mFaces[f].mTagSet, before.mFaces[f].mTagSet) << f;
    }
    for (size_t v = 0; v < before.mVertexCoords.size(); ++v) {
      const Vector3<double>& p = before.mVertexCoords[v];
      const Vector3<double>& q = lifted->mVertexCoords[v];
      EXPECT_EQ(q.x, p.x) << v;
      EXPECT_EQ(q.z, p.z) << v;
      const double rise = q.y - p.y;
      EXPECT_GE(rise, -1e-12) << v;
      EXPECT_LE(rise, 2.0 + 1e-12) << v;
      if (p.x == 10.0 && p.z == -10.0) {
        EXPECT_EQ(rise, 2.0) << v;
      } else if ((p.x == 0.0 || p.x == 10.0) && (p.z == 0.0 || p.z == -10.0)) {
        EXPECT_EQ(rise, 0.0) << v;
      }
    }
    // The bottom face stands on the footprint's corners.
    for (const uint32_t v : lifted->mFaces[0].mVertexIndices) {
      const Vector3<double>& q = lifted->mVertexCoords[v];
      const double expected = q.x == 10.0 && q.z == -10.0 ? 2.0 : 0.0;
      EXPECT_NEAR(q.y, expected, 1e-12) << v;
    }
    EXPECT_TRUE(isClosedAndConsistent(*lifted));
  }
}

TEST(EnvelopeLift, ObliqueDirectionLandsTheBottomOnTheLiftedFootprint) {
  const util::Mesh lot = makeFootprint(rectangle(10, 8));
  LocalFootprint local = localFootprint(lot);
  local.mHeights = {0, 0.5, 1.5, 0.75};
  const Vector3<double> d(std::sin(20 * kDegree), std::cos(20 * kDegree), 0.0);
  for (const double angle : {90.0, 60.0}) {
    SCOPED_TRACE(angle);
    const std::vector<double> angles(4, angle);
    const EnvelopeRun flat = runEnvelope(lot, 6, {0, 0, 0, 0}, angles, d);
    ASSERT_TRUE(flat.mResult);
    size_t passes = 99;
    const auto lifted = util::nonplanarizeEnvelope(*local.mFlat, local.mHeights, d, *flat.mResult, &passes);
    ASSERT_TRUE(lifted);
    EXPECT_LE(passes, 10u);
    EXPECT_TRUE(isClosedAndConsistent(*lifted));
    EXPECT_GT(signedVolume(*lifted), 0.0);
    const util::Mesh& before = *flat.mResult;
    for (const uint32_t v : lifted->mFaces[0].mVertexIndices) {
      const Vector3<double>& p = before.mVertexCoords[v];
      size_t corner = 4;
      for (size_t c = 0; c < 4; ++c)
        if ((local.mFlat->mVertexCoords[c] - p).length() < 1e-9)
          corner = c;
      ASSERT_LT(corner, 4u) << v;
      const Vector3<double> expected = p + Vector3<double>(0, local.mHeights[corner], 0);
      EXPECT_NEAR((lifted->mVertexCoords[v] - expected).length(), 0.0, 1e-9) << v;
    }
  }
}

TEST(EnvelopeLift, PlanarWithinTheWeldToleranceIsNeverLifted) {
  // Corner 2 raised so that the corners lie at most 7.5e-4 off the face's
  // plane: the bottom stays flat; at 8.5e-4 it lands on the corner.
  for (const auto& [raise, lifted] : std::vector<std::pair<double, bool>>{{1.5e-3, false}, {1.7e-3, true}}) {
    SCOPED_TRACE(raise);
    util::Mesh lot = makeFootprint(rectangle(10, 10));
    lot.mVertexCoords[2].y = raise;
    lot.updateFaceNormals();
    const LocalFootprint local = localFootprint(lot);
    const double highest = *std::max_element(local.mHeights.begin(), local.mHeights.end());
    EXPECT_NEAR(highest, raise / 2, 1e-6);
    const EnvelopeRun run = runEnvelope(lot, 5, {0, 0, 0, 0}, {90, 90, 90, 90});
    ASSERT_TRUE(run.mResult);
    EXPECT_TRUE(isClosedAndConsistent(*run.mResult));
    double nearest = 1e300;
    for (const auto& p : run.mResult->mVertexCoords)
      nearest = std::min(nearest, (p - lot.mVertexCoords[2]).length());
    if (lifted)
      EXPECT_LT(nearest, 1e-12);
    else
      EXPECT_GT(nearest, 1e-4);
  }
}

TEST(EnvelopeLift, NonPlanarFootprintsStandOnTheirCornersEndToEnd) {
  struct Case {
    const char* mName;
    Vector3<double> mDirection;
    double mAngle;
  };
  const Case cases[] = {
      {"along the normal", Vector3<double>(0, 1, 0), 90.0},
      {"sloped along the normal", Vector3<double>(0, 1, 0), 50.0},
      {"oblique", Vector3<double>(std::sin(20 * kDegree), std::cos(20 * kDegree), 0.0), 90.0},
  };
  util::Mesh lot = makeFootprint({{0, 0}, {12, 0}, {12, 5}, {6, 5}, {6, 10}, {0, 10}});
  const double heights[] = {0.0, 0.4, 1.1, 0.3, 0.9, 0.2};
  for (size_t i = 0; i < lot.mVertexCoords.size(); ++i)
    lot.mVertexCoords[i].y = heights[i];
  lot.updateFaceNormals();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mName);
    const std::vector<double> bases(6, 0.0), angles(6, c.mAngle);
    const EnvelopeRun run = runEnvelope(lot, 6, bases, angles, c.mDirection);
    ASSERT_TRUE(run.mResult);
    EXPECT_TRUE(isClosedAndConsistent(*run.mResult));
    EXPECT_GT(signedVolume(*run.mResult), 0.0);
    bool ok = false;
    countAutoTags(*run.mResult, ok);
    EXPECT_TRUE(ok);
    for (const auto& corner : lot.mVertexCoords) {
      double nearest = 1e300;
      for (const auto& p : run.mResult->mVertexCoords)
        nearest = std::min(nearest, (p - corner).length());
      EXPECT_LT(nearest, 1e-9);
    }
  }
}

TEST(EnvelopeLift, PointsIntoCornerAtConvexAndReflexCorners) {
  // An L in y = 0 with normal +y; corner 0 is convex, corner 3 reflex.
  const util::Mesh lot = makeFootprint({{0, 0}, {10, 0}, {10, 4}, {4, 4}, {4, 10}, {0, 10}});
  const util::MeshFace& face = lot.mFaces[0];
  struct Case {
    uint32_t mCorner;
    Vector3<double> mDirection;
    bool mInto;
  };
  const Case cases[] = {
      {0, {1, 0, -1}, true},   // h1, h2 > 0
      {0, {1, 0, 0}, true},    // along the edge: h2 = 0
      {0, {-1, 0, -1}, false}, // h1 < 0
      {0, {1, 0, 1}, false},   // h2 < 0
      {3, {1, 0, 1}, true},    // reflex: h1 >= 0 only
      {3, {-1, 0, -1}, true},  // reflex: h2 >= 0 only
      {3, {1, 0, -1}, false},  // reflex: both < 0, into the missing quadrant
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mCorner << " " << c.mDirection.x << "," << c.mDirection.z);
    EXPECT_EQ(util::pointsIntoCorner(lot.mVertexCoords, face, c.mCorner, c.mDirection), c.mInto);
  }
}

TEST(EnvelopeLift, DistanceToFarEdgesTakesTheNearestPositiveCrossing) {
  const double none = 3.4028234663852886e38;
  const util::Mesh lot = makeFootprint(rectangle(10, 4));
  const util::MeshFace& face = lot.mFaces[0];
  const double r = std::sqrt(0.5);
  // Edge 1-2 lies at x = 10, edge 2-3 at z = -4.
  EXPECT_NEAR(util::distanceToFarEdges(lot.mVertexCoords, face, 0, {r, 0, -r}), 4 * std::sqrt(2.0), 1e-12);
  // Edge 2-3 is parallel to the direction and skipped.
  EXPECT_NEAR(util::distanceToFarEdges(lot.mVertexCoords, face, 0, {1, 0, 0}), 10.0, 1e-12);
  // Behind the corner only: nothing.
  EXPECT_EQ(util::distanceToFarEdges(lot.mVertexCoords, face, 0, {-1, 0, 0}), none);
  // Faces of one or two corners.
  EXPECT_EQ(util::distanceToFarEdges(lot.mVertexCoords, faceOf({0}), 0, {1, 0, 0}), none);
  EXPECT_EQ(util::distanceToFarEdges(lot.mVertexCoords, faceOf({0, 1}), 1, {0, 0, -1}), none);
}

TEST(EnvelopeLift, DistributeLiftRemaindersMovesFreeVerticesAtOnce) {
  // One facing square, corners 0 (0, 0, 0), 1 (10, 0, 0), 2 (10, 0, -10),
  // 3 (0, 0, -10).
  const util::Mesh lot = makeFootprint(rectangle(10, 10));
  const std::vector<util::MeshFace> facing{lot.mFaces[0]};
  const Vector3<double> x(1, 0, 0), minusX(-1, 0, 0);
  struct Case {
    const char* mName;
    std::vector<Vector3<double>> mDirections;
    std::vector<double> mLengths;
    std::vector<double> mApplied;
    size_t mPasses;
  };
  const Case cases[] = {
      // 0 and 1 point out of the face: all at once. 3 points along its
      // outgoing edge into the face with room 10: its whole 3 in pass 1.
      {"free and roomy", {minusX, x, x, x}, {3, 12, 0, 3}, {3, 12, 0, 3}, 2},
      // 1 points into the face with room 10 for 12: it stops 8e-4 short of
      // the far edge, and the next pass finds no room left.
      {"stops short of the far edge", {x, minusX, x, x}, {0, 12, 0, 0}, {0, 10 - 8e-4, 0, 0}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mName);
    size_t passes = 0;
    const std::vector<double> applied =
        util::distributeLiftRemainders(lot.mVertexCoords, facing, c.mDirections, c.mLengths, &passes);
    ASSERT_EQ(applied.size(), 4u);
    for (size_t v = 0; v < 4; ++v)
      EXPECT_NEAR(applied[v], c.mApplied[v], 1e-12) << v;
    EXPECT_EQ(passes, c.mPasses);
  }
}

TEST(EnvelopeLift, HeightBelowAPointBlendsTheFootprintCorners) {
  // Square corners 0-3 and a tessellator-made centre 4.
  auto positions = std::make_unique<util::TriangleMesh::Points>(
      util::TriangleMesh::Points{{0, 0, 0}, {10, 0, 0}, {10, 0, -10}, {0, 0, -10}, {5, 0, -5}});
  auto indices = std::make_unique<util::IndexList>(util::IndexList{0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0, 4});
  const util::TriangleMesh triangles(std::move(positions), nullptr, nullptr, std::move(indices), nullptr);
  const std::vector<double> heights{0, 1, 2, 3};
  const Vector3<double> down(0, -1, 0), up(0, 1, 0);
  struct Case {
    const char* mName;
    Vector3<double> mPoint;
    double mHeight;
  };
  const Case cases[] = {
      {"a footprint corner as it is", {10, 5, 0}, 1.0},
      // In (1, 2, 4) with weights 0.3, 0.3, 0.4; the centre stands in as 1.
      {"a made corner takes the first footprint corner", {8, 3, -5}, 0.3 * 1 + 0.3 * 2 + 0.4 * 1},
      // In (3, 0, 4) the centre stands in as 3.
      {"the first other corner of its own triangle", {2, 1, -5}, 0.3 * 3 + 0.3 * 0 + 0.4 * 3},
      // Outside every triangle: the nearest edge, 1-2, halfway.
      {"a miss takes the nearest edge", {11, 0, -5}, 1.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mName);
    EXPECT_NEAR(util::interpolateFootprintHeight(triangles, heights, c.mPoint, down, up), c.mHeight, 1e-12);
  }
  // Only made corners: vertex 0's height.
  auto farPositions = std::make_unique<util::TriangleMesh::Points>(
      util::TriangleMesh::Points{{0, 0, 0}, {1, 0, 0}, {0, 0, -1}, {5, 0, 5}, {6, 0, 5}, {5, 0, 4}});
  auto farIndices = std::make_unique<util::IndexList>(util::IndexList{3, 4, 5});
  const util::TriangleMesh far(std::move(farPositions), nullptr, nullptr, std::move(farIndices), nullptr);
  EXPECT_NEAR(util::interpolateFootprintHeight(far, {7, 8, 9}, {5.2, 1, 4.8}, down, up), 7.0, 1e-12);
}

} // namespace
