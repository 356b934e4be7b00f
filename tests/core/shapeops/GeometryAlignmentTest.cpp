//===- tests/core/shapeops/GeometryAlignmentTest.cpp - Scope onto faces, edges, records ===//
#include "core/derivation/DerivationContext.h"

#include "support/MeshFixtures.h"
#include "support/PythonOracle.h"
#include "support/RotatedXYZ.h"
#include "support/ShapeOpsFixture.h"

#include "util/Shader.h"
#include "util/TrimPlane.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Vec = util::Vector3<double>;
using vrdtest::EnumArgument;
using vrdtest::expectNearVector;
using vrdtest::ShapeOpsFixture;

constexpr EnumArgument kYUp{0}, kZUp{1};
constexpr EnumArgument kAuto{0};
constexpr EnumArgument kAnyFace{0}, kLargestAny{1}, kLowestAny{2};
constexpr EnumArgument kLargest{0}, kLowestFace{1};
constexpr EnumArgument kLongest{0}, kLowestEdge{1};

/// Gives \p shape \p meshes as its geometry with the scope fitted as for a
/// new initial shape (the geometry's box, identity pivot).
void giveMeshes(Shape& shape, const std::vector<util::Mesh>& meshes) {
  std::vector<util::Mesh*> owned;
  for (const util::Mesh& mesh : meshes)
    owned.push_back(new util::Mesh(mesh));
  shape.setGeometryProxy(GeometryAssetProxyRef(new GeometryAssetProxy("test", owned)));
  Shape::alignScopeToGeometry(shape, 1);
}

/// The pivot's axis \p j, from the stored angles.
Vec alignedAxis(const Shape& shape, int j) {
  Vec e(0, 0, 0);
  e[j] = 1;
  return vrdtest::rotatedXYZ(shape.mPivotOrientation, e);
}

void expectPivotAxes(const Shape& shape, const Vec& x, const Vec& y, const Vec& z) {
  expectNearVector(x, alignedAxis(shape, 0), 1e-9);
  expectNearVector(y, alignedAxis(shape, 1), 1e-9);
  expectNearVector(z, alignedAxis(shape, 2), 1e-9);
}

/// The 4 x 6 footprint in the xz plane at (1, 2, 3), facing up; edge 0 runs
/// along +z.
util::Mesh footprint() {
  return vrdtest::polygonMesh({{1, 2, 3}, {1, 2, 9}, {5, 2, 9}, {5, 2, 3}});
}

void expectPlacedNear(const std::vector<Vec>& before, const Shape& shape, double tolerance) {
  const std::vector<Vec> after = vrdtest::placedVertices(shape);
  ASSERT_EQ(before.size(), after.size());
  for (size_t i = 0; i < before.size(); ++i)
    expectNearVector(before[i], after[i], tolerance);
}

// Test the footprint with face 0, edge 0: zUp puts x along the edge, z up
// and y into the face (n x q); yUp has y up and z = -(n x q). The pivot is
// at corner 0, the scope fitted from there, the geometry in place.
TEST(GeometryAlignment, FootprintFaceEdge) {
  for (const EnumArgument up : {kZUp, kYUp}) {
    ShapeOpsFixture fixture;
    Shape& shape = fixture.shape();
    giveMeshes(shape, {footprint()});
    const std::vector<Vec> before = vrdtest::placedVertices(shape);
    fixture.call("alignScopeToGeometry", "UpAxisSelector,float,float", up, 0.0, 0.0);
    expectNearVector(Vec(1, 2, 3), shape.mPivotPosition, 1e-12);
    EXPECT_EQ(Vec(0, 0, 0), shape.mScopeRotation);
    if (up.mValue == kZUp.mValue) {
      expectPivotAxes(shape, Vec(0, 0, 1), Vec(1, 0, 0), Vec(0, 1, 0));
      expectNearVector(Vec(6, 4, 0), shape.mScopeSize, 1e-12);
      expectNearVector(Vec(0, 0, 0), shape.mScopePosition, 1e-12);
    } else {
      // z points away from the face, which lies on its negative side.
      expectPivotAxes(shape, Vec(0, 0, 1), Vec(0, 1, 0), Vec(-1, 0, 0));
      expectNearVector(Vec(6, 0, 4), shape.mScopeSize, 1e-12);
      expectNearVector(Vec(0, 0, -4), shape.mScopePosition, 1e-12);
    }
    expectPlacedNear(before, shape, 1e-12);
  }
}

