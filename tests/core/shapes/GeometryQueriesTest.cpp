//===- tests/core/shapes/GeometryQueriesTest.cpp - Measures of a shape's geometry ===//
#include "core/shapes/GeometryQueries.h"

#include "core/shapes/Shape.h"

#include "support/MeshFixtures.h"
#include "support/PythonOracle.h"
#include "support/TestFiles.h"

#include "util/GeometryUtils.h"
#include "util/Mesh.h"
#include "util/Shader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using V = util::Vector3<double>;
using geometryqueries::kAnyUVSet;

/// A shape whose geometry is \p meshes and whose scope is their box, so that
/// scope space is the meshes' own frame.
std::unique_ptr<Shape> shapeOver(std::vector<util::Mesh> meshes) {
  std::vector<util::Mesh*> owned;
  for (util::Mesh& mesh : meshes)
    owned.push_back(new util::Mesh(std::move(mesh)));
  auto shape = std::make_unique<Shape>();
  shape->setGeometryProxy(GeometryAssetProxyRef(new GeometryAssetProxy("g", owned)));
  const util::BoundingBox box = shape->mGeometry->getBoundingBox();
  for (int a = 0; a < 3; ++a) {
    const double extent = box[a + 3] - box[a];
    shape->mScopeSize[a] = extent > 1e-9 ? extent : 1.0;
  }
  return shape;
}

util::Mesh unitCube() {
  return vrdtest::boxMesh(V(0, 0, 0), V(1, 1, 1));
}

/// The horizontal unit square at y = 0, facing up.
util::Mesh unitSquare() {
  return vrdtest::polygonMesh({V(0, 0, 0), V(0, 0, 1), V(1, 0, 1), V(1, 0, 0)});
}

/// A unit square facing up with a centred square hole of half its side.
util::Mesh squareWithHole() {
  return vrdtest::meshOf({V(0, 0, 0), V(0, 0, 1), V(1, 0, 1), V(1, 0, 0), V(0.25, 0, 0.25), V(0.75, 0, 0.25),
                          V(0.75, 0, 0.75), V(0.25, 0, 0.75)},
                         {{0, 1, 2, 3}, {4, 5, 6, 7}}, {0, 1, util::kNoIndex});
}

const util::Matrix<double> kIdentity;

// Test the measures and tests of the three reference geometries, each in
// the frame its query names.
TEST(GeometryQueriesTest, ReferenceGeometries) {
  const auto cube = shapeOver({unitCube()});
  EXPECT_DOUBLE_EQ(cube->getGeometryArea(), 6.0);
  EXPECT_DOUBLE_EQ(geometryqueries::volume(*cube), 1.0);
  EXPECT_EQ(GeometryAssetProxy::countFaces(*cube->mGeometry), 6u);
  EXPECT_EQ(geometryqueries::countEdges(*cube->mGeometry), 12u);
  EXPECT_EQ(GeometryAssetProxy::countVertices(*cube->mGeometry), 8u);
  EXPECT_EQ(geometryqueries::countHoles(*cube->mGeometry), 0u);
  EXPECT_EQ(geometryqueries::boundaryLength(*cube), 0.0);
  EXPECT_TRUE(geometryqueries::isClosedSurface(*cube->mGeometry));
  EXPECT_TRUE(geometryqueries::isPlanar(*cube, 1.0));
  EXPECT_TRUE(geometryqueries::isRectangular(*cube, 1.0));
  EXPECT_DOUBLE_EQ(cube->getGeometryAngle(0, kIdentity), 90.0);
  EXPECT_DOUBLE_EQ(cube->getGeometryAngle(2, kIdentity), 0.0);
  EXPECT_DOUBLE_EQ(cube->getGeometryHeight(kIdentity), 1.0);

  const auto square = shapeOver({unitSquare()});
  EXPECT_DOUBLE_EQ(square->getGeometryArea(), 1.0);
  EXPECT_DOUBLE_EQ(geometryqueries::volume(*square), 0.0);
  EXPECT_DOUBLE_EQ(geometryqueries::boundaryLength(*square), 4.0);
  EXPECT_EQ(square->getGeometryHeight(kIdentity), 0.0);
  EXPECT_FALSE(geometryqueries::isClosedSurface(*square->mGeometry));
  EXPECT_EQ(square->getGeometryAngle(0, kIdentity), 0.0);
  EXPECT_EQ(square->getGeometryAngle(2, kIdentity), 90.0);

  const auto holed = shapeOver({squareWithHole()});
  EXPECT_EQ(GeometryAssetProxy::countFaces(*holed->mGeometry), 1u);
  EXPECT_EQ(geometryqueries::countHoles(*holed->mGeometry), 1u);
  EXPECT_DOUBLE_EQ(holed->getGeometryArea(), 0.75);
  EXPECT_FALSE(geometryqueries::isRectangular(*holed, 90.0));
  EXPECT_TRUE(geometryqueries::isConcave(*holed->mGeometry));
}

