//===- tests/core/shapeops/TextureCoordinatesTest.cpp - Projections and uv-set edits ===//
#include "core/derivation/DerivationContext.h"
#include "core/processor/AttributeDependencyRecorder.h"

#include "support/MeshFixtures.h"
#include "support/PythonOracle.h"
#include "support/ShapeOpsFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Vec = util::Vector3<double>;
using UV = util::Vector2<double>;
using vrdtest::EnumArgument;
using vrdtest::ShapeOpsFixture;

constexpr EnumArgument kABS{0}, kREL{1}, kFLT{2}, kRATIO{3};
constexpr EnumArgument kScopeXY{0}, kScopeXZ{1};

/// Gives \p shape a 4 x 6 quad in its scope's xy plane at z 0 (its own
/// proxy), the scope fitted to it.
void giveQuad(Shape& shape) {
  shape.setGeometryProxy(GeometryAssetProxyRef(new GeometryAssetProxy(
      "quad", new util::Mesh(vrdtest::polygonMesh({Vec(0, 0, 0), Vec(4, 0, 0), Vec(4, 6, 0), Vec(0, 6, 0)})))));
  Shape::alignScopeToGeometry(shape, 1);
}

/// The coordinates of set \p set that the corners of face 0 of mesh 0
/// reference, in corner order.
std::vector<UV> cornerUVs(const Shape& shape, uint32_t set) {
  const util::Mesh& mesh = *shape.mGeometry->mMeshes[0];
  const util::MeshFace& face = mesh.mFaces[0];
  std::vector<UV> out;
  for (uint32_t k = 0; k < face.getCornerCount(); ++k)
    out.push_back(mesh.mUVSets[set][face.mIndexLayers.at(set, k)]);
  return out;
}

void expectUVs(const std::vector<UV>& expected, const std::vector<UV>& actual, double tolerance) {
  ASSERT_EQ(expected.size(), actual.size());
  for (size_t k = 0; k < expected.size(); ++k) {
    EXPECT_NEAR(expected[k].x, actual[k].x, tolerance) << k;
    EXPECT_NEAR(expected[k].y, actual[k].y, tolerance) << k;
  }
}

// Test the uv-set index check of every operation: rounded ties to even,
// 0 to 9 valid, the warning text with the operation's name and "%f" of the
// rounded value; copyUV checks its first index, then its second.
TEST(TextureCoordinates, UVSetIndexCheck) {
  struct Case {
    const char* name;
    const char* types;
    double index;
    const wchar_t* warning;
  };
  const Case cases[] = {
      {"deleteUV", "float", 12.0, L"deleteUV: invalid uvset index 12.000000, ignoring operation"},
      {"deleteUV", "float", 9.5, L"deleteUV: invalid uvset index 10.000000, ignoring operation"},
      {"deleteUV", "float", 8.5, nullptr},
      {"deleteUV", "float", -0.4, nullptr},
      {"deleteUV", "float", -0.6, L"deleteUV: invalid uvset index -1.000000, ignoring operation"},
      {"projectUV", "float", 10.0, L"projectUV: invalid uvset index 10.000000, ignoring operation"},
      {"bakeUV", "float", 10.0, L"projectUV: invalid uvset index 10.000000, ignoring operation"},
  };
  for (const Case& c : cases) {
    ShapeOpsFixture fixture;
    giveQuad(fixture.shape());
    fixture.call(c.name, c.types, c.index);
    EXPECT_EQ(c.warning ? std::vector<std::wstring>{c.warning} : std::vector<std::wstring>{}, fixture.messages())
        << c.name << " " << c.index;
  }
  struct Named {
    const char* name;
    const wchar_t* operation;
  };
  for (const Named& n : {Named{"offsetUV", L"offsetUV"}, Named{"translateUV", L"translateUV"},
                         Named{"scaleUV", L"scaleUV"}, Named{"setupUV", L"setupUV"}}) {
    ShapeOpsFixture fixture;
    fixture.call(n.name, "float,float,float", 11.0, 1.0, 1.0);
    EXPECT_EQ(std::vector<std::wstring>{std::wstring(n.operation) + L": invalid uvset index 11.000000, ignoring "
                                                                    L"operation"},
              fixture.messages());
  }
  ShapeOpsFixture fixture;
  fixture.call("setupProjection", "float,PrjAxesSelector,Scale,float,Scale,float", 10.0, kScopeXY, kABS, 1.0, kABS,
               1.0);
  fixture.call("rotateUV", "float,float", -3.0, 90.0);
  fixture.call("copyUV", "float,float", 12.0, 13.0);
  fixture.call("copyUV", "float,float", 1.0, 13.0);
  fixture.call("normalizeUV", "float,UvNormalizeMode,UvNormalizeType", 10.0, EnumArgument{1}, EnumArgument{0});
  fixture.call("tileUV", "float,Scale,float,Scale,float", 10.0, kREL, 1.0, kREL, 1.0);
  EXPECT_EQ((std::vector<std::wstring>{L"setupUV: invalid uvset index 10.000000, ignoring operation",
                                       L"rotateUV: invalid uvset index -3.000000, ignoring operation",
                                       L"copyUV: invalid uvset index 12.000000, ignoring operation",
                                       L"copyUV: invalid uvset index 13.000000, ignoring operation",
                                       L"normalizeUV: invalid uvset index 10.000000, ignoring operation",
                                       L"tileUV: invalid uvset index 10.000000, ignoring operation"}),
            fixture.messages());
}