// Test the wrapping of numbers: face -1 is the last face, edge 5 on a quad
// is edge 1 (the single-float form takes face 0).
TEST(GeometryAlignment, NumbersWrap) {
  util::Mesh two = footprint();
  two.append(vrdtest::polygonMesh({{10, 0, 0}, {10, 0, 2}, {12, 0, 2}, {12, 0, 0}}), false, false);
  {
    ShapeOpsFixture fixture;
    giveMeshes(fixture.shape(), {two});
    fixture.call("alignScopeToGeometry", "UpAxisSelector,float,float", kZUp, -1.0, 0.0);
    expectNearVector(Vec(10, 0, 0), fixture.shape().mPivotPosition, 1e-12);
  }
  {
    ShapeOpsFixture fixture;
    giveMeshes(fixture.shape(), {two});
    fixture.call("alignScopeToGeometry", "UpAxisSelector,float", kZUp, 5.0);
    expectNearVector(Vec(1, 2, 9), fixture.shape().mPivotPosition, 1e-12);
    expectPivotAxes(fixture.shape(), Vec(1, 0, 0), Vec(0, 0, -1), Vec(0, 1, 0));
  }
  // Floats are rounded ties to even: 4.5 is edge 4 (edge 0), 5.5 edge 6
  // (edge 2); a float without an int32 counts as 0.
  for (const double value : {4.5, std::numeric_limits<double>::quiet_NaN(), 1e300}) {
    ShapeOpsFixture fixture;
    giveMeshes(fixture.shape(), {footprint()});
    fixture.call("alignScopeToGeometry", "UpAxisSelector,float", kZUp, value);
    expectNearVector(Vec(1, 2, 3), fixture.shape().mPivotPosition, 1e-12);
  }
  ShapeOpsFixture fixture;
  giveMeshes(fixture.shape(), {footprint()});
  fixture.call("alignScopeToGeometry", "UpAxisSelector,float", kZUp, 5.5);
  expectNearVector(Vec(5, 2, 9), fixture.shape().mPivotPosition, 1e-12);
}

/// A 10 x 10 quad facing up with a 4-corner hole (face 1, wound the other
/// way): hole corners (3, 0, 3), (3, 0, 7), (7, 0, 7), (7, 0, 3) seen from
/// below as listed.
util::Mesh quadWithHole() {
  return vrdtest::meshOf({{0, 0, 0}, {0, 0, 10}, {10, 0, 10}, {10, 0, 0}, {3, 0, 3}, {7, 0, 3}, {7, 0, 7}, {3, 0, 7}},
                         {{0, 1, 2, 3}, {4, 5, 6, 7}}, {0, 1, util::kNoIndex});
}

// Test edge 6 of the outer face: the hole's edge 2, from (7, 0, 7) to
// (3, 0, 7), q = -x, the hole's normal w = -y. zUp follows the -2 row
// (p, q, -w) at corner 2; yUp the -1 row (-q, -w, -p) at corner 3.
TEST(GeometryAlignment, EdgeOnHole) {
  const Vec q(-1, 0, 0), w(0, -1, 0);
  const Vec p = w.cross(q);
  {
    ShapeOpsFixture fixture;
    giveMeshes(fixture.shape(), {quadWithHole()});
    fixture.call("alignScopeToGeometry", "UpAxisSelector,float,float", kZUp, 0.0, 6.0);
    expectNearVector(Vec(7, 0, 7), fixture.shape().mPivotPosition, 1e-12);
    expectPivotAxes(fixture.shape(), p, q, w * -1.0);
  }
  ShapeOpsFixture fixture;
  giveMeshes(fixture.shape(), {quadWithHole()});
  fixture.call("alignScopeToGeometry", "UpAxisSelector,float,float", kYUp, 0.0, 6.0);
  expectNearVector(Vec(3, 0, 7), fixture.shape().mPivotPosition, 1e-12);
  expectPivotAxes(fixture.shape(), q * -1.0, w * -1.0, p * -1.0);
}

