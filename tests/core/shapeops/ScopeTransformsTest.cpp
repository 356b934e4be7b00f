//===- tests/core/shapeops/ScopeTransformsTest.cpp - t, s, r, rotateScope, mirror ===//
#include "core/shapeops/ShapeOps.h"

#include "support/MeshFixtures.h"
#include "support/RotatedXYZ.h"
#include "support/ShapeOpsFixture.h"

#include "util/FaceMeasures.h"
#include "util/GeometryUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using Vec = util::Vector3<double>;
using vrdtest::placedVertices;
using vrdtest::ShapeOpsFixture;

using vrdtest::EnumArgument;

constexpr EnumArgument ABS{0}, REL{1}, FLT{2}, RATIO{3};
constexpr EnumArgument kScopeCenter{0}, kScopeOrigin{1};

Vec scopeCentre(const Shape& shape) {
  Vec c;
  shape.getScopeMatrixScaled().transformPoint(c, Vec(0.5, 0.5, 0.5));
  return c;
}

void giveBox(Shape& shape) {
  shape.setGeometryProxy(GeometryAssetProxyRef(
      new GeometryAssetProxy("box", new util::Mesh(vrdtest::boxMesh(Vec(0, 0, 0), Vec(1, 2, 3))))));
}

// Test that every row of this component is bound once the rows are installed.
TEST(ScopeTransforms, RowsInstalled) {
  ShapeOpsFixture fixture;
  const char* rows[][2] = {
      {"t", "Scale,float,Scale,float,Scale,float"},
      {"s", "Scale,float,Scale,float,Scale,float"},
      {"r", "float,float,float"},
      {"r", "CenterSelector,float,float,float"},
      {"rotateScope", "float,float,float"},
      {"mirror", "bool,bool,bool"},
      {"mirrorScope", "bool,bool,bool"},
      {"alignScopeToAxes", ""},
      {"alignScopeToAxes", "AlignAxesSelector"},
      {"alignScopeToGeometry", "UpAxisSelector,Auto"},
      {"alignScopeToGeometry", "UpAxisSelector,FaceSelectorAny,EdgeSelector"},
      {"alignScopeToGeometry", "UpAxisSelector,float"},
      {"alignScopeToGeometry", "UpAxisSelector,float,EdgeSelector"},
      {"alignScopeToGeometry", "UpAxisSelector,float,float"},
      {"alignScopeToGeometry", "UpAxisSelector,FaceSelector,float"},
      {"alignScopeToGeometryBBox", "AlignBBoxAxes"},
      {"center", "AxesSelector"},
      {"setPivot", "AxisMapSelector,float"},
      {"_$push", ""},
      {"_$pop", ""},
      {"NIL", ""},
      {"color", "string"},
      {"color", "float,float,float"},
      {"color", "float,float,float,float"},
      {"resetMaterial", ""},
      {"resetMaterial", "MaterialTargetSelector"},
      {"setMaterial", "StringArray"},
      {"cleanupGeometry", "ComponentSelector,float"},
      {"setupProjection", "float,PrjAxesSelector,Scale,float,Scale,float"},
      {"setupProjection", "float,PrjAxesSelector,Scale,float,Scale,float,float"},
      {"setupProjection", "float,PrjAxesSelector,Scale,float,Scale,float,Scale,float,Scale,float"},
      {"setupProjection", "float,PrjAxesSelector,Scale,float,Scale,float,Scale,float,Scale,float,float"},
      {"setupUV", "float,float,float"},
      {"setupUV", "float,float,float,float"},
      {"projectUV", "float"},
      {"bakeUV", "float"},
      {"tileUV", "float,Scale,float,Scale,float"},
      {"offsetUV", "float,float,float"},
      {"translateUV", "float,float,float"},
      {"scaleUV", "float,float,float"},
      {"rotateUV", "float,float"},
      {"deleteUV", "float"},
      {"copyUV", "float,float"},
      {"normalizeUV", "float,UvNormalizeMode,UvNormalizeType"}};
  for (const auto& row : rows) {
    const uint32_t index = BuiltinDispatch::findRow(row[0], row[1]);
    ASSERT_NE(kBuiltinCount, index) << row[0];
    EXPECT_NE(&BuiltinDispatch::notImplemented, BuiltinDispatch::handler(index)) << row[0] << "(" << row[1] << ")";
  }
}