// Test the projections: without a set-up the identity (u = x - z, v = y of
// the object-space vertex); setupUV(0, 2, 3) on a face in the scope's xy
// plane gives (x / 2, y / 3) in scope coordinates; the projection set up on
// a shape stays fixed in object space for a child with another scope;
// bakeUV is projectUV.
TEST(TextureCoordinates, Projections) {
  {
    ShapeOpsFixture fixture;
    Shape& shape = fixture.shape();
    giveQuad(shape);
    shape.mPivotPosition = Vec(1, 2, 3);
    shape.mPivotOrientation = Vec(0, 90, 0);
    fixture.call("projectUV", "float", 4.0);
    const std::vector<Vec> placed = vrdtest::placedVertices(shape);
    std::vector<UV> expected;
    for (const Vec& p : placed)
      expected.push_back(UV(p.x - p.z, p.y));
    expectUVs(expected, cornerUVs(shape, 4), 1e-12);
  }
  for (const char* project : {"projectUV", "bakeUV"}) {
    ShapeOpsFixture fixture;
    Shape& shape = fixture.shape();
    giveQuad(shape);
    shape.mPivotPosition = Vec(5, -1, 2);
    shape.mPivotOrientation = Vec(10, 20, 30);
    fixture.call("setupUV", "float,float,float", 0.0, 2.0, 3.0);
    fixture.call(project, "float", 0.0);
    expectUVs({UV(0, 0), UV(2, 0), UV(2, 2), UV(0, 2)}, cornerUVs(shape, 0), 1e-12);

    // A child with another scope: the same uv for the same object-space
    // corners.
    Shape child(shape, true);
    child.mScopeSize = Vec(8, 3, 1);
    child.mScopePosition = Vec(-1, 1, 0);
    fixture.processor().mShapeStack.push(std::make_unique<Shape>(child, false));
    Shape& top = fixture.shape();
    GeometryAssetProxy::detach(top.mGeometry);
    top.mGeometry->mMeshes[0]->deleteUVSet(0);
    // Put the child's geometry where the parent's was in object space: its
    // box spans the same corners as before only with the same scope, so
    // compare against the corners where they are now.
    fixture.call(project, "float", 0.0);
    const std::vector<Vec> placed = vrdtest::placedVertices(top);
    util::Matrix<double> toScope;
    util::multiplyMatrix4(toScope, shape.getPivotMatrix(), shape.getScopeMatrix());
    toScope = util::invertMatrix4(toScope);
    std::vector<UV> expected;
    for (const Vec& p : placed) {
      Vec q;
      toScope.transformPoint(q, p);
      expected.push_back(UV(q.x / 2 - q.z / 2, q.y / 3));
    }
    expectUVs(expected, cornerUVs(top, 0), 1e-9);
  }
}

