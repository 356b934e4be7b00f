//===- tests/core/shapeops/PivotTest.cpp - setPivot to a scope corner ===//
#include "support/MeshFixtures.h"
#include "support/RotatedXYZ.h"
#include "support/ShapeOpsFixture.h"

#include "util/GeometryUtils.h"
#include "util/TrimPlane.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Vec = util::Vector3<double>;
using vrdtest::EnumArgument;
using vrdtest::placedVertices;
using vrdtest::ShapeOpsFixture;

constexpr EnumArgument XYZ{0}, YZX{1}, ZXY{2};

void giveMesh(Shape& shape, const util::Mesh& mesh) {
  shape.setGeometryProxy(GeometryAssetProxyRef(new GeometryAssetProxy("m", new util::Mesh(mesh))));
}

/// The pivot's axes as columns of its rotation, worked out independently of
/// the kernel from the stored angles.
void pivotAxes(const Shape& shape, Vec axes[3]) {
  for (int j = 0; j < 3; ++j) {
    Vec e(0, 0, 0);
    e[j] = 1;
    axes[j] = vrdtest::rotatedXYZ(shape.mPivotOrientation, e);
  }
}

/// A trim plane standing on the edge (0, 0, 0)-(1, 0, 0) of pivot space.
std::shared_ptr<const util::TrimPlane> standingPlane() {
  const std::vector<Vec> corners = {Vec(0, 0, 0), Vec(1, 0, 0), Vec(1, 1, 0.5), Vec(0, 1, 0.5)};
  return std::make_shared<const util::TrimPlane>("trim", corners, util::MeshFace(util::IndexList{0, 1, 2, 3}),
                                                 corners[0], corners[1]);
}

/// The trim planes' corners and edge ends in the initial shape's frame:
/// trim planes are held in pivot coordinates.
std::vector<Vec> placedTrimCorners(const Shape& shape) {
  const util::Matrix<double> pivot = shape.getPivotMatrix();
  std::vector<Vec> points;
  for (const auto& plane : shape.mTrimPlanes) {
    std::vector<Vec> local = plane->mVertexCoords;
    local.push_back(plane->mEdgeStart);
    local.push_back(plane->mEdgeEnd);
    for (const Vec& v : local) {
      Vec p;
      pivot.transformPoint(p, v);
      points.push_back(p);
    }
  }
  return points;
}

void expectSamePlaces(const std::vector<Vec>& before, const Shape& shape, double tolerance) {
  const std::vector<Vec> after = placedVertices(shape);
  ASSERT_EQ(before.size(), after.size());
  for (size_t k = 0; k < before.size(); ++k)
    vrdtest::expectNearVector(before[k], after[k], tolerance);
}

// Test the fixed cases: each corner and axis order gives the pivot place,
// the axes and the reordered sizes, and the geometry does not move.
TEST(Pivot, CornerTable) {
  struct Case {
    EnumArgument mMap;
    double mCorner;
    Vec mPivot, mX, mY, mZ, mSize;
  };
  const Case cases[] = {
      {XYZ, 0, Vec(0, 0, 0), Vec(1, 0, 0), Vec(0, 1, 0), Vec(0, 0, 1), Vec(2, 3, 4)},
      {XYZ, 1, Vec(2, 0, 0), Vec(0, 0, 1), Vec(0, 1, 0), Vec(-1, 0, 0), Vec(4, 3, 2)},
      {YZX, 0, Vec(0, 0, 0), Vec(0, 0, 1), Vec(1, 0, 0), Vec(0, 1, 0), Vec(4, 2, 3)},
      {XYZ, 6, Vec(2, 3, 4), Vec(0, 0, -1), Vec(0, -1, 0), Vec(-1, 0, 0), Vec(4, 3, 2)},
      {ZXY, 0, Vec(0, 0, 0), Vec(0, 1, 0), Vec(0, 0, 1), Vec(1, 0, 0), Vec(3, 4, 2)},
  };
  for (const Case& c : cases) {
    ShapeOpsFixture fixture;
    Shape& shape = fixture.shape();
    giveMesh(shape, vrdtest::boxMesh(Vec(0, 0, 0), Vec(1, 1, 1)));
    shape.mScopeSize = Vec(2, 3, 4);
    const std::vector<Vec> before = placedVertices(shape);
    fixture.call("setPivot", "AxisMapSelector,float", c.mMap, c.mCorner);
    SCOPED_TRACE(c.mCorner);
    vrdtest::expectNearVector(c.mPivot, shape.mPivotPosition, 1e-12);
    Vec axes[3];
    pivotAxes(shape, axes);
    vrdtest::expectNearVector(c.mX, axes[0], 1e-12);
    vrdtest::expectNearVector(c.mY, axes[1], 1e-12);
    vrdtest::expectNearVector(c.mZ, axes[2], 1e-12);
    vrdtest::expectNearVector(c.mSize, shape.mScopeSize, 1e-12);
    EXPECT_EQ(Vec(0, 0, 0), shape.mScopePosition);
    EXPECT_EQ(Vec(0, 0, 0), shape.mScopeRotation);
    expectSamePlaces(before, shape, 1e-9);
  }
}

