//===- tests/util/skeleton/SkeletonRoofTest.cpp - Hip and gable roofs -----===//
#include "AttemptFilters.h"
#include "CgalSkeletonOracle.h"
#include "RoofFixtures.h"

#include "util/skeleton/SkeletonFailedRT.h"
#include "util/skeleton/SkeletonRoof.h"
#include "util/skeleton/SkeletonSeams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using cgal::RoofType;
using roof_fixtures::countNear;
using roof_fixtures::footprint;
using roof_fixtures::hasFaceThrough;
using roof_fixtures::isVerticalTriangle;
using roof_fixtures::Loop;
using roof_fixtures::makeRoof;
using roof_fixtures::Point3;
using roof_fixtures::Roof;

const Loop kRectangle = {{0, 0, 0}, {4, 0, 0}, {4, 2, 0}, {0, 2, 0}};

using skeleton_attempts::SecondAttemptsOnly;

size_t countCorners(const util::Mesh& mesh, size_t corners) {
  size_t n = 0;
  for (const util::MeshFace& face : mesh.mFaces)
    n += face.mVertexIndices.size() == corners ? 1 : 0;
  return n;
}

// Test the hip roof of a 4 x 2 rectangle at 45 degrees: the ridge at height
// 1 from (1, 1) to (3, 1), two trapezoids and two triangles, no walls.
TEST(SkeletonRoof, HipRectangle) {
  const Roof roof = makeRoof(footprint(kRectangle), RoofType::Hip, 45.0);
  ASSERT_TRUE(roof.mMesh);
  const util::Mesh& m = *roof.mMesh;
  EXPECT_TRUE(roof.mWalls.empty());
  EXPECT_EQ(m.mFaces.size(), 4u);
  EXPECT_EQ(countCorners(m, 4), 2u);
  EXPECT_EQ(countCorners(m, 3), 2u);
  EXPECT_EQ(m.mVertexCoords.size(), 6u);
  EXPECT_EQ(countNear(m, {1, 1, 1}), 1u);
  EXPECT_EQ(countNear(m, {3, 1, 1}), 1u);
  for (const Point3& corner : kRectangle)
    EXPECT_EQ(countNear(m, corner), 1u);
  EXPECT_TRUE(hasFaceThrough(m, {{0, 0, 0}, {4, 0, 0}, {3, 1, 1}, {1, 1, 1}}));
  EXPECT_TRUE(hasFaceThrough(m, {{4, 0, 0}, {4, 2, 0}, {3, 1, 1}}));
  for (const util::MeshFace& face : m.mFaces)
    EXPECT_NEAR(face.mNormal.z, std::cos(3.141592653589793 / 4.0), 1e-12);
}

// Test the gable roof of the same rectangle: the ridge runs from wall to
// wall, and the two wall indices, ascending, name exactly the vertical
// triangles on the short edges.
TEST(SkeletonRoof, GableRectangle) {
  const Roof roof = makeRoof(footprint(kRectangle), RoofType::Gable, 45.0);
  ASSERT_TRUE(roof.mMesh);
  const util::Mesh& m = *roof.mMesh;
  ASSERT_EQ(m.mFaces.size(), 4u);
  ASSERT_EQ(roof.mWalls.size(), 2u);
  EXPECT_LT(roof.mWalls[0], roof.mWalls[1]);
  for (uint64_t f = 0; f < m.mFaces.size(); ++f) {
    const bool wall = f == roof.mWalls[0] || f == roof.mWalls[1];
    EXPECT_EQ(isVerticalTriangle(m, f), wall) << f;
  }
  EXPECT_TRUE(hasFaceThrough(m, {{0, 0, 0}, {4, 0, 0}, {4, 1, 1}, {0, 1, 1}}));
  EXPECT_TRUE(hasFaceThrough(m, {{4, 2, 0}, {0, 2, 0}, {0, 1, 1}, {4, 1, 1}}));
  EXPECT_TRUE(hasFaceThrough(m, {{4, 0, 0}, {4, 2, 0}, {4, 1, 1}}));
  EXPECT_TRUE(hasFaceThrough(m, {{0, 2, 0}, {0, 0, 0}, {0, 1, 1}}));
  EXPECT_EQ(countNear(m, {1, 1, 1}), 0u);
  EXPECT_EQ(countNear(m, {3, 1, 1}), 0u);
}