// Test the size kinds of setupProjection: FLT 3 on a scope of 10 is a tile
// of 10/3, FLT 30 one of 10, REL 0.5 half the scope, RATIO and a zero size
// the clamped 1e-8 (finite coordinates, no NaN).
TEST(TextureCoordinates, SizeKinds) {
  struct Case {
    EnumArgument kind;
    double value;
    double tile;
  };
  const Case cases[] = {{kFLT, 3.0, 10.0 / 3}, {kFLT, 30.0, 10.0},  {kREL, 0.5, 5.0},
                        {kABS, 2.5, 2.5},      {kRATIO, 1.0, 1e-8}, {kABS, 0.0, 1e-8}};
  for (const Case& c : cases) {
    ShapeOpsFixture fixture;
    Shape& shape = fixture.shape();
    shape.setGeometryProxy(GeometryAssetProxyRef(new GeometryAssetProxy(
        "quad", new util::Mesh(vrdtest::polygonMesh({Vec(0, 0, 0), Vec(10, 0, 0), Vec(10, 0, -10), Vec(0, 0, -10)})))));
    Shape::alignScopeToGeometry(shape, 1);
    fixture.call("setupProjection", "float,PrjAxesSelector,Scale,float,Scale,float", 0.0, kScopeXZ, c.kind, c.value,
                 kABS, 1.0);
    fixture.call("projectUV", "float", 0.0);
    const std::vector<UV> uvs = cornerUVs(shape, 0);
    for (const UV& uv : uvs) {
      EXPECT_TRUE(std::isfinite(uv.x));
      EXPECT_TRUE(std::isfinite(uv.y));
    }
    // Corner 1 lies at scope x 10.
    EXPECT_NEAR(10.0 / c.tile, uvs[1].x - uvs[0].x, 1e-9 * (10.0 / c.tile)) << c.value;
  }
}

/// A quad with uv set 0 of its own: (0, 0), (1, 0), (1, 1), (0, 1) and one
/// coordinate (5, 5) that no face references.
void giveQuadWithUVs(Shape& shape) {
  giveQuad(shape);
  util::Mesh& mesh = *shape.mGeometry->mMeshes[0];
  mesh.mUVSets[0] = {UV(0, 0), UV(1, 0), UV(1, 1), UV(0, 1), UV(5, 5)};
  const uint32_t indices[] = {0, 1, 2, 3};
  mesh.mFaces[0].mIndexLayers.setLayer(0, indices, 4);
}

// Test the affine edits: offsetUV and translateUV alike, unreferenced
// coordinates changed too; scaleUV; rotateUV by 90 is (-v, u); each
// detaches a shared proxy and works on an empty geometry.
TEST(TextureCoordinates, AffineEdits) {
  std::vector<std::vector<UV>> results;
  for (const char* name : {"offsetUV", "translateUV"}) {
    ShapeOpsFixture fixture;
    giveQuadWithUVs(fixture.shape());
    const Shape other(fixture.shape(), false);
    fixture.call(name, "float,float,float", 0.0, 0.5, -2.0);
    results.push_back(fixture.shape().mGeometry->mMeshes[0]->mUVSets[0]);
    EXPECT_EQ(UV(0, 0), other.mGeometry->mMeshes[0]->mUVSets[0][0]) << "the sharing shape keeps its set";
  }
  EXPECT_EQ(results[0], results[1]);
  EXPECT_EQ(UV(5.5, 3), results[0][4]);

  ShapeOpsFixture fixture;
  giveQuadWithUVs(fixture.shape());
  fixture.call("scaleUV", "float,float,float", 0.0, 2.0, 3.0);
  EXPECT_EQ(UV(10, 15), fixture.shape().mGeometry->mMeshes[0]->mUVSets[0][4]);
  fixture.call("rotateUV", "float,float", 0.0, 90.0);
  const std::vector<UV>& rotated = fixture.shape().mGeometry->mMeshes[0]->mUVSets[0];
  EXPECT_EQ(UV(-15, 10), rotated[4]);
  EXPECT_EQ(UV(-3, 2), rotated[2]);

  for (const char* name : {"offsetUV", "scaleUV"}) {
    ShapeOpsFixture empty;
    Shape& shape = empty.shape();
    shape.setGeometryProxy(GeometryAssetProxyRef(new GeometryAssetProxy("empty", std::vector<util::Mesh*>())));
    const Shape sharing(shape, false);
    empty.call(name, "float,float,float", 0.0, 1.0, 1.0);
    EXPECT_NE(sharing.mGeometry.get(), shape.mGeometry.get()) << name << " detaches";
  }
}