// Test the face codes: largest keeps the first of areas 10 and 10.005 and
// takes a later one 1 % larger; world$lowest takes the lowest face; the
// proxy's two meshes are merged for the choice only.
TEST(GeometryAlignment, FaceCodes) {
  const util::Mesh first = vrdtest::polygonMesh({{0, 0, 0}, {0, 0, 5}, {2, 0, 5}, {2, 0, 0}});
  for (const double side : {5.0025, 5.05}) {
    const util::Mesh second = vrdtest::polygonMesh({{0, 1, 0}, {0, 1, side}, {2, 1, side}, {2, 1, 0}});
    ShapeOpsFixture fixture;
    giveMeshes(fixture.shape(), {first, second});
    fixture.call("alignScopeToGeometry", "UpAxisSelector,FaceSelector,float", kZUp, kLargest, 0.0);
    expectNearVector(Vec(0, side == 5.05 ? 1 : 0, 0), fixture.shape().mPivotPosition, 1e-12);
    EXPECT_EQ(2u, fixture.shape().mGeometry->mMeshes.size());
  }
  // The lowest face: the higher mesh comes first.
  const util::Mesh high = vrdtest::polygonMesh({{0, 3, 0}, {0, 3, 5}, {2, 3, 5}, {2, 3, 0}});
  for (const EnumArgument lowest : {kLowestAny, kAnyFace}) {
    ShapeOpsFixture fixture;
    giveMeshes(fixture.shape(), {high, first});
    if (lowest.mValue == kLowestAny.mValue)
      fixture.call("alignScopeToGeometry", "UpAxisSelector,FaceSelectorAny,EdgeSelector", kZUp, lowest, kLongest);
    else
      fixture.call("alignScopeToGeometry", "UpAxisSelector,FaceSelectorAny,EdgeSelector", kZUp, lowest, kLowestEdge);
    EXPECT_NEAR(0.0, fixture.shape().mPivotPosition.y, 1e-12);
  }
  ShapeOpsFixture fixture;
  giveMeshes(fixture.shape(), {high, first});
  fixture.call("alignScopeToGeometry", "UpAxisSelector,FaceSelector,float", kZUp, kLowestFace, 1.0);
  expectNearVector(Vec(0, 0, 5), fixture.shape().mPivotPosition, 1e-12);
}

// Test the edge codes on an upright trapezoid (normal -x) whose slanted
// edges 0 and 2 are equally longest and whose edge 1 lies at the bottom:
// longest takes the first of equal edges, world$lowest the bottom edge, an
// unknown edge selector acts as longest, an unknown face selector takes the
// lowest face and edge, auto the lowest face and edge.
TEST(GeometryAlignment, EdgeCodes) {
  const util::Mesh upright = vrdtest::polygonMesh({{0, 4, 2}, {0, 0, 1}, {0, 0, 5}, {0, 4, 4}});
  ASSERT_EQ(Vec(-1, 0, 0), upright.mFaces[0].mNormal);
  struct Case {
    const char* types;
    EnumArgument face, edge;
    Vec pivot;
  };
  const Case cases[] = {
      {"UpAxisSelector,FaceSelectorAny,EdgeSelector", kAnyFace, kLongest, Vec(0, 4, 2)},
      {"UpAxisSelector,FaceSelectorAny,EdgeSelector", kLargestAny, kLowestEdge, Vec(0, 0, 1)},
      {"UpAxisSelector,FaceSelectorAny,EdgeSelector", kLargestAny, EnumArgument{7}, Vec(0, 4, 2)},
      {"UpAxisSelector,FaceSelectorAny,EdgeSelector", EnumArgument{9}, kLongest, Vec(0, 0, 1)},
  };
  for (const Case& c : cases) {
    ShapeOpsFixture fixture;
    giveMeshes(fixture.shape(), {upright});
    fixture.call("alignScopeToGeometry", c.types, kZUp, c.face, c.edge);
    expectNearVector(c.pivot, fixture.shape().mPivotPosition, 1e-12);
  }
  for (const EnumArgument edge : {kLongest, kLowestEdge}) {
    ShapeOpsFixture fixture;
    giveMeshes(fixture.shape(), {upright});
    fixture.call("alignScopeToGeometry", "UpAxisSelector,float,EdgeSelector", kZUp, 0.0, edge);
    expectNearVector(edge.mValue == kLongest.mValue ? Vec(0, 4, 2) : Vec(0, 0, 1), fixture.shape().mPivotPosition,
                     1e-12);
  }
  ShapeOpsFixture fixture;
  giveMeshes(fixture.shape(), {upright});
  fixture.call("alignScopeToGeometry", "UpAxisSelector,Auto", kZUp, kAuto);
  expectNearVector(Vec(0, 0, 1), fixture.shape().mPivotPosition, 1e-12);
  expectPivotAxes(fixture.shape(), Vec(0, 0, 1), Vec(0, 1, 0), Vec(-1, 0, 0));
}