// Test that a square gets a gable ridge from wall to wall (the square is
// lengthened by 1e-8 first), and a hip roof with one apex.
TEST(SkeletonRoof, SquareGableHasARidgeHipAnApex) {
  const Loop square = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
  const Roof gable = makeRoof(footprint(square), RoofType::Gable, 45.0);
  ASSERT_TRUE(gable.mMesh);
  EXPECT_EQ(gable.mMesh->mFaces.size(), 4u);
  EXPECT_EQ(gable.mWalls.size(), 2u);
  // Corner 1 comes first: p1 -> p2 runs from (2, 0) to (2, 2), so the ridge
  // runs along x between the walls x = 0 and x = 2.
  EXPECT_GE(countNear(*gable.mMesh, {0, 1, 1}, 1e-7), 1u);
  EXPECT_GE(countNear(*gable.mMesh, {2, 1, 1}, 1e-7), 1u);

  const Roof hip = makeRoof(footprint(square), RoofType::Hip, 45.0);
  ASSERT_TRUE(hip.mMesh);
  EXPECT_EQ(hip.mMesh->mFaces.size(), 4u);
  EXPECT_EQ(countCorners(*hip.mMesh, 3), 4u);
  EXPECT_EQ(countNear(*hip.mMesh, {1, 1, 1}), 1u);
  EXPECT_EQ(hip.mMesh->mVertexCoords.size(), 5u);
}

// Test that a height instead of an angle makes the vertex of largest time
// reach it: atan(3 / 1) for the 4 x 2 rectangle.
TEST(SkeletonRoof, HeightGivesTheAngle) {
  for (const RoofType type : {RoofType::Hip, RoofType::Gable}) {
    const Roof roof = makeRoof(footprint(kRectangle), type, 3.0, true);
    ASSERT_TRUE(roof.mMesh);
    const double angle = 71.56505117707799 / 180.0 * 3.141592653589793;
    for (uint64_t f = 0; f < roof.mMesh->mFaces.size(); ++f) {
      if (!isVerticalTriangle(*roof.mMesh, f)) {
        EXPECT_NEAR(roof.mMesh->mFaces[f].mNormal.z, std::cos(angle), 1e-12);
      }
    }
    const double x = type == RoofType::Hip ? 1.0 : 0.0;
    // A gable wall has its own apex point.
    const size_t copies = type == RoofType::Hip ? 1 : 2;
    EXPECT_EQ(countNear(*roof.mMesh, {x, 1, 3}), copies);
    EXPECT_EQ(countNear(*roof.mMesh, {4 - x, 1, 3}), copies);
  }
}

// Test the eave overhang: every eave corner 0.5 sin 45 below its base and
// outward along its bisector, still in its roof face's plane.
TEST(SkeletonRoof, EaveOverhangContinuesTheSlope) {
  const Roof roof = makeRoof(footprint(kRectangle), RoofType::Hip, 45.0, false, 0.5);
  ASSERT_TRUE(roof.mMesh);
  const double drop = 0.3535533905932738;
  const util::Mesh& m = *roof.mMesh;
  EXPECT_EQ(m.mFaces.size(), 4u);
  const Point3 eaves[] = {
      {-drop, -drop, -drop}, {4 + drop, -drop, -drop}, {4 + drop, 2 + drop, -drop}, {-drop, 2 + drop, -drop}};
  for (const Point3& eave : eaves)
    EXPECT_EQ(countNear(m, eave, 1e-12), 1u);
  // The planes without overhang: z = y, 4 - x, 2 - y and x.
  EXPECT_TRUE(hasFaceThrough(m, {eaves[0], eaves[1], {3, 1, 1}, {1, 1, 1}}));
  for (const util::MeshFace& face : m.mFaces) {
    Point3 normal;
    EXPECT_LT(roof_fixtures::planarityError(m, face, normal), 1e-12);
    EXPECT_NEAR(normal.z, std::cos(3.141592653589793 / 4.0), 1e-12);
  }
}