// Test that t moves along the scope's own axes: REL 0.5 is half the size,
// turned by the scope rotation, and nothing else of the shape changes.
TEST(ScopeTransforms, TranslateAlongScopeAxes) {
  ShapeOpsFixture fixture;
  Shape& shape = fixture.shape();
  shape.mScopeSize = Vec(2, 4, 6);
  shape.mScopePosition = Vec(1, 1, 1);
  shape.mScopeRotation = Vec(0, 90, 0);
  fixture.call("t", "Scale,float,Scale,float,Scale,float", REL, 0.5, REL, 0.5, REL, 0.5);
  vrdtest::expectNearVector(Vec(1, 1, 1) + vrdtest::rotatedXYZ(Vec(0, 90, 0), Vec(1, 2, 3)), shape.mScopePosition,
                            1e-12);
  EXPECT_EQ(Vec(2, 4, 6), shape.mScopeSize);
  EXPECT_EQ(Vec(0, 90, 0), shape.mScopeRotation);

  // Without rotation the move is added as it is, bit for bit.
  shape.mScopeRotation = Vec(0, 0, 0);
  shape.mScopePosition = Vec(0.1, 0.2, 0.3);
  fixture.call("t", "Scale,float,Scale,float,Scale,float", ABS, 0.7, RATIO, 5.0, REL, -1.0);
  EXPECT_EQ(Vec(0.1 + 0.7, 0.2, 0.3 - 6.0), shape.mScopePosition);
  EXPECT_TRUE(fixture.messages().empty());
}

// Test the size kinds: RATIO gives 0, FLT divides into the nearest whole
// number of pieces (ties to even) and keeps the size for 0, also a
// negative size, and all three come from the old sizes.
TEST(ScopeTransforms, SizeKinds) {
  struct Case {
    Vec before;
    EnumArgument kinds[3];
    double values[3];
    Vec after;
  } cases[] = {
      {{10, 10, -7}, {RATIO, FLT, FLT}, {1, 3, 0}, {0, 10.0 / 3.0, -7}},
      {{10, 10, 10}, {FLT, FLT, FLT}, {30, 4, -4}, {10, 5, 5}},        // n = 0 keeps 10; 2.5 rounds to 2
      {{-10, 3, 2}, {FLT, REL, ABS}, {3, 2, -1}, {10.0 / 3.0, 6, -1}}, // |size| / n
  };
  for (const Case& c : cases) {
    ShapeOpsFixture fixture;
    Shape& shape = fixture.shape();
    shape.mScopeSize = c.before;
    fixture.call("s", "Scale,float,Scale,float,Scale,float", c.kinds[0], c.values[0], c.kinds[1], c.values[1],
                 c.kinds[2], c.values[2]);
    EXPECT_EQ(c.after, shape.mScopeSize) << c.before.x << " " << c.before.y << " " << c.before.z;
    EXPECT_EQ(Vec(0, 0, 0), shape.mScopePosition);
  }
  EXPECT_EQ(10.0, ShapeOps::scaleValue(ShapeOps::FLT, 1e-26, 10.0));
  EXPECT_EQ(0.0, ShapeOps::scaleValue(7, 1.0, 10.0));
}