// Test deleteUV (a face whose only layer it was has none left) and copyUV:
// equal sets do nothing, a face lacking the source set loses its target
// layer, a face with it gets the same indices.
TEST(TextureCoordinates, DeleteAndCopy) {
  ShapeOpsFixture fixture;
  Shape& shape = fixture.shape();
  giveQuadWithUVs(shape);
  fixture.call("copyUV", "float,float", 0.0, 0.0);
  fixture.call("copyUV", "float,float", 0.0, 3.0);
  util::Mesh* mesh = shape.mGeometry->mMeshes[0];
  EXPECT_EQ(mesh->mUVSets[0], mesh->mUVSets[3]);
  EXPECT_EQ(cornerUVs(shape, 0), cornerUVs(shape, 3));
  fixture.call("deleteUV", "float", 0.0);
  mesh = shape.mGeometry->mMeshes[0];
  EXPECT_TRUE(mesh->mUVSets[0].empty());
  EXPECT_FALSE(mesh->mFaces[0].mIndexLayers.hasLayer(0));
  EXPECT_TRUE(mesh->mFaces[0].mIndexLayers.hasLayer(3));
  fixture.call("copyUV", "float,float", 0.0, 3.0);
  mesh = shape.mGeometry->mMeshes[0];
  EXPECT_FALSE(mesh->mFaces[0].mIndexLayers.hasLayer(3));
  EXPECT_EQ(0u, mesh->mFaces[0].mIndexLayers.mCount) << "no layer left";
  EXPECT_TRUE(fixture.messages().empty());
}

// Test tileUV: two sizes below 1e-8 do nothing, not even the index check;
// a set no face references warns; REL gives 1 / size after the collective
// normalisation, RATIO 0; a failing normalisation is an error with the
// mesh's text and no scaling.
TEST(TextureCoordinates, TileUV) {
  {
    ShapeOpsFixture fixture;
    giveQuadWithUVs(fixture.shape());
    fixture.call("tileUV", "float,Scale,float,Scale,float", 12.0, kABS, 0.0, kABS, 0.0);
    EXPECT_TRUE(fixture.messages().empty());
    fixture.call("tileUV", "float,Scale,float,Scale,float", 3.0, kREL, 2.0, kREL, 2.0);
    EXPECT_EQ(std::vector<std::wstring>{L"tileUV: uvset 3 empty, ignoring operation."}, fixture.messages());
  }
  {
    ShapeOpsFixture fixture;
    Shape& shape = fixture.shape();
    giveQuadWithUVs(shape);
    shape.translateUVs(0, 3.0, 3.0);
    shape.scaleUVs(0, 2.0, 4.0);
    fixture.call("tileUV", "float,Scale,float,Scale,float", 0.0, kREL, 0.5, kRATIO, 1.0);
    expectUVs({UV(0, 0), UV(2, 0), UV(2, 0), UV(0, 0)}, cornerUVs(shape, 0), 1e-12);
  }
  {
    ShapeOpsFixture fixture;
    Shape& shape = fixture.shape();
    giveQuadWithUVs(shape);
    shape.scaleUVs(0, 1.0, 0.0);
    fixture.call("tileUV", "float,Scale,float,Scale,float", 0.0, kREL, 0.5, kREL, 0.5);
    EXPECT_EQ(std::vector<std::wstring>{L"tileUV failed (normalize): Cannot normalize UVs, delta v is too small: "
                                        L"0.000000"},
              fixture.messages());
    expectUVs({UV(0, 0), UV(1, 0), UV(1, 0), UV(0, 0)}, cornerUVs(shape, 0), 0.0);
  }
}

/// A strip of 10 quads over x in [0, 10], z in [0, 1], whose u runs from 0
/// to 1 piecewise linearly (x^2 / 100 at the vertices) and v from 0 to 1
/// across; the scope is the strip's box.
void giveStrip(Shape& shape) {
  std::vector<Vec> coords;
  std::vector<UV> uvs;
  for (int i = 0; i <= 10; ++i)
    for (int k = 0; k < 2; ++k) {
      coords.emplace_back(i, 0, k);
      uvs.emplace_back(i * i / 100.0, k);
    }
  std::vector<util::MeshFace> faces;
  for (uint32_t i = 0; i < 10; ++i) {
    const uint32_t a = 2 * i;
    util::MeshFace face(util::IndexList{a, a + 1, a + 3, a + 2});
    const uint32_t layer[] = {a, a + 1, a + 3, a + 2};
    face.mIndexLayers.setLayer(0, layer, 4);
    faces.push_back(face);
  }
  util::Mesh mesh("strip", coords, faces);
  mesh.mUVSets[0] = uvs;
  shape.setGeometryProxy(GeometryAssetProxyRef(new GeometryAssetProxy("strip", new util::Mesh(mesh))));
  shape.mScopeSize = Vec(10, 0, 1);
}