// Test the gable overhang: ridge ends and the eave corners next to each
// gable move 0.5 out along the gable edge's normal; the walls stay on the
// footprint edges with their apex at the wall.
TEST(SkeletonRoof, GableOverhangReachesBeyondTheWalls) {
  const Roof roof = makeRoof(footprint(kRectangle), RoofType::Gable, 45.0, false, 0.0, 0.5);
  ASSERT_TRUE(roof.mMesh);
  const util::Mesh& m = *roof.mMesh;
  ASSERT_EQ(roof.mWalls.size(), 2u);
  EXPECT_TRUE(hasFaceThrough(m, {{-0.5, 0, 0}, {4.5, 0, 0}, {4.5, 1, 1}, {-0.5, 1, 1}}));
  EXPECT_TRUE(hasFaceThrough(m, {{4.5, 2, 0}, {-0.5, 2, 0}, {-0.5, 1, 1}, {4.5, 1, 1}}));
  EXPECT_TRUE(hasFaceThrough(m, {{4, 0, 0}, {4, 2, 0}, {4, 1, 1}}));
  EXPECT_TRUE(hasFaceThrough(m, {{0, 2, 0}, {0, 0, 0}, {0, 1, 1}}));
  for (const uint64_t wall : roof.mWalls)
    EXPECT_TRUE(isVerticalTriangle(m, wall));
}

// Test that a corner in the middle of a straight edge gives one roof face
// for the whole edge, and that the first attempt takes the ridge node above
// it out again, which a second attempt keeps.
TEST(SkeletonRoof, StraightCornerFacesMerge) {
  const Loop split = {{0, 0, 0}, {2, 0, 0}, {4, 0, 0}, {4, 2, 0}, {0, 2, 0}};
  const Roof roof = makeRoof(footprint(split), RoofType::Hip, 45.0);
  ASSERT_TRUE(roof.mMesh);
  EXPECT_EQ(roof.mMesh->mFaces.size(), 4u);
  EXPECT_TRUE(hasFaceThrough(*roof.mMesh, {{0, 0, 0}, {2, 0, 0}, {4, 0, 0}, {3, 1, 1}, {1, 1, 1}}));
  EXPECT_EQ(countNear(*roof.mMesh, {2, 1, 1}, 1e-9), 0u);

  // A bump splits the lower edge in two coplanar faces that meet above it;
  // the node where they meet the ridge is straight in the upper face, and
  // no corner is nearly straight.
  const Loop notched = {{0, 0, 0},   {1.8, 0, 0}, {1.8, -0.1, 0}, {2.2, -0.1, 0},
                        {2.2, 0, 0}, {4, 0, 0},   {4, 2, 0},      {0, 2, 0}};
  const Roof first = makeRoof(footprint(notched), RoofType::Hip, 45.0);
  ASSERT_TRUE(first.mMesh);
  EXPECT_EQ(countNear(*first.mMesh, {2, 1, 1}, 1e-9), 0u);
  SecondAttemptsOnly secondOnly;
  const Roof second = makeRoof(footprint(notched), RoofType::Hip, 45.0);
  ASSERT_TRUE(second.mMesh);
  EXPECT_EQ(countNear(*second.mMesh, {2, 1, 1}, 1e-9), 1u);
}

// Test that every corner keeps its own base height, outer ring from corner
// 1 round to corner 0, then the holes, and that inner vertices sit on the
// highest one.
TEST(SkeletonRoof, BaseHeightsFollowTheCorners) {
  const Loop outer = {{0, 0, 0.1}, {10, 0, 0.2}, {10, 10, 0.3}, {0, 10, 0.4}};
  const Loop hole = {{4, 4, 0.5}, {4, 6, 0.6}, {6, 6, 0.7}, {6, 4, 0.8}};
  for (const bool withHole : {false, true}) {
    const Roof roof = withHole ? makeRoof(footprint(outer, {hole}), RoofType::Hip, 45.0)
                               : makeRoof(footprint(outer), RoofType::Hip, 45.0);
    ASSERT_TRUE(roof.mMesh) << withHole;
    for (const Point3& corner : outer)
      EXPECT_EQ(countNear(*roof.mMesh, corner, 1e-12), 1u) << withHole << " " << corner.z;
    if (withHole) {
      for (const Point3& corner : hole)
        EXPECT_EQ(countNear(*roof.mMesh, corner, 1e-12), 1u) << corner.z;
      // Between hole and outline the ridge lies 2 from both, above 0.8.
      EXPECT_GE(countNear(*roof.mMesh, {2, 2, 2.8}, 1e-9), 1u);
    } else {
      EXPECT_EQ(countNear(*roof.mMesh, {5, 5, 5.4}, 1e-9), 1u);
    }
  }
}

