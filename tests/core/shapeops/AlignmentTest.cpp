//===- tests/core/shapeops/AlignmentTest.cpp - center on the enclosing shape ===//
#include "core/derivation/DerivationContext.h"

#include "support/MeshFixtures.h"
#include "support/RotatedXYZ.h"
#include "support/ShapeOpsFixture.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>
#include <vector>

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

void giveBox(Shape& shape, const Vec& hi) {
  shape.setGeometryProxy(
      GeometryAssetProxyRef(new GeometryAssetProxy("box", new util::Mesh(vrdtest::boxMesh(Vec(0, 0, 0), hi)))));
}

/// The pivot's axis \p j, from the stored angles.
Vec pivotAxis(const Shape& shape, int j) {
  Vec e(0, 0, 0);
  e[j] = 1;
  return vrdtest::rotatedXYZ(shape.mPivotOrientation, e);
}

// Test on random turned shapes, under a turned origin, that every form of
// alignScopeToAxes keeps the geometry in place and leaves the scope at the
// pivot, unturned.
TEST(Alignment, AxesKeepGeometry) {
  std::mt19937 random(1102);
  std::uniform_real_distribution<double> angle(-180, 180), length(0.5, 5), place(-10, 10);
  for (int round = 0; round < 30; ++round)
    for (int selector = -1; selector <= 10; ++selector) {
      ShapeOpsFixture fixture;
      double* origin = fixture.processor().mDerivationContext->mOriginOrientation;
      for (int i = 0; i < 3; ++i)
        origin[i] = angle(random);
      Shape& shape = fixture.shape();
      giveBox(shape, Vec(length(random), length(random), length(random)));
      shape.mScopeSize = Vec(length(random), length(random), length(random));
      shape.mScopePosition = Vec(place(random), place(random), place(random));
      shape.mScopeRotation = Vec(angle(random), angle(random), angle(random));
      shape.mPivotPosition = Vec(place(random), place(random), place(random));
      shape.mPivotOrientation = Vec(angle(random), angle(random), angle(random));
      const std::vector<Vec> before = vrdtest::placedVertices(shape);
      if (selector < 0)
        fixture.call("alignScopeToAxes", "");
      else
        fixture.call("alignScopeToAxes", "AlignAxesSelector", EnumArgument{selector});
      SCOPED_TRACE(testing::Message() << "round " << round << " selector " << selector);
      const std::vector<Vec> after = vrdtest::placedVertices(shape);
      ASSERT_EQ(before.size(), after.size());
      for (size_t k = 0; k < before.size(); ++k)
        vrdtest::expectNearVector(before[k], after[k], 1e-9);
      EXPECT_EQ(Vec(0, 0, 0), shape.mScopePosition);
      EXPECT_EQ(Vec(0, 0, 0), shape.mScopeRotation);
    }
}

// Test the fixed cases: a world-aligned shape stays with its pivot moved to
// the scope origin; y keeps world y and the scope's x without its y part;
// x and world$x agree bit for bit; 11 is no axis.
TEST(Alignment, AxesCases) {
  {
    ShapeOpsFixture fixture;
    Shape& shape = fixture.shape();
    giveBox(shape, Vec(1, 1, 1));
    shape.mScopeSize = Vec(2, 3, 4);
    shape.mScopePosition = Vec(1, 2, 3);
    fixture.call("alignScopeToAxes", "");
    vrdtest::expectNearVector(Vec(1, 2, 3), shape.mPivotPosition, 1e-12);
    vrdtest::expectNearVector(Vec(0, 0, 0), shape.mPivotOrientation, 1e-12);
    vrdtest::expectNearVector(Vec(2, 3, 4), shape.mScopeSize, 1e-12);
  }
  {
    ShapeOpsFixture fixture;
    Shape& shape = fixture.shape();
    giveBox(shape, Vec(1, 1, 1));
    shape.mScopeRotation = Vec(10, 30, 0);
    const Vec scopeX = vrdtest::rotatedXYZ(Vec(10, 30, 0), Vec(1, 0, 0));
    fixture.call("alignScopeToAxes", "AlignAxesSelector", EnumArgument{1});
    vrdtest::expectNearVector(Vec(0, 1, 0), pivotAxis(shape, 1), 1e-12);
    Vec flat(scopeX.x, 0, scopeX.z);
    flat.normalize();
    vrdtest::expectNearVector(flat, pivotAxis(shape, 0), 1e-12);
  }
  Vec results[2][2];
  for (int k = 0; k < 2; ++k) {
    ShapeOpsFixture fixture;
    fixture.processor().mDerivationContext->mOriginOrientation[1] = 25;
    Shape& shape = fixture.shape();
    giveBox(shape, Vec(1, 2, 3));
    shape.mScopeRotation = Vec(10, 30, 5);
    fixture.call("alignScopeToAxes", "AlignAxesSelector", EnumArgument{k == 0 ? 0 : 7});
    results[k][0] = shape.mPivotOrientation;
    results[k][1] = shape.mScopeSize;
  }
  EXPECT_EQ(results[0][0], results[1][0]);
  EXPECT_EQ(results[0][1], results[1][1]);

  ShapeOpsFixture fixture;
  try {
    fixture.call("alignScopeToAxes", "AlignAxesSelector", EnumArgument{11});
    FAIL() << "no failure";
  } catch (const std::runtime_error& error) {
    EXPECT_EQ(std::string("unsupported axis!"), error.what());
  }
}

// Test that an empty geometry gets size 0 on every form.
TEST(Alignment, AxesOnEmptyGeometry) {
  for (int selector = -1; selector <= 10; ++selector) {
    ShapeOpsFixture fixture;
    Shape& shape = fixture.shape();
    shape.setGeometryProxy(GeometryAssetProxyRef(new GeometryAssetProxy("none", std::vector<util::Mesh*>{})));
    shape.mScopeSize = Vec(2, 3, 4);
    shape.mScopeRotation = Vec(0, 45, 0);
    if (selector < 0)
      fixture.call("alignScopeToAxes", "");
    else
      fixture.call("alignScopeToAxes", "AlignAxesSelector", EnumArgument{selector});
    EXPECT_EQ(Vec(0, 0, 0), shape.mScopeSize) << selector;
  }
}

} // namespace