// Test a geometry of lines: the pivot onto line g at its first corner, x
// along it, then the refit; with points as well the point record wins.
TEST(GeometryAlignment, LinesAndPoints) {
  const std::vector<Vec> coords = {{0, 0, 0}, {3, 0, 0}, {3, 0, 4}};
  std::vector<util::MeshFace> lines = {util::MeshFace({0, 1}), util::MeshFace({1, 2})};
  lines[0].mNormal = Vec(0, 1, 0);
  lines[1].mNormal = Vec(0, 1, 0);
  const util::Mesh wire("wire", coords, lines, {}, util::Material(util::Shader::getDefaultShader()));
  ShapeOpsFixture fixture;
  Shape& shape = fixture.shape();
  giveMeshes(shape, {wire});
  const std::vector<Vec> before = vrdtest::placedVertices(shape);
  fixture.call("alignScopeToGeometry", "UpAxisSelector,float", kZUp, 1.0);
  expectNearVector(Vec(3, 0, 0), shape.mPivotPosition, 1e-12);
  // Type 2: y = m x x, z = x x y.
  expectPivotAxes(shape, Vec(0, 0, 1), Vec(1, 0, 0), Vec(0, 1, 0));
  expectPlacedNear(before, shape, 1e-12);
  expectNearVector(Vec(4, 3, 0), Vec(shape.mScopeSize.x, shape.mScopeSize.y, shape.mScopeSize.z), 1e-12);
  expectNearVector(Vec(0, -3, 0), shape.mScopePosition, 1e-12);

  // Points only: the first point, keeping the pivot's x across the normal.
  std::vector<util::MeshFace> points = {util::MeshFace({2}), util::MeshFace({1})};
  points[0].mNormal = Vec(0, 0, 1);
  points[1].mNormal = Vec(0, 0, 1);
  const util::Mesh dots("dots", coords, {}, points, util::Material(util::Shader::getDefaultShader()));
  ShapeOpsFixture pointFixture;
  Shape& dotted = pointFixture.shape();
  giveMeshes(dotted, {dots});
  pointFixture.call("alignScopeToGeometry", "UpAxisSelector,float", kYUp, 1.0);
  expectNearVector(Vec(3, 0, 4), dotted.mPivotPosition, 1e-12);
  expectPivotAxes(dotted, Vec(1, 0, 0), Vec(0, 0, 1), Vec(0, -1, 0));
}

// Test the record kernels directly: both types of the edge record, the
// point record with and without keepPivotAxes, with a direction, and the
// (0, 1, 0) fallback of e for a normal along x.
TEST(GeometryAlignment, RecordKernels) {
  const std::vector<Vec> coords = {{1, 1, 1}, {1, 1, 3}};
  util::MeshFace line({0, 1});
  line.mNormal = Vec(0, 1, 0);
  const util::Matrix<double> identity;
  {
    Shape shape;
    shape.alignToEdgeRecord(coords, identity, line, 1);
    expectPivotAxes(shape, Vec(0, 0, 1), Vec(0, 1, 0), Vec(-1, 0, 0));
    EXPECT_EQ(Vec(2, 0, 0), shape.mScopeSize);
    EXPECT_EQ(Vec(1, 1, 1), shape.mPivotPosition);
    shape.alignToEdgeRecord(coords, identity, line, 2);
    expectPivotAxes(shape, Vec(0, 0, 1), Vec(1, 0, 0), Vec(0, 1, 0));
    const Vec kept = shape.mPivotOrientation;
    shape.alignToEdgeRecord(coords, identity, line, 3);
    EXPECT_EQ(kept, shape.mPivotOrientation);
  }
  util::MeshFace point({1});
  point.mNormal = Vec(0, 1, 0);
  {
    Shape shape;
    shape.mPivotOrientation = Vec(0, 30, 0);
    const Vec x0 = alignedAxis(shape, 0);
    shape.alignToPointRecord(coords, identity, point, true, 1);
    expectPivotAxes(shape, x0, Vec(0, 1, 0), x0.cross(Vec(0, 1, 0)));
    EXPECT_EQ(Vec(1, 1, 3), shape.mPivotPosition);
    EXPECT_EQ(Vec(0, 0, 0), shape.mScopeSize);
    Shape other;
    other.mPivotOrientation = Vec(0, 30, 0);
    other.alignToPointRecord(coords, identity, point, true, 2);
    expectPivotAxes(other, x0, Vec(0, 1, 0).cross(x0), Vec(0, 1, 0));
  }
  {
    // The pivot's x along the normal: z (type 1) is kept instead.
    Shape shape;
    shape.mPivotOrientation = Vec(0, 0, 90);
    shape.alignToPointRecord(coords, identity, point, true, 1);
    expectPivotAxes(shape, Vec(0, 1, 0).cross(Vec(0, 0, 1)), Vec(0, 1, 0), Vec(0, 0, 1));
  }
  {
    Shape shape;
    const Vec direction(0, 0, 2);
    shape.alignToPointRecord(coords, identity, point, false, 2, &direction);
    expectPivotAxes(shape, Vec(0, 0, 1), Vec(0, 1, 0).cross(Vec(0, 0, 1)), Vec(0, 1, 0));
    shape.alignToPointRecord(coords, identity, point, false, 2);
    const Vec x = Vec(0, 1, 0).cross(Vec(1, 0, 0));
    expectPivotAxes(shape, x, Vec(0, 1, 0).cross(x), Vec(0, 1, 0));
    const Vec kept = shape.mPivotOrientation;
    shape.alignToPointRecord(coords, identity, point, false, 1);
    EXPECT_EQ(kept, shape.mPivotOrientation);
    util::MeshFace alongX({1});
    alongX.mNormal = Vec(1, 0, 0);
    shape.alignToPointRecord(coords, identity, alongX, false, 2);
    const Vec xe = Vec(1, 0, 0).cross(Vec(0, 1, 0));
    expectPivotAxes(shape, xe, Vec(1, 0, 0).cross(xe), Vec(1, 0, 0));
  }
}