// Test levelling on an isosceles trapezoid whose ridge rises: both ridge
// nodes take their mean height by angle, the maximum by height.
TEST(SkeletonRoof, LevellingFlattensTheRidge) {
  const Loop trapezoid = {{0, -2, 0}, {10, -1, 0}, {10, 1, 0}, {0, 2, 0}};
  const Roof hip = makeRoof(footprint(trapezoid), RoofType::Hip, 30.0);
  ASSERT_TRUE(hip.mMesh);
  std::vector<double> ridge;
  for (const Point3& p : hip.mMesh->mVertexCoords)
    if (p.z > 1e-9)
      ridge.push_back(p.z);
  ASSERT_EQ(ridge.size(), 2u);
  ASSERT_GT(std::fabs(ridge[0] - ridge[1]), 0.1);
  const double mean = (ridge[0] + ridge[1]) / 2.0;

  const Roof levelled = makeRoof(footprint(trapezoid), RoofType::HipLevelled, 30.0);
  ASSERT_TRUE(levelled.mMesh);
  size_t atMean = 0;
  for (const Point3& p : levelled.mMesh->mVertexCoords)
    atMean += std::fabs(p.z - mean) < 1e-12 ? 1 : 0;
  EXPECT_EQ(atMean, 2u);

  const Roof byHeight = makeRoof(footprint(trapezoid), RoofType::HipLevelled, 2.0, true);
  ASSERT_TRUE(byHeight.mMesh);
  size_t atTop = 0;
  for (const Point3& p : byHeight.mMesh->mVertexCoords)
    atTop += std::fabs(p.z - 2.0) < 1e-12 ? 1 : 0;
  EXPECT_EQ(atTop, 2u);
}

