//===- tests/core/shapes/ShapeMeasuresTest.cpp - Box, normals, material reset ===//
#include "core/shapes/Shape.h"

#include "support/MeshFixtures.h"
#include "support/RotatedXYZ.h"

#include "util/GeometryUtils.h"
#include "util/Material.h"
#include "util/Shader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using Vec = util::Vector3<double>;

void giveBox(Shape& shape) {
  shape.setGeometryProxy(GeometryAssetProxyRef(
      new GeometryAssetProxy("box", new util::Mesh(vrdtest::boxMesh(Vec(0, 0, 0), Vec(1, 1, 1))))));
}

// Test the box under the frame times the shape's transform, against the
// scope box worked out by hand: the frame moves by (10, 0, 0), the pivot
// turns 90 degrees about y.
TEST(ShapeMeasures, GeometryBoundingBoxUnderFrame) {
  Shape shape;
  giveBox(shape);
  shape.mScopeSize = Vec(2, 3, 4);
  shape.mScopePosition = Vec(1, 0, 0);
  util::Matrix<double> frame;
  frame.setIdentity();
  util::translateMatrix4(frame, Vec(10, 0, 0));
  const util::BoundingBox plain = shape.getGeometryBoundingBox(frame);
  const double expected[6] = {11, 0, 0, 13, 3, 4};
  for (int i = 0; i < 6; ++i)
    EXPECT_NEAR(expected[i], plain[i], 1e-12) << i;

  // Turned about y by 90: scope x runs along -z, scope z along +x.
  shape.mPivotOrientation = Vec(0, 90, 0);
  const util::BoundingBox turned = shape.getGeometryBoundingBox(frame);
  const double turnedExpected[6] = {10, 0, -3, 14, 3, -1};
  for (int i = 0; i < 6; ++i)
    EXPECT_NEAR(turnedExpected[i], turned[i], 1e-12) << i;
}

// Test that vertex normals and the material reset work on the shape's own
// copy: the other shape sharing the proxy keeps its meshes as they were.
TEST(ShapeMeasures, NormalsAndMaterialsOnOwnCopy) {
  Shape first;
  giveBox(first);
  const util::Material standard(util::Shader::getDefaultShader());
  first.mGeometry->mMeshes[0]->setMaterials({standard, standard}, {0, 3});
  first.mGeometry->mCopyOnWrite = false;
  Shape second(first, false);
  ASSERT_EQ(first.mGeometry.get(), second.mGeometry.get());
  const util::Mesh* shared = second.mGeometry->mMeshes[0];
  const size_t normalsBefore = shared->mVertexNormals.size();

  first.computeVertexNormals(30);
  ASSERT_NE(first.mGeometry.get(), second.mGeometry.get());
  EXPECT_EQ(shared, second.mGeometry->mMeshes[0]);
  EXPECT_EQ(normalsBefore, shared->mVertexNormals.size());
  EXPECT_FALSE(first.mGeometry->mMeshes[0]->mVertexNormals.empty());

  Shape third(second, false);
  third.resetGeometryMaterials();
  const util::Mesh& reset = *third.mGeometry->mMeshes[0];
  EXPECT_TRUE(reset.mMaterials.empty());
  EXPECT_TRUE(reset.mMaterialStarts.empty());
  EXPECT_TRUE(reset.mMaterial == standard);
  EXPECT_EQ(2u, shared->mMaterials.size());
  EXPECT_EQ(2u, shared->mMaterialStarts.size());
}

util::Matrix<double> identity() {
  util::Matrix<double> m;
  m.setIdentity();
  return m;
}

// Test the height measure: 0 without geometry; a unit cube in a 2 x 1 x 1
// scope turned 90 degrees about z stands 2 high.
TEST(ShapeMeasures, GeometryHeight) {
  Shape empty;
  empty.setGeometryProxy(GeometryAssetProxyRef(new GeometryAssetProxy("none", std::vector<util::Mesh*>{})));
  EXPECT_EQ(0.0, empty.getGeometryHeight(identity()));
  Shape shape;
  giveBox(shape);
  shape.mScopeSize = Vec(2, 1, 1);
  shape.mScopeRotation = Vec(0, 0, 90);
  EXPECT_NEAR(2.0, shape.getGeometryHeight(identity()), 1e-12);
}

// Test the angle measure on single upward faces: a flat one, one rising
// 30 degrees towards -z and one rising towards +x; selectors 0 slope,
// 1 azimuth, 2 zenith, others -1.
TEST(ShapeMeasures, GeometryAngle) {
  const double t = std::tan(30.0 * M_PI / 180.0);
  struct Case {
    std::vector<Vec> mCorners;
    Vec mSize;
    double mSlope, mAzimuth, mZenith;
  };
  const Case cases[] = {
      {{Vec(0, 0, 0), Vec(0, 0, 1), Vec(1, 0, 1), Vec(1, 0, 0)}, Vec(1, 0, 1), 0, 0, 90},
      {{Vec(0, 0, 0), Vec(0, -t, 1), Vec(1, -t, 1), Vec(1, 0, 0)}, Vec(1, t, 1), 30, 180, 60},
      {{Vec(0, 0, 0), Vec(0, 0, 1), Vec(1, t, 1), Vec(1, t, 0)}, Vec(1, t, 1), 30, 270, 60},
  };
  for (const Case& c : cases) {
    Shape shape;
    shape.setGeometryProxy(
        GeometryAssetProxyRef(new GeometryAssetProxy("face", new util::Mesh(vrdtest::polygonMesh(c.mCorners)))));
    shape.mScopeSize = c.mSize;
    SCOPED_TRACE(c.mAzimuth);
    EXPECT_NEAR(c.mSlope, shape.getGeometryAngle(0, identity()), 1e-9);
    if (c.mSlope > 0) {
      EXPECT_NEAR(c.mAzimuth, shape.getGeometryAngle(1, identity()), 1e-9);
    }
    EXPECT_NEAR(c.mZenith, shape.getGeometryAngle(2, identity()), 1e-9);
    EXPECT_EQ(-1.0, shape.getGeometryAngle(3, identity()));
  }
}

} // namespace