// Test the shape tests on geometries that are not plain faces.
TEST(GeometryQueriesTest, TestsWithoutFaces) {
  util::Mesh edges("edges", {V(0, 0, 0), V(1, 0, 0), V(1, 1, 0)},
                   std::vector<util::MeshFace>{util::MeshFace(0, 1, V(0, 1, 0)), util::MeshFace(1, 2, V(0, 1, 0))},
                   std::vector<util::MeshFace>{}, util::Material(util::Shader::getDefaultShader()));
  const auto lines = shapeOver({edges});
  EXPECT_FALSE(geometryqueries::isPlanar(*lines, 1.0));
  EXPECT_FALSE(geometryqueries::isRectangular(*lines, 1.0));
  EXPECT_EQ(geometryqueries::countEdges(*lines->mGeometry), 2u);
  EXPECT_DOUBLE_EQ(geometryqueries::boundaryLength(*lines), 2.0);

  const auto empty = shapeOver({});
  EXPECT_FALSE(geometryqueries::isPlanar(*empty, 1.0));
  EXPECT_FALSE(geometryqueries::isConcave(*empty->mGeometry));
  EXPECT_FALSE(geometryqueries::isClosedSurface(*empty->mGeometry));
  EXPECT_EQ(empty->getGeometryHeight(kIdentity), 0.0);
  EXPECT_EQ(empty->getGeometryArea(), 0.0);

  // An empty mesh beside a tested one is skipped, not failed.
  const auto mixed = shapeOver({util::Mesh("none"), unitCube()});
  EXPECT_TRUE(geometryqueries::isPlanar(*mixed, 1.0));
  EXPECT_TRUE(geometryqueries::isClosedSurface(*mixed->mGeometry));
}

// Test that counts read the untransformed meshes and that a mesh of point
// records counts its points, not its vertices.
TEST(GeometryQueriesTest, CountsOfPointRecords) {
  util::Mesh points("points", {V(0, 0, 0), V(1, 0, 0), V(2, 0, 0)}, std::vector<util::MeshFace>{},
                    std::vector<util::MeshFace>{util::MeshFace(0, V(0, 1, 0)), util::MeshFace(2, V(0, 1, 0))},
                    util::Material(util::Shader::getDefaultShader()));
  ASSERT_EQ(points.mPoints.size(), 2u);
  const auto shape = shapeOver({points, unitCube()});
  EXPECT_EQ(GeometryAssetProxy::countVertices(*shape->mGeometry), 2u + 8u);
  shape->mScopeSize = V(5, 6, 7);
  EXPECT_EQ(geometryqueries::countEdges(*shape->mGeometry), 12u);
}