// Test that a corner value is rounded ties to even and taken modulo 8.
TEST(Pivot, CornerValuesReduced) {
  const std::pair<double, double> table[] = {{-1, 7}, {2.5, 2}, {3.5, 4}, {9, 1}, {-9, 7}, {17, 1}, {16, 0}};
  for (const auto& [given, actsAs] : table) {
    ShapeOpsFixture a, b;
    for (ShapeOpsFixture* f : {&a, &b}) {
      giveMesh(f->shape(), vrdtest::boxMesh(Vec(0, 0, 0), Vec(1, 1, 1)));
      f->shape().mScopeSize = Vec(2, 3, 4);
    }
    a.call("setPivot", "AxisMapSelector,float", XYZ, given);
    b.call("setPivot", "AxisMapSelector,float", XYZ, actsAs);
    EXPECT_EQ(b.shape().mPivotPosition, a.shape().mPivotPosition) << given;
    EXPECT_EQ(b.shape().mPivotOrientation, a.shape().mPivotOrientation) << given;
    EXPECT_EQ(b.shape().mScopeSize, a.shape().mScopeSize) << given;
  }
}

// Test on random shapes (turned pivots and scopes, mirrored ones, every
// corner from -9 to 17 and all three orders) that the geometry keeps its
// place, the frame is right-handed and the geometry lies in its positive
// octant inside the scope box.
TEST(Pivot, RandomShapesKeepGeometry) {
  std::mt19937 random(1089);
  std::uniform_real_distribution<double> angle(-180, 180), length(0.5, 5), place(-10, 10);
  for (int round = 0; round < 40; ++round)
    for (int corner = -9; corner <= 17; ++corner)
      for (const EnumArgument map : {XYZ, YZX, ZXY}) {
        ShapeOpsFixture fixture;
        Shape& shape = fixture.shape();
        giveMesh(shape, vrdtest::boxMesh(Vec(0, 0, 0), Vec(length(random), length(random), length(random))));
        shape.mScopeSize = Vec(length(random), length(random), length(random));
        // Every other round mirrors some axes.
        for (int i = 0; i < 3; ++i)
          if (round % 2 == 1 && random() % 2 == 0)
            shape.mScopeSize[i] = -shape.mScopeSize[i];
        shape.mScopePosition = Vec(place(random), place(random), place(random));
        shape.mScopeRotation = Vec(angle(random), angle(random), angle(random));
        shape.mPivotPosition = Vec(place(random), place(random), place(random));
        shape.mPivotOrientation = Vec(angle(random), angle(random), angle(random));
        shape.mTrimPlanes = {standingPlane()};
        const std::vector<Vec> before = placedVertices(shape);
        const std::vector<Vec> trimBefore = placedTrimCorners(shape);
        fixture.call("setPivot", "AxisMapSelector,float", map, double(corner));
        SCOPED_TRACE(testing::Message() << "round " << round << " corner " << corner << " map " << map.mValue);
        expectSamePlaces(before, shape, 1e-9);
        const std::vector<Vec> trimAfter = placedTrimCorners(shape);
        ASSERT_EQ(trimBefore.size(), trimAfter.size());
        for (size_t k = 0; k < trimBefore.size(); ++k)
          vrdtest::expectNearVector(trimBefore[k], trimAfter[k], 1e-9);
        Vec axes[3];
        pivotAxes(shape, axes);
        EXPECT_NEAR(1.0, axes[0].cross(axes[1]).dot(axes[2]), 1e-12);
        util::Matrix<double> toPivot = util::invertMatrix4(shape.getPivotMatrix());
        for (const Vec& p : before) {
          Vec local;
          toPivot.transformPoint(local, p);
          for (int i = 0; i < 3; ++i) {
            EXPECT_GE(local[i], -1e-9);
            EXPECT_LE(local[i], shape.mScopeSize[i] + 1e-9);
          }
        }
      }
}