// Test tileUV's real-unit sizes on the 10 long strip: ABS 2.5 makes four
// tiles along u, FLT 3 rint(10 / 3) = 3, FLT 40 one (0 becomes 1); along
// v the strip is 1 wide, so ABS 0.25 makes four; faces without uv area
// (every v 0) collect nothing and keep the factor 1.
TEST(TextureCoordinates, TileUVInScopeUnits) {
  struct Case {
    EnumArgument kind;
    double size;
    double factor;
  };
  for (const Case& c : {Case{kABS, 2.5, 4.0}, Case{kFLT, 3.0, 3.0}, Case{kFLT, 40.0, 1.0}}) {
    ShapeOpsFixture fixture;
    giveStrip(fixture.shape());
    fixture.call("tileUV", "float,Scale,float,Scale,float", 0.0, c.kind, c.size, kABS, 0.25);
    EXPECT_TRUE(fixture.messages().empty());
    double uMax = 0.0, vMax = 0.0;
    for (const UV& uv : fixture.shape().mGeometry->mMeshes[0]->mUVSets[0]) {
      uMax = std::max(uMax, uv.x);
      vMax = std::max(vMax, uv.y);
    }
    EXPECT_NEAR(uMax, c.factor, 1e-9) << c.size;
    EXPECT_NEAR(vMax, 4.0, 1e-9) << c.size;
  }
  ShapeOpsFixture fixture;
  Shape& shape = fixture.shape();
  giveStrip(shape);
  for (UV& uv : shape.mGeometry->mMeshes[0]->mUVSets[0])
    uv.y = 0.0;
  fixture.call("tileUV", "float,Scale,float,Scale,float", 0.0, kABS, 2.5, kABS, 0.0);
  EXPECT_TRUE(fixture.messages().empty());
  double uMax = 0.0;
  for (const UV& uv : shape.mGeometry->mMeshes[0]->mUVSets[0])
    uMax = std::max(uMax, uv.x);
  EXPECT_NEAR(uMax, 1.0, 1e-12);
}

// Test normalizeUV: collective and per face, the mode mapping, and a
// failing collective normalisation as a warning.
TEST(TextureCoordinates, NormalizeUV) {
  struct Case {
    int32_t mode, type;
    std::vector<UV> corners;
  };
  // uvUniform collectively scales both by 1/4; u alone per face leaves v.
  const Case cases[] = {{2, 0, {UV(0, 0), UV(0.5, 0), UV(0.5, 1), UV(0, 1)}},
                        {0, 1, {UV(0, 0), UV(1, 0), UV(1, 4), UV(0, 4)}}};
  for (const Case& c : cases) {
    ShapeOpsFixture fixture;
    Shape& shape = fixture.shape();
    giveQuadWithUVs(shape);
    shape.scaleUVs(0, 2.0, 4.0);
    fixture.call("normalizeUV", "float,UvNormalizeMode,UvNormalizeType", 0.0, EnumArgument{c.mode},
                 EnumArgument{c.type});
    expectUVs(c.corners, cornerUVs(shape, 0), 1e-12);
  }
  ShapeOpsFixture fixture;
  Shape& shape = fixture.shape();
  giveQuadWithUVs(shape);
  shape.scaleUVs(0, 1.0, 0.0);
  fixture.call("normalizeUV", "float,UvNormalizeMode,UvNormalizeType", 0.0, EnumArgument{3}, EnumArgument{0});
  EXPECT_EQ(std::vector<std::wstring>{L"normalizeUV failed: Cannot normalize UVs, delta v is too small: 0.000000"},
            fixture.messages());
}

// The closed form of a projection: per line the scope size, position and
// rotation, the pivot position and orientation, the initial shape's origin
// position and orientation, the selector, the u and v size kinds and
// values, the u and v offset kinds and values, the w factor, the corner
// count and the object-space corners; answers per corner u, v and the
// tolerance of each (rounding grows with 1 / size).
const char* const kProjectionOracle = R"PY(
import math, sys
import numpy as np