// Test that area and volume are measured in scope space, and that the height
// takes the scope rotation and the proxy's stretch but no further size.
TEST(GeometryQueriesTest, Frames) {
  auto square = shapeOver({unitSquare()});
  square->mScopeSize = V(2, 1, 2);
  EXPECT_DOUBLE_EQ(square->getGeometryArea(), 4.0);
  EXPECT_DOUBLE_EQ(geometryqueries::boundaryLength(*square), 8.0);

  auto cube = shapeOver({unitCube()});
  cube->mScopeSize = V(2, 3, 4);
  EXPECT_DOUBLE_EQ(geometryqueries::volume(*cube), 24.0);
  EXPECT_DOUBLE_EQ(cube->getGeometryArea(), 2 * (6 + 8 + 12.0));

  // 17.124's row: the 2 × 1 × 1 scope turned by 90° about z stands 2 high.
  auto turned = shapeOver({unitCube()});
  turned->mScopeSize = V(2, 1, 1);
  turned->mScopeRotation = V(0, 0, 90);
  EXPECT_DOUBLE_EQ(turned->getGeometryHeight(kIdentity), 2.0);
  // The derivation's pivot transform enters too.
  util::Matrix<double> frame;
  util::rotationMatrixXYZ(frame, 0, 0, 90);
  turned->mScopeRotation = V(0, 0, 0);
  EXPECT_DOUBLE_EQ(turned->getGeometryHeight(frame), 2.0);
  // The pivot position moves, the height stays.
  turned->mPivotPosition = V(0, 10, 0);
  EXPECT_DOUBLE_EQ(turned->getGeometryHeight(frame), 2.0);
}

/// A unit quad sloped by \p degrees, rising towards -z (direction 0) or +x
/// (direction 1), facing up.
util::Mesh slopedQuad(double degrees, int direction) {
  const double t = std::tan(degrees * util::kDegreesToRadians);
  if (direction == 0)
    return vrdtest::polygonMesh({V(0, t, 0), V(0, 0, 1), V(1, 0, 1), V(1, t, 0)});
  return vrdtest::polygonMesh({V(0, 0, 0), V(0, 0, 1), V(1, t, 1), V(1, t, 0)});
}

// Test slope, zenith and azimuth of sloped and level quads, and the answer
// of an unknown selector.
TEST(GeometryQueriesTest, Angles) {
  const auto towardsNorth = shapeOver({slopedQuad(30, 0)});
  EXPECT_NEAR(towardsNorth->getGeometryAngle(0, kIdentity), 30.0, 1e-12);
  EXPECT_NEAR(towardsNorth->getGeometryAngle(2, kIdentity), 60.0, 1e-12);
  EXPECT_NEAR(towardsNorth->getGeometryAngle(1, kIdentity), 180.0, 1e-12);
  const auto towardsEast = shapeOver({slopedQuad(30, 1)});
  EXPECT_NEAR(towardsEast->getGeometryAngle(1, kIdentity), 270.0, 1e-12);
  // Without a sloped record there is no direction: azimuth 0.
  const auto level = shapeOver({unitSquare()});
  EXPECT_EQ(level->getGeometryAngle(1, kIdentity), 0.0);
  EXPECT_EQ(towardsNorth->getGeometryAngle(3, kIdentity), -1.0);
  EXPECT_EQ(towardsNorth->getGeometryAngle(-1, kIdentity), -1.0);
}

// Test the uv presence queries: only the first face of a mesh is looked at,
// and sets outside 0-9 have none.
TEST(GeometryQueriesTest, TextureCoordinatePresence) {
  util::Mesh two = vrdtest::meshOf({V(0, 0, 0), V(0, 0, 1), V(1, 0, 1), V(1, 0, 0)}, {{0, 1, 2}, {0, 2, 3}});
  two.mUVSets[2] = {{0, 0}, {1, 0}, {1, 1}};
  two.mFaces[1].mIndexLayers.setLayer(2, std::vector<uint32_t>{0, 1, 2}.data(), 3);
  const auto shape = shapeOver({two});
  EXPECT_FALSE(geometryqueries::hasUVs(*shape->mGeometry, kAnyUVSet));
  EXPECT_FALSE(geometryqueries::hasUVs(*shape->mGeometry, 2));
  util::Mesh first = two;
  std::swap(first.mFaces[0], first.mFaces[1]);
  const auto flipped = shapeOver({first});
  EXPECT_TRUE(geometryqueries::hasUVs(*flipped->mGeometry, kAnyUVSet));
  EXPECT_TRUE(geometryqueries::hasUVs(*flipped->mGeometry, 2));
  EXPECT_FALSE(geometryqueries::hasUVs(*flipped->mGeometry, 0));
  EXPECT_FALSE(geometryqueries::hasUVs(*flipped->mGeometry, 10));
  EXPECT_EQ(geometryqueries::firstMeshWithoutUVs(*flipped->mGeometry, 2), 1u);
  EXPECT_EQ(geometryqueries::firstMeshWithoutUVs(*flipped->mGeometry, 0), 0u);
}

