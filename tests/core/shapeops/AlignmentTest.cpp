//===- tests/core/shapeops/AlignmentTest.cpp - center on the enclosing shape ===//
#include "support/RotatedXYZ.h"
#include "support/ShapeOpsFixture.h"

#include <gtest/gtest.h>

namespace {

using Vec = util::Vector3<double>;
using vrdtest::EnumArgument;
using vrdtest::ShapeOpsFixture;

constexpr EnumArgument kXYZ{2}, kY{4};

Vec centreOf(const Shape& shape) {
  util::Matrix<double> box;
  shape.getPivotScopeMatrixScaled(box);
  Vec c;
  box.transformPoint(c, Vec(0.5, 0.5, 0.5));
  return c;
}

/// A predecessor 10 x 2 x 6 at (4, 1, -3); the current shape 2 x 2 x 2,
/// its scope turned 90 degrees about y, at (1, 0, 0).
void place(ShapeOpsFixture& fixture, Shape& predecessor) {
  predecessor.mScopeSize = Vec(10, 2, 6);
  predecessor.mScopePosition = Vec(4, 1, -3);
  fixture.processor().mPredecessorShape = &predecessor;
  Shape& shape = fixture.shape();
  shape.mScopeSize = Vec(2, 2, 2);
  shape.mScopePosition = Vec(1, 0, 0);
  shape.mScopeRotation = Vec(0, 90, 0);
}

// Test xyz, and an unknown selector, which warns and still moves all three
// components: the centre lands on the predecessor's; size, rotation and
// pivot stay.
TEST(Alignment, CenterOnPredecessor) {
  for (const EnumArgument selector : {kXYZ, EnumArgument{9}}) {
    ShapeOpsFixture fixture;
    Shape predecessor;
    place(fixture, predecessor);
    fixture.call("center", "AxesSelector", selector);
    const Shape& shape = fixture.shape();
    vrdtest::expectNearVector(Vec(9, 2, 0), centreOf(shape), 1e-12);
    EXPECT_EQ(Vec(2, 2, 2), shape.mScopeSize);
    EXPECT_EQ(Vec(0, 90, 0), shape.mScopeRotation);
  }
}

// Test that y moves only along the shape's own y axis.
TEST(Alignment, CenterAlongOwnY) {
  ShapeOpsFixture fixture;
  Shape predecessor;
  place(fixture, predecessor);
  const Vec before = centreOf(fixture.shape());
  fixture.call("center", "AxesSelector", kY);
  vrdtest::expectNearVector(Vec(before.x, 2, before.z), centreOf(fixture.shape()), 1e-12);
}

// Test that inside a bracket the shape below the top encloses, not the
// predecessor, and the stack is as it was.
TEST(Alignment, CenterInsideBracket) {
  ShapeOpsFixture fixture;
  Shape predecessor;
  place(fixture, predecessor);
  Shape& below = fixture.shape();
  fixture.call("_$push", "");
  Shape* top = &fixture.shape();
  top->mScopeSize = Vec(1, 1, 1);
  top->mScopePosition = Vec(20, 20, 20);
  fixture.call("center", "AxesSelector", kXYZ);
  ASSERT_EQ(2u, fixture.processor().mShapeStack.size());
  EXPECT_EQ(top, &fixture.shape());
  vrdtest::expectNearVector(centreOf(below), centreOf(*top), 1e-12);
}

} // namespace
