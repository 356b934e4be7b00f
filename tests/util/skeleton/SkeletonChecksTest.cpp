//===- tests/util/skeleton/SkeletonChecksTest.cpp - Distrusted skeletons --===//
#include "CgalSkeletonOracle.h"

#include "util/skeleton/SimpleRing.h"
#include "util/skeleton/SkeletonFailedRT.h"
#include "util/skeleton/StraightCorner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using cgal::Ring;
using skeleton_oracle::Damage;

const Ring kRectangle = {{0, 0}, {4, 0}, {4, 2}, {0, 2}};

// A corner of a three-corner face whose boundary turns by the given angle.
util::Mesh turningCorner(double degrees) {
  const double radians = degrees * 3.141592653589793 / 180.0;
  const std::vector<util::Vector3<double>> coords = {{-1, 0, 0}, {0, 0, 0}, {std::cos(radians), std::sin(radians), 0}};
  return util::Mesh("corner", coords, util::MeshFace(util::IndexList{0, 1, 2}));
}

// Test that the straight-corner test is strict at its threshold and judges
// a zero-length edge with the direction (0, 1, 0).
TEST(StraightCorner, TurnsBelowTheThresholdAreStraight) {
  EXPECT_TRUE(cgal::isStraightCorner(turningCorner(1.9), 0, 1, 2.0));
  EXPECT_FALSE(cgal::isStraightCorner(turningCorner(2.1), 0, 1, 2.0));
  // Corner 1 sits on corner 0: the incoming direction is (0, 1, 0), the
  // outgoing one (1, 0, 0), a turn of 90 degrees.
  const util::Mesh repeated("repeated", {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}}, util::MeshFace(util::IndexList{0, 1, 2}));
  EXPECT_FALSE(cgal::isStraightCorner(repeated, 0, 1, 2.0));
  EXPECT_TRUE(cgal::isStraightCorner(repeated, 0, 1, 90.5));
  // The outgoing edge (1, 1, 0) - (1, 0, 0) points along (0, 1, 0) too.
  const util::Mesh upwards("up", {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 1, 0}},
                           util::MeshFace(util::IndexList{0, 1, 2, 3}));
  EXPECT_TRUE(cgal::isStraightCorner(upwards, 0, 2, 2.0));
}

// Test the interior check on a rectangle's skeleton: as built, with a node
// moved 1.5 beyond the box, and with the first bisector turned.
TEST(SkeletonChecks, InteriorSkeletonOfRectangle) {
  EXPECT_TRUE(skeleton_oracle::checkDamagedInteriorSkeleton(kRectangle, kRectangle, Damage{}));
  EXPECT_FALSE(skeleton_oracle::checkDamagedInteriorSkeleton(kRectangle, kRectangle, Damage{1.5, 0.0}));
  // The box test on its own: the sound skeleton against narrower boxes.
  EXPECT_FALSE(skeleton_oracle::checkDamagedInteriorSkeleton(kRectangle, {{0, 0}, {2.9, 0}, {2.9, 2}}, Damage{}));
  EXPECT_TRUE(skeleton_oracle::checkDamagedInteriorSkeleton(kRectangle, {{0, 0}, {3.1, 0}, {3.1, 2}}, Damage{}));
  EXPECT_FALSE(skeleton_oracle::checkDamagedInteriorSkeleton(kRectangle, kRectangle, Damage{0.0, 0.02}));
  EXPECT_TRUE(skeleton_oracle::checkDamagedInteriorSkeleton(kRectangle, kRectangle, Damage{0.0, 0.005}));
}

// Test that an empty ring's box (+inf minima, -inf maxima) rejects every
// vertex of a sound skeleton.
TEST(SkeletonChecks, EmptyRingBoxRejectsEverything) {
  EXPECT_FALSE(skeleton_oracle::checkDamagedInteriorSkeleton(kRectangle, Ring{}, Damage{}));
}

// Test the exterior check at distance 1: the frame corners are not judged,
// a turned contour bisector and a node beyond the grown box fail.
TEST(SkeletonChecks, ExteriorSkeletonOfRectangle) {
  EXPECT_TRUE(skeleton_oracle::checkDamagedExteriorSkeleton(kRectangle, 1.0, Damage{}));
  EXPECT_FALSE(skeleton_oracle::checkDamagedExteriorSkeleton(kRectangle, 1.0, Damage{0.0, 0.02}));
  EXPECT_FALSE(skeleton_oracle::checkDamagedExteriorSkeleton(kRectangle, 1.0, Damage{0.5, 0.0}));
}

// Test the rings a skeleton may be built of: crossing, repeated and
// non-finite points are refused, as are rings below three points.
TEST(SimpleRing, RefusesWhatCgalWouldMishandle) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(cgal::isSimpleRing(kRectangle));
  const struct {
    const char* name;
    Ring ring;
  } refused[] = {
      {"bow tie", {{0, 0}, {2, 2}, {2, 0}, {0, 2}}},
      {"repeated point", {{0, 0}, {4, 0}, {4, 0}, {4, 2}, {0, 2}}},
      {"+inf", {{0, 0}, {inf, 0}, {4, 2}, {0, 2}}},
      {"-inf", {{0, 0}, {4, 0}, {4, -inf}, {0, 2}}},
      {"NaN", {{0, 0}, {4, 0}, {4, 2}, {nan, 2}}},
      {"two points", {{0, 0}, {4, 0}}},
      {"empty", {}},
  };
  for (const auto& c : refused)
    EXPECT_FALSE(cgal::isSimpleRing(c.ring)) << c.name;
}

// Test that CGAL numbers the contour vertices of a square with a hole in
// input order, the outline's first, then the hole's: the roof's base
// heights are looked up by these ids.
TEST(SkeletonChecks, ContourVertexIdsFollowInputOrder) {
  const Ring outer = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  const Ring hole = {{3, 3}, {3, 7}, {7, 7}, {7, 3}};
  const std::vector<skeleton_oracle::ContourVertex> contour = skeleton_oracle::contourVertices(outer, {hole});
  ASSERT_EQ(contour.size(), 8u);
  for (size_t i = 0; i < 8; ++i) {
    const util::Vector2<double>& expected = i < 4 ? outer[i] : hole[i - 4];
    EXPECT_EQ(contour[i].mId, static_cast<int>(i));
    EXPECT_EQ(contour[i].mX, expected.x) << i;
    EXPECT_EQ(contour[i].mY, expected.y) << i;
  }
}

// Test that the skeleton failure is a standard runtime error with its text.
TEST(SkeletonFailedRT, IsARuntimeError) {
  try {
    throw cgal::SkeletonFailedRT("skeleton computation failed!");
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "skeleton computation failed!");
  }
}

} // namespace