// Test that group names keep duplicates and drop invalid UTF-8 (material
// names are tested with the rows, over the built-in shader).
TEST(GeometryQueriesTest, GroupNames) {
  util::Mesh a = unitSquare(), b = unitSquare(), c = unitSquare();
  a.mName = "wall";
  b.mName = "wall";
  c.mName = "w\xff\xfe"
            "all\xc3\xa9";
  const auto shape = shapeOver({a, b, c});
  EXPECT_EQ(geometryqueries::groupNames(*shape->mGeometry),
            (std::vector<std::wstring>{L"wall", L"wall", L"wall\u00e9"}));
}

// Test the slope of random quads under random non-uniform scopes, pivots and
// frames against an oracle that takes each face normal from the cross
// product of the transformed edges.
TEST(GeometryQueriesTest, SlopeMatchesOracleOnRandomFrames) {
  VRD_REQUIRE_PYTHON_MODULE("numpy", "python3-numpy");
  std::mt19937_64 random(20261228);
  std::uniform_real_distribution<double> unit(-1.0, 1.0), angle(-180.0, 180.0), size(0.2, 5.0);
  std::string input;
  std::vector<double> answers;
  for (int k = 0; k < 300; ++k) {
    // A planar quad of random orientation.
    V n(unit(random), unit(random), unit(random));
    n.normalize();
    V u = std::fabs(n.x) < 0.9 ? V(1, 0, 0).cross(n) : V(0, 1, 0).cross(n);
    u.normalize();
    const V w = n.cross(u);
    std::vector<V> corners{V(0, 0, 0), u, u + w * 1.5, w * 1.5};
    auto shape = shapeOver({vrdtest::polygonMesh(corners)});
    shape->mScopeSize = V(size(random), size(random), size(random));
    shape->mScopePosition = V(unit(random), unit(random), unit(random));
    shape->mScopeRotation = V(angle(random), angle(random), angle(random));
    shape->mPivotPosition = V(unit(random), unit(random), unit(random));
    shape->mPivotOrientation = V(angle(random), angle(random), angle(random));
    util::Matrix<double> frame;
    util::rotationMatrixXYZ(frame, angle(random), angle(random), angle(random));
    const util::Matrix<double> T = shape->computeWorldOrientedTransform(frame);
    std::vector<double> record;
    for (const V& c : shape->mGeometry->mMeshes[0]->mVertexCoords) {
      V p;
      T.transformPoint(p, c);
      record.insert(record.end(), {p.x, p.y, p.z});
    }
    vrdtest::appendOracleNumbers(input, record);
    input += '\n';
    answers.push_back(shape->getGeometryAngle(0, frame));
  }
  const std::string script = vrdtest::readFile(std::string(VRD_TEST_SOURCE_DIR) + "/core/shapes/oracles/face_slope.py");
  const std::vector<double> expected = vrdtest::parseOracleNumbers(vrdtest::runPython(script, input));
  ASSERT_EQ(expected.size(), answers.size());
  for (size_t k = 0; k < answers.size(); ++k)
    EXPECT_NEAR(answers[k], expected[k], 1e-9) << k;
}

} // namespace