// Test turning about the centre: a pure y turn of a level scope keeps the
// centre; turns about two axes move it by exactly the difference between
// the added angles and the composed rotation.
TEST(ScopeTransforms, TurnAboutCentre) {
  {
    ShapeOpsFixture fixture;
    Shape& shape = fixture.shape();
    shape.mScopeSize = Vec(2, 4, 6);
    shape.mScopePosition = Vec(1, 2, 3);
    const Vec centre = scopeCentre(shape);
    fixture.call("r", "CenterSelector,float,float,float", kScopeCenter, 0.0, 30.0, 0.0);
    vrdtest::expectNearVector(centre, scopeCentre(shape), 1e-12);
    EXPECT_EQ(Vec(0, 30, 0), shape.mScopeRotation);
  }
  {
    ShapeOpsFixture fixture;
    Shape& shape = fixture.shape();
    const Vec start(0, 0, 40), turn(20, 30, 0), half(1, 2, 3);
    shape.mScopeSize = half * 2.0;
    shape.mScopePosition = Vec(1, 2, 3);
    shape.mScopeRotation = start;
    const Vec centre = scopeCentre(shape);
    fixture.call("r", "CenterSelector,float,float,float", kScopeCenter, turn.x, turn.y, turn.z);
    EXPECT_EQ(start + turn, shape.mScopeRotation);
    // c' - c = R(start + turn)·h - D·R(start)·h.
    const Vec expected =
        vrdtest::rotatedXYZ(start + turn, half) - vrdtest::rotatedXYZ(turn, vrdtest::rotatedXYZ(start, half));
    const Vec moved = scopeCentre(shape) - centre;
    vrdtest::expectNearVector(expected, moved, 1e-12);
    EXPECT_GT(moved.length(), 0.01);
  }
  {
    // scopeOrigin turns about the origin: only the angles change.
    ShapeOpsFixture fixture;
    Shape& shape = fixture.shape();
    shape.mScopePosition = Vec(1, 2, 3);
    shape.mScopeRotation = Vec(5, 0, 0);
    fixture.call("r", "CenterSelector,float,float,float", kScopeOrigin, 20.0, 30.0, 40.0);
    EXPECT_EQ(Vec(25, 30, 40), shape.mScopeRotation);
    EXPECT_EQ(Vec(1, 2, 3), shape.mScopePosition);
    fixture.call("r", "float,float,float", 1.0, 2.0, 3.0);
    EXPECT_EQ(Vec(26, 32, 43), shape.mScopeRotation);
    EXPECT_EQ(Vec(1, 2, 3), shape.mScopePosition);
  }
}

// Test rotateScope: without primitives only the angles change; with
// geometry the vertices keep their place and the scope is their tight box.
TEST(ScopeTransforms, RotateScope) {
  {
    ShapeOpsFixture fixture;
    Shape& shape = fixture.shape();
    shape.setGeometryProxy(GeometryAssetProxyRef(new GeometryAssetProxy("empty", std::vector<util::Mesh*>{})));
    const GeometryAssetProxy* proxy = shape.mGeometry.get();
    shape.mScopeSize = Vec(2, 3, 4);
    shape.mScopePosition = Vec(1, 1, 1);
    fixture.call("rotateScope", "float,float,float", 0.0, 90.0, 0.0);
    EXPECT_EQ(Vec(0, 90, 0), shape.mScopeRotation);
    EXPECT_EQ(Vec(2, 3, 4), shape.mScopeSize);
    EXPECT_EQ(Vec(1, 1, 1), shape.mScopePosition);
    EXPECT_EQ(proxy, shape.mGeometry.get());
  }
  {
    ShapeOpsFixture fixture;
    Shape& shape = fixture.shape();
    giveBox(shape);
    shape.mScopeSize = Vec(2, 3, 4);
    shape.mScopePosition = Vec(1, 1, 1);
    const std::vector<Vec> before = placedVertices(shape);
    fixture.call("rotateScope", "float,float,float", 0.0, 90.0, 0.0);
    EXPECT_EQ(Vec(0, 90, 0), shape.mScopeRotation);
    // The box turned a quarter about y: x and z trade places.
    vrdtest::expectNearVector(Vec(4, 3, 2), shape.mScopeSize, 1e-12);
    const std::vector<Vec> after = placedVertices(shape);
    ASSERT_EQ(before.size(), after.size());
    for (size_t i = 0; i < before.size(); ++i)
      vrdtest::expectNearVector(before[i], after[i], 1e-12);
  }
}