// Test on an empty geometry that no form changes anything.
TEST(GeometryAlignment, EmptyGeometryLeftAlone) {
  ShapeOpsFixture fixture;
  Shape& shape = fixture.shape();
  shape.setGeometryProxy(GeometryAssetProxyRef(new GeometryAssetProxy("empty", new util::Mesh("empty"))));
  shape.mScopeSize = Vec(2, 3, 4);
  shape.mPivotPosition = Vec(1, 1, 1);
  fixture.call("alignScopeToGeometry", "UpAxisSelector,Auto", kZUp, kAuto);
  EXPECT_EQ(Vec(2, 3, 4), shape.mScopeSize);
  EXPECT_EQ(Vec(1, 1, 1), shape.mPivotPosition);
}

/// A random scope and pivot, turned and moved; each size negative (mirrored)
/// with the chance 1 / \p mirrorOdds.
void placeRandomly(std::mt19937& random, Shape& shape, unsigned mirrorOdds) {
  std::uniform_real_distribution<double> angle(-180, 180), length(0.5, 5), place(-10, 10);
  shape.mScopeSize = Vec(length(random), length(random), length(random));
  for (int i = 0; i < 3; ++i)
    if (random() % mirrorOdds == 0)
      shape.mScopeSize[i] = -shape.mScopeSize[i];
  shape.mScopePosition = Vec(place(random), place(random), place(random));
  shape.mScopeRotation = Vec(angle(random), angle(random), angle(random));
  shape.mPivotPosition = Vec(place(random), place(random), place(random));
  shape.mPivotOrientation = Vec(angle(random), angle(random), angle(random));
}

/// A random shape: a box, a face with a hole, lines or points, under random
/// pivots, turned and mirrored scopes, with a trim plane.
void randomShape(std::mt19937& random, Shape& shape, int kind) {
  std::uniform_real_distribution<double> length(0.5, 5), place(-10, 10);
  std::vector<util::Mesh> meshes;
  if (kind == 0) {
    meshes.push_back(vrdtest::boxMesh(Vec(0, 0, 0), Vec(length(random), length(random), length(random))));
  } else if (kind == 1) {
    meshes.push_back(quadWithHole());
    meshes.push_back(footprint());
  } else {
    const std::vector<Vec> coords = {{0, 0, 0}, {length(random), 1, 0}, {2, length(random), length(random)}};
    std::vector<util::MeshFace> records = {util::MeshFace({0, 1}), util::MeshFace({1, 2})};
    for (util::MeshFace& r : records)
      r.mNormal = Vec(place(random), place(random), place(random));
    if (kind == 2)
      meshes.emplace_back("wire", coords, records, std::vector<util::MeshFace>(),
                          util::Material(util::Shader::getDefaultShader()));
    else
      meshes.emplace_back("dots", coords, std::vector<util::MeshFace>(),
                          std::vector<util::MeshFace>{util::MeshFace({2}), util::MeshFace({0})},
                          util::Material(util::Shader::getDefaultShader()));
    if (kind == 3)
      for (util::MeshFace& r : meshes.back().mPoints)
        r.mNormal = Vec(place(random), place(random), place(random));
  }
  giveMeshes(shape, meshes);
  placeRandomly(random, shape, 4);
  std::vector<Vec> plane;
  for (int k = 0; k < 4; ++k)
    plane.push_back(Vec(place(random), place(random), place(random)));
  shape.mTrimPlanes.push_back(std::make_shared<const util::TrimPlane>(
      "trim", plane, util::MeshFace(util::IndexList{0, 1, 2, 3}), plane[0], plane[1]));
}