// Test that a self-intersecting footprint or hole, or one that repeats a
// point, gives null at once: no skeleton is built, nothing is thrown.
TEST(SkeletonRoof, SelfIntersectingRingsGiveNull) {
  const Loop bowtie = {{0, 0, 0}, {4, 2, 0}, {4, 0, 0}, {0, 2, 0}};
  const Loop square = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
  const Loop crossedHole = {{4, 4, 0}, {6, 6, 0}, {4, 6, 0}, {6, 4, 0}};
  // CGAL would drop the repeat and pair the heights after it with the
  // wrong corners; the simplicity test refuses it first.
  const Loop repeatedHole = {{4, 4, 0}, {4, 6, 0}, {4, 6, 0}, {6, 6, 0}, {6, 4, 0}};
  const Loop repeatedCorner = {{0, 0, 0}, {10, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
  for (const util::Mesh& source : {footprint(bowtie), footprint(square, {crossedHole}),
                                   footprint(square, {repeatedHole}), footprint(repeatedCorner)}) {
    for (const RoofType type : {RoofType::Hip, RoofType::GableLevelled}) {
      const uint64_t before = cgal::seams::skeletonBuildCount();
      const Roof roof = makeRoof(source, type, 45.0);
      EXPECT_FALSE(roof.mMesh);
      EXPECT_TRUE(roof.mWalls.empty());
      EXPECT_EQ(cgal::seams::skeletonBuildCount(), before);
    }
  }
}

// Test that the second attempt drops a corner turning by 1 degree and keeps
// one turning by 3 degrees.
TEST(SkeletonRoof, SecondAttemptDropsNearlyStraightCorners) {
  // The lower edge bends by 1 degree at (2, -2 tan 0.5), the upper one by
  // 3 degrees at (2, 4 + 2 tan 1.5).
  const double degree = 3.141592653589793 / 180.0;
  const Point3 slight(2, -2.0 * std::tan(0.5 * degree), 0), bent(2, 4 + 2.0 * std::tan(1.5 * degree), 0);
  const Loop ring = {{0, 0, 0}, slight, {4, 0, 0}, {4, 4, 0}, bent, {0, 4, 0}};
  SecondAttemptsOnly secondOnly;
  const uint64_t before = cgal::seams::skeletonBuildCount();
  const Roof roof = makeRoof(footprint(ring), RoofType::Hip, 45.0);
  ASSERT_TRUE(roof.mMesh);
  EXPECT_EQ(cgal::seams::skeletonBuildCount(), before + 2);
  EXPECT_EQ(countNear(*roof.mMesh, slight), 0u);
  EXPECT_EQ(countNear(*roof.mMesh, bent), 1u);
}

// Test that a footprint whose roof loses every face to the 8e-4 merge goes
// on to the second attempt and then gives null.
TEST(SkeletonRoof, TooFewFacesTryAgain) {
  const Loop tiny = {{0, 0, 0}, {3e-4, 0, 0}, {0, 3e-4, 0}};
  const uint64_t before = cgal::seams::skeletonBuildCount();
  const Roof roof = makeRoof(footprint(tiny), RoofType::Hip, 45.0);
  EXPECT_FALSE(roof.mMesh);
  EXPECT_EQ(cgal::seams::skeletonBuildCount(), before + 2);
}

// Test that faces merged away before the gable walls move the walls'
// indices down: the two faces of a bump 3e-4 deep in the lower edge
// collapse, so the walls at 3 and 5 become 1 and 3.
TEST(SkeletonRoof, MergedAwayFacesShiftTheWallIndices) {
  const Loop bumped = {{0, 0, 0}, {1.9998, 0, 0}, {2, -0.0003, 0}, {2.0002, 0, 0}, {4, 0, 0}, {4, 2, 0}, {0, 2, 0}};
  const Roof roof = makeRoof(footprint(bumped), RoofType::Gable, 45.0);
  ASSERT_TRUE(roof.mMesh);
  EXPECT_EQ(roof.mMesh->mFaces.size(), 4u);
  EXPECT_EQ(roof.mWalls, (std::vector<uint64_t>{1, 3}));
  for (const uint64_t wall : roof.mWalls)
    EXPECT_TRUE(isVerticalTriangle(*roof.mMesh, wall));
  for (const util::MeshFace& face : roof.mMesh->mFaces)
    EXPECT_GE(face.mVertexIndices.size(), 3u);
  EXPECT_TRUE(hasFaceThrough(*roof.mMesh, {{4, 0, 0}, {4, 2, 0}, {4, 1, 1}}));
  EXPECT_TRUE(hasFaceThrough(*roof.mMesh, {{0, 2, 0}, {0, 0, 0}, {0, 1, 1}}));
}

// Test that a skeleton vertex at unbounded time sends attempt 1 on and
// makes attempt 2 throw.
TEST(SkeletonRoof, UnboundedTimeThrowsOnTheSecondAttempt) {
  EXPECT_FALSE(skeleton_oracle::roofOfUnboundedSkeleton(1));
  try {
    (void)skeleton_oracle::roofOfUnboundedSkeleton(2);
    ADD_FAILURE() << "no exception";
  } catch (const cgal::SkeletonFailedRT& e) {
    EXPECT_STREQ(e.what(), "skeleton computation failed!");
  }
}

// Test that numbers that are not finite give null instead of reaching CGAL
// or the point merge.
TEST(SkeletonRoof, NonFiniteSettingsGiveNull) {
  const double inf = std::numeric_limits<double>::infinity();
  const util::Mesh source = footprint(kRectangle);
  EXPECT_FALSE(makeRoof(source, RoofType::Hip, std::nan("")).mMesh);
  EXPECT_FALSE(makeRoof(source, RoofType::Hip, 45.0, false, inf).mMesh);
  EXPECT_FALSE(makeRoof(source, RoofType::Gable, 45.0, false, 0.0, -inf).mMesh);
  const Loop far = {{0, 0, 0}, {inf, 0, 0}, {4, 2, 0}};
  EXPECT_FALSE(makeRoof(footprint(far), RoofType::Hip, 45.0).mMesh);
}

} // namespace