def rot(a, b, c):
    a, b, c = np.radians([a, b, c])
    rx = np.array([[1, 0, 0], [0, np.cos(a), -np.sin(a)], [0, np.sin(a), np.cos(a)]])
    ry = np.array([[np.cos(b), 0, np.sin(b)], [0, 1, 0], [-np.sin(b), 0, np.cos(b)]])
    rz = np.array([[np.cos(c), -np.sin(c), 0], [np.sin(c), np.cos(c), 0], [0, 0, 1]])
    return rz @ ry @ rx

AXES = [(0, 1, 2, 1), (0, 2, 1, 1), (1, 0, 2, -1), (1, 2, 0, 1), (2, 0, 1, 1), (2, 1, 0, -1)]

def size(kind, value, s):
    if kind == 0: return value
    if kind == 1: return value * s
    if kind == 2:
        if abs(value) <= 1e-25: return s
        n = np.rint(abs(s) / abs(value))
        return abs(s) / n if n >= 1 else abs(s)
    return 0.0

def offset(kind, value, s, size_kind, size_value, tile):
    if kind == 1: return value * s
    if kind == 2 and size_kind == 2 and abs(size_value) > 1e-25: return value * tile / size_value
    return value

def clamp(s):
    if 0 <= s < 1e-8: return 1e-8
    if -1e-8 < s < 0: return -1e-8
    return s

out = []
for line in sys.stdin.read().strip().split('\n'):
    v = [float(x) for x in line.split()]
    size3, t, r, p, o, wp, wo = [np.array(v[3 * k:3 * k + 3]) for k in range(7)]
    sel, uk, uv, vk, vv, ouk, ou, ovk, ov, g, count = v[21:32]
    sel, uk, vk, ouk, ovk, count = int(sel), int(uk), int(vk), int(ouk), int(ovk), int(count)
    corners = np.array(v[32:32 + 3 * count]).reshape(count, 3)
    ua, va, wa, ws = AXES[sel % 6]
    su, sv = size(uk, uv, size3[ua]), size(vk, vv, size3[va])
    ou = offset(ouk, ou, size3[ua], uk, uv, su)
    ov = offset(ovk, ov, size3[va], vk, vv, sv)
    su, sv = clamp(su), clamp(sv)
    ou, ov = math.fmod(ou, 1000 * su), math.fmod(ov, 1000 * sv)
    for c in corners:
        if sel < 6:
            q = rot(*r).T @ (rot(*o).T @ (c - p) - t)
        else:
            origin = wp.copy()
            origin[ua] = math.fmod(origin[ua], 1000 * su)
            origin[va] = math.fmod(origin[va], 1000 * sv)
            q = rot(*wo) @ c + origin
        au, av, aw = q[ua], q[va], ws * q[wa]
        u, w = (au - ou - g * aw) / su, (av - ov) / sv
        # Rounding of the frame's coordinates grows with 1 / size.
        reach = 1 + np.linalg.norm(q) + abs(ou) + abs(ov)
        out += [u, w, 1e-9 * (1 + abs(u)) + 1e-13 * reach / abs(su), 1e-9 * (1 + abs(w)) + 1e-13 * reach / abs(sv)]
print(' '.join(repr(float(x)) for x in out))
)PY";

