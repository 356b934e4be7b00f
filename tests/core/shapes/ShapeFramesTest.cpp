//===- tests/core/shapes/ShapeFramesTest.cpp - Frames around a direction --===//
#include "core/shapes/Shape.h"

#include "support/RotatedXYZ.h"

#include <gtest/gtest.h>

namespace {

using Vec = util::Vector3<double>;
using vrdtest::expectNearVector;
using vrdtest::rotatedXYZ;

/// Column \p c of the rotation part.
Vec column(const util::Matrix<double>& m, int c) {
  return Vec(m[4 * c], m[4 * c + 1], m[4 * c + 2]);
}

// Test the frame around the scope's own x axis: its x axis is the scope's y
// axis, its y axis the direction and its z axis the scope's -z; the angles
// reproduce it and the matrix carries the scope position.
TEST(ShapeFrames, DirectionAlongScopeX) {
  for (const Vec& r : {Vec(0, 0, 0), Vec(10, 20, 30), Vec(0, 90, 0), Vec(-45, 0, 180)}) {
    Shape shape;
    shape.mScopeRotation = r;
    shape.mScopePosition = Vec(1, 2, 3);
    const Vec d = rotatedXYZ(r, Vec(1, 0, 0));
    Vec angles;
    util::Matrix<double> frame;
    shape.computeDirectionFrame(d, angles, &frame);
    expectNearVector(rotatedXYZ(r, Vec(0, 1, 0)), column(frame, 0), 1e-12);
    expectNearVector(d, column(frame, 1), 1e-12);
    expectNearVector(rotatedXYZ(r, Vec(0, 0, -1)), column(frame, 2), 1e-12);
    EXPECT_EQ(Vec(1, 2, 3), Vec(frame[12], frame[13], frame[14]));
    EXPECT_EQ(1.0, frame[15]);
    for (int c = 0; c < 3; ++c)
      expectNearVector(column(frame, c), rotatedXYZ(angles, Vec(c == 0, c == 1, c == 2)), 1e-9);
  }
}

// Test the fallback: a direction within 8e-4 of the scope's x axis takes
// the scope's y axis; one just beyond keeps x projected.
TEST(ShapeFrames, ShortProjectionFallsBack) {
  Shape shape;
  Vec angles;
  util::Matrix<double> frame;
  Vec near(1, 7e-4, 0);
  near.normalize();
  shape.computeDirectionFrame(near, angles, &frame);
  // x0 = (0, 1, 0) projected across d: mostly +y.
  EXPECT_GT(column(frame, 0).y, 0.99);
  Vec far(1, 0, 9e-4);
  far.normalize();
  shape.computeDirectionFrame(far, angles, &frame);
  // x0 = (1, 0, 0) projected: the remainder points along -z.
  EXPECT_LT(column(frame, 0).z, -0.99);
  // Without a matrix only the angles are answered.
  Vec again;
  shape.computeDirectionFrame(far, again);
  EXPECT_EQ(angles, again);
}

} // namespace