/// The trim plane's corners in object coordinates (planes are held in pivot
/// coordinates).
std::vector<Vec> trimCorners(const Shape& shape) {
  std::vector<Vec> out;
  const util::Matrix<double> pivot = shape.getPivotMatrix();
  for (const auto& plane : shape.mTrimPlanes)
    for (const Vec& corner : plane->mVertexCoords) {
      Vec p;
      out.push_back(pivot.transformPoint(p, corner));
    }
  return out;
}

void expectSameTrimCorners(const std::vector<Vec>& before, const Shape& shape) {
  const std::vector<Vec> after = trimCorners(shape);
  ASSERT_EQ(before.size(), after.size());
  for (size_t i = 0; i < before.size(); ++i)
    expectNearVector(before[i], after[i], 1e-9);
}

// Test on a few hundred random shapes that every form keeps every vertex
// and trim-plane corner in place and ends with the scope at the pivot,
// unturned.
TEST(GeometryAlignment, RandomShapesKeepGeometry) {
  std::mt19937 random(17106);
  std::uniform_real_distribution<double> index(-9, 9);
  for (int round = 0; round < 300; ++round) {
    ShapeOpsFixture fixture;
    double* origin = fixture.processor().mDerivationContext->mOriginOrientation;
    for (int i = 0; i < 3; ++i)
      origin[i] = index(random) * 20;
    util::rotationMatrixXYZ(fixture.processor().mDerivationContext->mPivotTransform, origin[0], origin[1], origin[2]);
    Shape& shape = fixture.shape();
    randomShape(random, shape, round % 4);
    const std::vector<Vec> before = vrdtest::placedVertices(shape);
    const std::vector<Vec> corners = trimCorners(shape);
    const EnumArgument up{int32_t(random() % 2)};
    switch (round % 6) {
    case 0: fixture.call("alignScopeToGeometry", "UpAxisSelector,Auto", up, kAuto); break;
    case 1:
      fixture.call("alignScopeToGeometry", "UpAxisSelector,FaceSelectorAny,EdgeSelector", up,
                   EnumArgument{int32_t(random() % 4)}, EnumArgument{int32_t(random() % 3)});
      break;
    case 2: fixture.call("alignScopeToGeometry", "UpAxisSelector,float", up, index(random)); break;
    case 3:
      fixture.call("alignScopeToGeometry", "UpAxisSelector,float,EdgeSelector", up, index(random),
                   EnumArgument{int32_t(random() % 3)});
      break;
    case 4: fixture.call("alignScopeToGeometry", "UpAxisSelector,float,float", up, index(random), index(random)); break;
    default:
      fixture.call("alignScopeToGeometry", "UpAxisSelector,FaceSelector,float", up, EnumArgument{int32_t(random() % 3)},
                   index(random));
    }
    SCOPED_TRACE(round);
    expectPlacedNear(before, shape, 1e-9);
    expectSameTrimCorners(corners, shape);
    EXPECT_EQ(Vec(0, 0, 0), shape.mScopeRotation);
    EXPECT_GE(shape.mScopeSize.x, 0.0);
    EXPECT_GE(shape.mScopeSize.y, 0.0);
    EXPECT_GE(shape.mScopeSize.z, 0.0);
    // The pivot frame is a rotation: right-handed.
    EXPECT_NEAR(1.0, alignedAxis(shape, 0).cross(alignedAxis(shape, 1)).dot(alignedAxis(shape, 2)), 1e-9);
  }
}