// Test that a flat footprint gets size 0 on its flat axis and keeps its
// place.
TEST(Pivot, FlatFootprint) {
  ShapeOpsFixture fixture;
  Shape& shape = fixture.shape();
  giveMesh(shape, vrdtest::polygonMesh({Vec(0, 0, 0), Vec(0, 0, 6), Vec(4, 0, 6), Vec(4, 0, 0)}));
  shape.mScopeSize = Vec(4, 1, 6);
  const std::vector<Vec> before = placedVertices(shape);
  fixture.call("setPivot", "AxisMapSelector,float", XYZ, 1.0);
  vrdtest::expectNearVector(Vec(6, 0, 4), shape.mScopeSize, 1e-12);
  vrdtest::expectNearVector(Vec(4, 0, 0), shape.mPivotPosition, 1e-12);
  expectSamePlaces(before, shape, 1e-9);
}

// Test a mirrored scope (y size -3, the box below the scope's xz plane):
// corner 1 of xyz lies at (2, 0, 0), at the top of the box, where the
// unmirrored box has its corner 5, so the pivot takes that corner's frame
// (-x, -y, +z): the box in the positive octant, the frame right-handed and
// the (asymmetric) geometry where it was, still mirrored.
TEST(Pivot, MirroredScopeKeepsGeometry) {
  ShapeOpsFixture fixture;
  Shape& shape = fixture.shape();
  giveMesh(shape, vrdtest::polygonMesh({Vec(0, 0, 0), Vec(1, 0, 0), Vec(0, 1, 1)}));
  shape.mScopeSize = Vec(2, -3, 4);
  const std::vector<Vec> before = placedVertices(shape);
  fixture.call("setPivot", "AxisMapSelector,float", XYZ, 1.0);
  vrdtest::expectNearVector(Vec(2, 0, 0), shape.mPivotPosition, 1e-12);
  vrdtest::expectNearVector(Vec(2, 3, 4), shape.mScopeSize, 1e-12);
  Vec axes[3];
  pivotAxes(shape, axes);
  vrdtest::expectNearVector(Vec(-1, 0, 0), axes[0], 1e-12);
  vrdtest::expectNearVector(Vec(0, -1, 0), axes[1], 1e-12);
  vrdtest::expectNearVector(Vec(0, 0, 1), axes[2], 1e-12);
  expectSamePlaces(before, shape, 1e-9);
}

// Test that a shape without geometry is left alone with a warning.
TEST(Pivot, EmptyGeometryWarns) {
  ShapeOpsFixture fixture;
  Shape& shape = fixture.shape();
  giveMesh(shape, util::Mesh("empty", std::vector<Vec>{}, std::vector<util::MeshFace>{}));
  shape.mScopeSize = Vec(2, 3, 4);
  shape.mPivotPosition = Vec(1, 2, 3);
  fixture.call("setPivot", "AxisMapSelector,float", XYZ, 1.0);
  EXPECT_EQ(Vec(2, 3, 4), shape.mScopeSize);
  EXPECT_EQ(Vec(1, 2, 3), shape.mPivotPosition);
  ASSERT_EQ(1u, fixture.messages().size());
  EXPECT_EQ(L"Processor::setPivot(): empty mesh encountered, aborting execution.", fixture.messages()[0]);
}

} // namespace