// Test projectUV against the closed form on random shapes (pivots, turned
// scopes, negative and tiny sizes, a turned and moved initial shape), every
// selector, every size and offset kind, w factors 0, 0.3 and 1: every
// coordinate, appended face by face and corner by corner, within 1e-9
// relative (plus the rounding a clamped 1e-8 size magnifies).
TEST(TextureCoordinates, ProjectionsMatchTheClosedForm) {
  VRD_REQUIRE_PYTHON_MODULE("numpy", "python3-numpy");
  std::mt19937 random(17113);
  std::uniform_real_distribution<double> angle(-180, 180), length(0.5, 5), place(-10, 10), value(-3, 3);
  std::string input;
  std::vector<std::vector<UV>> results;
  for (int round = 0; round < 240; ++round) {
    ShapeOpsFixture fixture;
    DerivationContext& context = *fixture.processor().mDerivationContext;
    Shape& shape = fixture.shape();
    shape.setGeometryProxy(GeometryAssetProxyRef(new GeometryAssetProxy(
        "box", new util::Mesh(vrdtest::boxMesh(Vec(0, 0, 0), Vec(length(random), length(random), length(random)))))));
    Shape::alignScopeToGeometry(shape, 1);
    shape.mScopeSize = Vec(length(random), length(random), length(random));
    for (int i = 0; i < 3; ++i) {
      if (random() % 5 == 0)
        shape.mScopeSize[i] = -shape.mScopeSize[i];
      if (random() % 9 == 0)
        shape.mScopeSize[i] = 1e-9;
    }
    shape.mScopePosition = Vec(place(random), place(random), place(random));
    shape.mScopeRotation = Vec(angle(random), angle(random), angle(random));
    shape.mPivotPosition = Vec(place(random), place(random), place(random));
    shape.mPivotOrientation = Vec(angle(random), angle(random), angle(random));
    for (int i = 0; i < 3; ++i) {
      context.mOriginPosition[i] = 1000 * place(random);
      context.mOriginOrientation[i] = angle(random);
    }
    const int32_t selector = round % 12;
    const int32_t kinds[4] = {int32_t(random() % 4), int32_t(random() % 4), int32_t(random() % 4),
                              int32_t(random() % 4)};
    const double values[4] = {value(random), value(random), 100 * value(random), value(random)};
    const double w = round % 3 == 0 ? 0.0 : round % 3 == 1 ? 0.3 : 1.0;
    fixture.call("setupProjection", "float,PrjAxesSelector,Scale,float,Scale,float,Scale,float,Scale,float,float", 2.0,
                 EnumArgument{selector}, EnumArgument{kinds[0]}, values[0], EnumArgument{kinds[1]}, values[1],
                 EnumArgument{kinds[2]}, values[2], EnumArgument{kinds[3]}, values[3], w);
    const std::vector<Vec> placed = vrdtest::placedVertices(shape);
    fixture.call("projectUV", "float", 2.0);
    const util::Mesh& mesh = *shape.mGeometry->mMeshes[0];
    results.push_back(mesh.mUVSets[2]);

    std::vector<double> line;
    for (const Vec* v : {&shape.mScopeSize, &shape.mScopePosition, &shape.mScopeRotation, &shape.mPivotPosition,
                         &shape.mPivotOrientation})
      line.insert(line.end(), {v->x, v->y, v->z});
    line.insert(line.end(), context.mOriginPosition, context.mOriginPosition + 3);
    line.insert(line.end(), context.mOriginOrientation, context.mOriginOrientation + 3);
    line.insert(line.end(), {double(selector), double(kinds[0]), values[0], double(kinds[1]), values[1],
                             double(kinds[2]), values[2], double(kinds[3]), values[3], w});
    std::vector<double> corners;
    for (const util::MeshFace& face : mesh.mFaces)
      for (uint32_t v : face.mVertexIndices)
        corners.insert(corners.end(), {placed[v].x, placed[v].y, placed[v].z});
    line.push_back(double(corners.size() / 3));
    line.insert(line.end(), corners.begin(), corners.end());
    vrdtest::appendOracleNumbers(input, line);
    input += "\n";
  }
  const std::vector<double> expected = vrdtest::parseOracleNumbers(vrdtest::runPython(kProjectionOracle, input));
  size_t at = 0;
  for (size_t r = 0; r < results.size(); ++r) {
    SCOPED_TRACE(r);
    ASSERT_LE(at + 4 * results[r].size(), expected.size());
    for (const UV& uv : results[r]) {
      EXPECT_NEAR(expected[at], uv.x, expected[at + 2]);
      EXPECT_NEAR(expected[at + 1], uv.y, expected[at + 3]);
      at += 4;
    }
  }
  EXPECT_EQ(expected.size(), at);
}