// Test the face orientation after mirror: two flags keep it, one or three
// reverse every face; the scope is not changed.
TEST(ScopeTransforms, MirrorFaceOrientation) {
  struct Case {
    bool flags[3];
    bool reversed;
  } cases[] = {{{true, true, false}, false},
               {{true, false, false}, true},
               {{false, false, true}, true},
               {{true, true, true}, true},
               {{false, false, false}, false}};
  for (const Case& c : cases) {
    ShapeOpsFixture fixture;
    Shape& shape = fixture.shape();
    giveBox(shape);
    const util::Mesh original = *shape.mGeometry->mMeshes[0];
    shape.mScopeSize = Vec(3, 2, 1);
    fixture.call("mirror", "bool,bool,bool", c.flags[0], c.flags[1], c.flags[2]);
    const util::Mesh& mirrored = *shape.mGeometry->mMeshes[0];
    ASSERT_EQ(original.mFaces.size(), mirrored.mFaces.size());
    for (size_t f = 0; f < original.mFaces.size(); ++f) {
      util::MeshFace expected = original.mFaces[f];
      if (c.reversed)
        expected.reverse();
      EXPECT_EQ(expected.mVertexIndices, mirrored.mFaces[f].mVertexIndices) << f;
      // The stored normals follow the mirrored coordinates.
      Vec normal;
      util::computeFaceNormal(mirrored.mVertexCoords, &mirrored.mFaces[f], normal);
      vrdtest::expectNearVector(normal, mirrored.mFaces[f].mNormal, 1e-12);
    }
    // Mirrored inside its own box: the box stays where it was.
    const util::BoundingBox box = shape.mGeometry->getBoundingBox();
    const double top[3] = {1, 2, 3};
    for (int a = 0; a < 3; ++a) {
      EXPECT_EQ(0.0, box[a]);
      EXPECT_EQ(top[a], box[a + 3]);
    }
    EXPECT_EQ(Vec(3, 2, 1), shape.mScopeSize);
  }
}

// Test that mirror without flags still detaches a shared proxy (a new
// pointer; the other holder keeps the old geometry) and recomputes face
// normals.
TEST(ScopeTransforms, MirrorWithoutFlagsDetaches) {
  ShapeOpsFixture fixture;
  Shape& shape = fixture.shape();
  giveBox(shape);
  shape.mGeometry->mMeshes[0]->mFaces[0].mNormal = Vec(0, 0, 0);
  const GeometryAssetProxyRef other = shape.mGeometry;
  fixture.call("mirror", "bool,bool,bool", false, false, false);
  EXPECT_NE(other.get(), shape.mGeometry.get());
  EXPECT_EQ(Vec(0, 0, 0), other->mMeshes[0]->mFaces[0].mNormal);
  EXPECT_NEAR(1.0, shape.mGeometry->mMeshes[0]->mFaces[0].mNormal.length(), 1e-12);
  EXPECT_EQ(other->mMeshes[0]->mVertexCoords, shape.mGeometry->mMeshes[0]->mVertexCoords);
}

// Test mirrorScope on x of a size-4 scope at the origin: size -4, origin at
// x = 4, every vertex where it was.
TEST(ScopeTransforms, MirrorScope) {
  ShapeOpsFixture fixture;
  Shape& shape = fixture.shape();
  giveBox(shape);
  shape.mScopeSize = Vec(4, 2, 1);
  const std::vector<Vec> before = placedVertices(shape);
  fixture.call("mirrorScope", "bool,bool,bool", true, false, false);
  EXPECT_EQ(Vec(-4, 2, 1), shape.mScopeSize);
  EXPECT_EQ(Vec(4, 0, 0), shape.mScopePosition);
  const std::vector<Vec> after = placedVertices(shape);
  ASSERT_EQ(before.size(), after.size());
  for (size_t i = 0; i < before.size(); ++i)
    vrdtest::expectNearVector(before[i], after[i], 1e-12);
}

} // namespace