// Test the bounding-box alignment of a 6 x 2 x 3 box turned 20 degrees
// about y: xz turns x onto the long horizontal side (its x component
// positive), keeps y and gives the box's own size; zx turns z onto it.
TEST(GeometryAlignment, BoxTurnedAboutY) {
  util::Matrix<double> turn;
  util::rotationMatrixXYZ(turn, 0, 20, 0);
  util::Mesh box = vrdtest::boxMesh(Vec(0, 0, 0), Vec(6, 2, 3));
  box.transform(turn);
  const Vec along = vrdtest::rotatedXYZ(Vec(0, 20, 0), Vec(1, 0, 0));
  const Vec across = vrdtest::rotatedXYZ(Vec(0, 20, 0), Vec(0, 0, 1));
  constexpr EnumArgument kXZ{2}, kZX{3};
  for (const EnumArgument axes : {kXZ, kZX}) {
    ShapeOpsFixture fixture;
    Shape& shape = fixture.shape();
    giveMeshes(shape, {box});
    const std::vector<Vec> before = vrdtest::placedVertices(shape);
    fixture.call("alignScopeToGeometryBBox", "AlignBBoxAxes", axes);
    expectPlacedNear(before, shape, 1e-9);
    EXPECT_EQ(Vec(0, 0, 0), shape.mScopeRotation);
    if (axes.mValue == kXZ.mValue) {
      expectPivotAxes(shape, along, Vec(0, 1, 0), along.cross(Vec(0, 1, 0)));
      expectNearVector(Vec(6, 2, 3), shape.mScopeSize, 1e-9);
    } else {
      // z follows the long side; its z component is made positive, so it
      // points along -along, and x lies across.
      expectPivotAxes(shape, across, Vec(0, 1, 0), along * -1.0);
      expectNearVector(Vec(3, 2, 6), shape.mScopeSize, 1e-9);
    }
  }
}

// Test that a geometry with no two distinct projected points keeps the
// scope's axes (the pivot turns onto them), and that an empty geometry is
// re-framed to size 0.
TEST(GeometryAlignment, BoundingBoxWithoutDirection) {
  const std::vector<Vec> coords = {{1, 2, 3}};
  std::vector<util::MeshFace> points = {util::MeshFace({0})};
  const util::Mesh dot("dot", coords, {}, points, util::Material(util::Shader::getDefaultShader()));
  ShapeOpsFixture fixture;
  Shape& shape = fixture.shape();
  giveMeshes(shape, {dot});
  shape.mPivotOrientation = Vec(10, 20, 30);
  shape.mScopeRotation = Vec(0, 45, 0);
  const Vec x = vrdtest::rotatedXYZ(Vec(10, 20, 30), vrdtest::rotatedXYZ(Vec(0, 45, 0), Vec(1, 0, 0)));
  const Vec y = vrdtest::rotatedXYZ(Vec(10, 20, 30), vrdtest::rotatedXYZ(Vec(0, 45, 0), Vec(0, 1, 0)));
  const std::vector<Vec> before = vrdtest::placedVertices(shape);
  fixture.call("alignScopeToGeometryBBox", "AlignBBoxAxes", EnumArgument{0});
  expectPivotAxes(shape, x, y, x.cross(y));
  expectPlacedNear(before, shape, 1e-9);

  ShapeOpsFixture emptyFixture;
  Shape& empty = emptyFixture.shape();
  empty.setGeometryProxy(GeometryAssetProxyRef(new GeometryAssetProxy("empty", new util::Mesh("empty"))));
  empty.mScopeSize = Vec(2, 3, 4);
  emptyFixture.call("alignScopeToGeometryBBox", "AlignBBoxAxes", EnumArgument{4});
  EXPECT_EQ(Vec(0, 0, 0), empty.mScopeSize);
  // Another value does nothing.
  empty.mScopeSize = Vec(2, 3, 4);
  emptyFixture.call("alignScopeToGeometryBBox", "AlignBBoxAxes", EnumArgument{6});
  EXPECT_EQ(Vec(2, 3, 4), empty.mScopeSize);
}

// Test on random shapes that all six planes keep the geometry and the trim
// planes in place, the kept axis unchanged.
TEST(GeometryAlignment, BoundingBoxKeepsGeometry) {
  std::mt19937 random(17102);
  for (int round = 0; round < 240; ++round) {
    ShapeOpsFixture fixture;
    Shape& shape = fixture.shape();
    randomShape(random, shape, round % 4);
    const std::vector<Vec> before = vrdtest::placedVertices(shape);
    const std::vector<Vec> corners = trimCorners(shape);
    const int axes = round % 6;
    // The plane's normal axis: z for xy and yx, y for xz and zx, x else.
    const int normal = 2 - axes / 2;
    Vec scopeAxis(0, 0, 0);
    scopeAxis[normal] = 1;
    const Vec kept = vrdtest::rotatedXYZ(shape.mPivotOrientation, vrdtest::rotatedXYZ(shape.mScopeRotation, scopeAxis));
    fixture.call("alignScopeToGeometryBBox", "AlignBBoxAxes", EnumArgument{axes});
    SCOPED_TRACE(round);
    expectPlacedNear(before, shape, 1e-9);
    expectSameTrimCorners(corners, shape);
    EXPECT_EQ(Vec(0, 0, 0), shape.mScopeRotation);
    expectNearVector(kept, alignedAxis(shape, normal), 1e-9);
  }
}