// Test three meshes of which the last two cannot be normalised (no v
// extent): normalizeUV keeps the first's new coordinates and warns with
// both texts; tileUV reports them the same way, in mesh order without a
// separator, and scales nothing.
TEST(TextureCoordinates, NormalizationOfSeveralMeshes) {
  auto threeMeshes = [](Shape& shape) {
    std::vector<util::Mesh*> meshes;
    for (int m = 0; m < 3; ++m) {
      auto* mesh = new util::Mesh(vrdtest::polygonMesh({Vec(0, 0, 0), Vec(4, 0, 0), Vec(4, 6, 0), Vec(0, 6, 0)}));
      mesh->mUVSets[0] = {UV(2, 2), UV(4, 2), UV(4, m == 0 ? 6 : 2), UV(2, 2)};
      const uint32_t indices[] = {0, 1, 2, 3};
      mesh->mFaces[0].mIndexLayers.setLayer(0, indices, 4);
      meshes.push_back(mesh);
    }
    shape.setGeometryProxy(GeometryAssetProxyRef(new GeometryAssetProxy("three", meshes)));
  };
  {
    ShapeOpsFixture fixture;
    threeMeshes(fixture.shape());
    fixture.call("normalizeUV", "float,UvNormalizeMode,UvNormalizeType", 0.0, EnumArgument{1}, EnumArgument{0});
    EXPECT_EQ(std::vector<std::wstring>{L"normalizeUV failed: Cannot normalize UVs, delta v is too small: "
                                        L"0.000000Cannot normalize UVs, delta v is too small: 0.000000"},
              fixture.messages());
    EXPECT_EQ(UV(1, 1), fixture.shape().mGeometry->mMeshes[0]->mUVSets[0][2]) << "the first mesh keeps its result";
  }
  ShapeOpsFixture fixture;
  threeMeshes(fixture.shape());
  fixture.call("tileUV", "float,Scale,float,Scale,float", 0.0, kREL, 0.5, kREL, 0.5);
  EXPECT_EQ(std::vector<std::wstring>{L"tileUV failed (normalize): Cannot normalize UVs, delta v is too small: "
                                      L"0.000000Cannot normalize UVs, delta v is too small: 0.000000"},
            fixture.messages());
  EXPECT_EQ(UV(1, 1), fixture.shape().mGeometry->mMeshes[0]->mUVSets[0][2]) << "normalised, not scaled";
}

// Test where each operation marks its access in a recording list: first,
// even when the index check then refuses, except normalizeUV (after its
// check) and tileUV (after its early return for two zero sizes).
TEST(TextureCoordinates, AccessMarkerOrder) {
  struct Case {
    const char* what;
    std::function<void(ShapeOpsFixture&)> call;
    size_t markers;
  };
  const Case cases[] = {
      {"deleteUV(12)", [](ShapeOpsFixture& f) { f.call("deleteUV", "float", 12.0); }, 1},
      {"copyUV(12, 0)", [](ShapeOpsFixture& f) { f.call("copyUV", "float,float", 12.0, 0.0); }, 1},
      {"setupUV(12, 1, 1)", [](ShapeOpsFixture& f) { f.call("setupUV", "float,float,float", 12.0, 1.0, 1.0); }, 1},
      {"projectUV(12)", [](ShapeOpsFixture& f) { f.call("projectUV", "float", 12.0); }, 1},
      {"rotateUV(12, 0)", [](ShapeOpsFixture& f) { f.call("rotateUV", "float,float", 12.0, 0.0); }, 1},
      {"normalizeUV(12)",
       [](ShapeOpsFixture& f) {
         f.call("normalizeUV", "float,UvNormalizeMode,UvNormalizeType", 12.0, EnumArgument{1}, EnumArgument{0});
       },
       0},
      {"normalizeUV(0)",
       [](ShapeOpsFixture& f) {
         f.call("normalizeUV", "float,UvNormalizeMode,UvNormalizeType", 0.0, EnumArgument{1}, EnumArgument{1});
       },
       1},
      {"tileUV(12, 0, 0)",
       [](ShapeOpsFixture& f) { f.call("tileUV", "float,Scale,float,Scale,float", 12.0, kABS, 0.0, kABS, 0.0); }, 0},
      {"tileUV(12, 1, 1)",
       [](ShapeOpsFixture& f) { f.call("tileUV", "float,Scale,float,Scale,float", 12.0, kREL, 1.0, kREL, 1.0); }, 1},
  };
  for (const Case& c : cases) {
    ShapeOpsFixture fixture;
    giveQuadWithUVs(fixture.shape());
    AttributeDependencyRecorder recorder;
    fixture.processor().mShapeStack.mAccessRecorder = &recorder;
    recorder.mRecords.push_back({L"height", {}});
    c.call(fixture);
    const std::vector<int32_t>& ids = recorder.mRecords.back().mIds;
    EXPECT_EQ(c.markers, size_t(std::count(ids.begin(), ids.end(), -1))) << c.what;
    fixture.processor().mShapeStack.mAccessRecorder = nullptr;
  }
}

} // namespace