// The face-edge frame worked out from the face's corners in object space
// (its normal from their Newell sum): per case a line with the type, the
// edge number, the corner count and the corners; answers per case the
// pivot (3) and the axes x, y, z (9).
const char* const kFaceFrameOracle = R"PY(
import sys
import numpy as np

def unit(v, fallback):
    n = np.linalg.norm(v)
    return v / n if n > 1e-25 else np.array(fallback, dtype=float)

out = []
for line in sys.stdin.read().strip().split('\n'):
    values = [float(x) for x in line.split()]
    kind, edge, count = int(values[0]), int(values[1]), int(values[2])
    corners = np.array(values[3:3 + 3 * count]).reshape(count, 3)
    normal = np.zeros(3)
    for k in range(count):
        a, b = corners[k], corners[(k + 1) % count]
        normal += np.cross(a - corners[0], b - corners[0])
    n = unit(normal, [0, 1, 0])
    e = edge % count
    q = unit(corners[(e + 1) % count] - corners[e], [1, 0, 0])
    p = np.cross(n, q)
    w = unit(np.cross(q, p), [0, 1, 0])
    x, y, z = (q, p, w) if kind == 2 else (q, w, -p)
    out += list(corners[e]) + list(x) + list(y) + list(z)
print(' '.join(repr(float(v)) for v in out))
)PY";

// Test the face-edge frame of random turned, moved and mirrored boxes for
// every face and edge number form against a numpy oracle that reads only
// the face's corners in object space: pivot at the edge's first corner,
// axes (q, n x q, n) for zUp and (q, n, -(n x q)) for yUp.
TEST(GeometryAlignment, FaceFrameMatchesOracle) {
  VRD_REQUIRE_PYTHON_MODULE("numpy", "python3-numpy");
  std::mt19937 random(91106);
  std::uniform_real_distribution<double> length(0.5, 5);
  std::uniform_int_distribution<int> number(-13, 13);
  std::string input;
  std::vector<Vec> pivots, axes;
  for (int round = 0; round < 120; ++round) {
    ShapeOpsFixture fixture;
    Shape& shape = fixture.shape();
    giveMeshes(shape, {vrdtest::boxMesh(Vec(0, 0, 0), Vec(length(random), length(random), length(random)))});
    placeRandomly(random, shape, 3);
    const std::vector<Vec> placed = vrdtest::placedVertices(shape);
    const int face = number(random), edge = number(random);
    const EnumArgument up{int32_t(random() % 2)};
    fixture.call("alignScopeToGeometry", "UpAxisSelector,float,float", up, double(face), double(edge));
    const util::IndexList& corners = shape.mGeometry->mMeshes[0]->mFaces[((face % 6) + 6) % 6].mVertexIndices;
    const double head[3] = {up.mValue == kZUp.mValue ? 2.0 : 1.0, double(edge), double(corners.size())};
    vrdtest::appendOracleNumbers(input, head, 3);
    for (uint32_t v : corners)
      vrdtest::appendOracleNumbers(input, &placed[v].x, 3);
    input += "\n";
    pivots.push_back(shape.mPivotPosition);
    for (int j = 0; j < 3; ++j)
      axes.push_back(alignedAxis(shape, j));
  }
  const std::vector<double> expected = vrdtest::parseOracleNumbers(vrdtest::runPython(kFaceFrameOracle, input));
  ASSERT_EQ(12 * pivots.size(), expected.size());
  for (size_t r = 0; r < pivots.size(); ++r) {
    SCOPED_TRACE(r);
    expectNearVector(Vec(expected[12 * r], expected[12 * r + 1], expected[12 * r + 2]), pivots[r], 1e-9);
    for (int j = 0; j < 3; ++j) {
      const size_t at = 12 * r + 3 + 3 * j;
      expectNearVector(Vec(expected[at], expected[at + 1], expected[at + 2]), axes[3 * r + j], 1e-9);
    }
  }
}

// Test that the root-fitting form knows mode 1 only: another mode is a
// caller's error and changes nothing.
TEST(GeometryAlignment, RootFittingModeOnly) {
  Shape shape;
  shape.mScopeSize = Vec(2, 3, 4);
  EXPECT_THROW(Shape::alignScopeToGeometry(shape, 0), std::invalid_argument);
  EXPECT_EQ(Vec(2, 3, 4), shape.mScopeSize);
}

} // namespace
