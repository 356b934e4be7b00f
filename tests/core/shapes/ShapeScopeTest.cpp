//===- tests/core/shapes/ShapeScopeTest.cpp - Scope operations of the shape record ===//
#include "core/shapes/Shape.h"

#include "core/tracking/GTNode.h"

#include "support/MeshFixtures.h"
#include "support/RotatedXYZ.h"
#include "support/Thrown.h"

#include "util/GeometryUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Vec = util::Vector3<double>;

GeometryAssetProxy* boxProxy(const Vec& lo, const Vec& hi) {
  return new GeometryAssetProxy("box", new util::Mesh(vrdtest::boxMesh(lo, hi)));
}

// Test fitting on geometry already in scope coordinates: the origin moves by
// R(r)·min, the size becomes the extent, and a minimum of 3e-15 gives a
// position component of exactly 0.
TEST(ShapeScope, FitOnBakedBox) {
  Shape shape;
  shape.mScopeRotation = Vec(0, 0, 90);
  shape.mScopePosition = Vec(1, 2, 3);
  shape.setGeometryProxy(GeometryAssetProxyRef(boxProxy(Vec(1, 2, 0.5), Vec(4, 3, 1.5))));
  shape.fitScopeToGeometry(false);
  EXPECT_EQ(Vec(3, 1, 1), shape.mScopeSize);
  vrdtest::expectNearVector(Vec(1, 2, 3) + vrdtest::rotatedXYZ(Vec(0, 0, 90), Vec(1, 2, 0.5)), shape.mScopePosition,
                            1e-12);

  Shape tiny;
  tiny.setGeometryProxy(GeometryAssetProxyRef(boxProxy(Vec(3e-15, 1, 1), Vec(2, 2, 2))));
  tiny.fitScopeToGeometry(false);
  EXPECT_EQ(0.0, tiny.mScopePosition.x);
  EXPECT_FALSE(std::signbit(tiny.mScopePosition.x));
  EXPECT_EQ(Vec(0, 1, 1), tiny.mScopePosition);
}

// Test fitting with flipMirrored on size (-2, 1, 1): the geometry is
// mirrored on x, sx stays negative and the origin sits at the box's maximum
// x; without the flag the size turns positive.
TEST(ShapeScope, FitFlipMirrored) {
  for (const bool flip : {true, false}) {
    Shape shape;
    shape.mScopeSize = Vec(-2, 1, 1);
    shape.setGeometryProxy(GeometryAssetProxyRef(boxProxy(Vec(-2, 0, 0), Vec(0, 1, 1))));
    shape.fitScopeToGeometry(flip);
    const util::BoundingBox box = shape.mGeometry->getBoundingBox();
    if (flip) {
      EXPECT_EQ(Vec(-2, 1, 1), shape.mScopeSize);
      EXPECT_EQ(Vec(0, 0, 0), shape.mScopePosition); // the maximum x of [-2, 0]
      EXPECT_EQ(0.0, box[0]);                        // mirrored: [0, 2]
      EXPECT_EQ(2.0, box[3]);
    } else {
      EXPECT_EQ(Vec(2, 1, 1), shape.mScopeSize);
      EXPECT_EQ(Vec(-2, 0, 0), shape.mScopePosition);
      EXPECT_EQ(-2.0, box[0]);
    }
  }
}

// Test the sub-box after a fit: a non-default one is reset on a private
// copy (the other holder keeps it), a default one leaves the proxy shared.
TEST(ShapeScope, FitResetsSubBox) {
  Shape shape;
  shape.setGeometryProxy(GeometryAssetProxyRef(boxProxy(Vec(0, 0, 0), Vec(1, 1, 1))));
  shape.mGeometry->mFrameScale = Vec(0.5, 1, 1);
  const GeometryAssetProxyRef other = shape.mGeometry;
  shape.fitScopeToGeometry(false);
  EXPECT_NE(other.get(), shape.mGeometry.get());
  EXPECT_TRUE(shape.mGeometry->hasDefaultFrame());
  EXPECT_EQ(Vec(0.5, 1, 1), other->mFrameScale);

  Shape plain;
  const GeometryAssetProxy* cube = plain.mGeometry.get();
  plain.fitScopeToGeometry(false);
  EXPECT_EQ(cube, plain.mGeometry.get());
  EXPECT_EQ(Vec(1, 1, 1), plain.mScopeSize);
}

// Test fitting geometry without vertices (a proxy of empty meshes, as a
// split's empty slab gets): a finite scope of size 0 at the old origin.
TEST(ShapeScope, FitWithoutVertices) {
  for (const bool flip : {false, true}) {
    Shape shape;
    shape.mScopeSize = Vec(-3, 2, 1);
    shape.mScopePosition = Vec(1, 2, 3);
    shape.mScopeRotation = Vec(0, 30, 0);
    shape.setGeometryProxy(GeometryAssetProxyRef(
        new GeometryAssetProxy("empty", std::vector<util::Mesh*>{new util::Mesh("a"), new util::Mesh("b")})));
    shape.fitScopeToGeometry(flip);
    EXPECT_EQ(Vec(0, 0, 0), shape.mScopeSize);
    EXPECT_EQ(Vec(1, 2, 3), shape.mScopePosition);
  }
}

// Test every row of the completion table, the shift with and without an
// offset, and that an offset of exactly (0, 0, 0) counts as none.
TEST(ShapeScope, CompleteScopeFromAsset) {
  struct Case {
    Vec size;
    Vec asset;
    Vec expected;
  } cases[] = {
      {{0, 0, 0}, {2, 4, 6}, {2, 4, 6}}, {{0, 0, 3}, {2, 4, 6}, {1, 2, 3}}, {{0, 2, 0}, {2, 4, 6}, {1, 2, 3}},
      {{2, 0, 0}, {1, 1, 1}, {2, 2, 2}}, {{4, 0, 2}, {2, 2, 2}, {4, 3, 2}}, {{0, 4, 2}, {2, 2, 2}, {3, 4, 2}},
      {{4, 2, 0}, {2, 2, 2}, {4, 2, 3}}, {{4, 2, 1}, {2, 2, 2}, {4, 2, 1}}, {{0, 0, 3}, {2, 4, 1e-9}, {2, 4, 3}},
  };
  for (const Case& c : cases) {
    Shape shape;
    shape.mScopeSize = c.size;
    shape.completeScopeFromAsset(c.asset);
    EXPECT_EQ(c.expected, shape.mScopeSize) << c.size.x << " " << c.size.y << " " << c.size.z;
  }

  // The asset's box from (-1, 2, 0) to (1, 6, 6): its origin lands on the
  // scope origin, so the scope moves by -G1's translation times the size on
  // the completed axes only.
  for (const bool zeroOffset : {false, true}) {
    Shape shape;
    shape.mScopeSize = Vec(0, 0, 3);
    shape.mScopeRotation = Vec(0, 0, 90);
    shape.setGeometryProxy(GeometryAssetProxyRef(boxProxy(Vec(-1, 2, 0), Vec(1, 6, 6))));
    const Vec none(0, 0, 0);
    shape.completeScopeFromAsset(Vec(2, 4, 6), zeroOffset ? &none : nullptr);
    EXPECT_EQ(Vec(1, 2, 3), shape.mScopeSize);
    // tau = (0.5, -0.5, 0); q = (0.5, -1, 0); t = -R·q.
    vrdtest::expectNearVector(vrdtest::rotatedXYZ(Vec(0, 0, 90), Vec(-0.5, 1, 0)), shape.mScopePosition, 1e-12);
  }
  {
    Shape shape;
    shape.mScopeSize = Vec(0, 0, 3);
    shape.setGeometryProxy(GeometryAssetProxyRef(boxProxy(Vec(-1, 2, 0), Vec(1, 6, 6))));
    const Vec offset(1, -2, 5);
    shape.completeScopeFromAsset(Vec(2, 4, 6), &offset);
    // q_i = (tau_i - lambda_i·o_i)·s_i with lambda = (0.5, 0.25, 1/6).
    EXPECT_EQ(Vec(1, 2, 3), shape.mScopeSize);
    vrdtest::expectNearVector(Vec(-(0.5 - 0.5 * 1) * 1, -(-0.5 - 0.25 * -2) * 2, 0), shape.mScopePosition, 1e-12);
  }
}

// Test mirrorScope on x of a size-4 scope at the origin, and its sub-box:
// the offset w becomes 1 - w - z on a private copy, and nothing is written
// when the mirrored sub-box equals the old one.
TEST(ShapeScope, MirrorScope) {
  Shape shape;
  shape.mScopeSize = Vec(4, 1, 1);
  shape.setGeometryProxy(GeometryAssetProxyRef(boxProxy(Vec(0, 0, 0), Vec(1, 1, 1))));
  shape.mGeometry->mFrameScale = Vec(0.5, 0.25, 1);
  shape.mGeometry->mFrameOffset = Vec(0.25, 0.5, 0);
  const GeometryAssetProxyRef other = shape.mGeometry;
  shape.mirrorScope(true, true, false);
  EXPECT_EQ(Vec(-4, -1, 1), shape.mScopeSize);
  EXPECT_EQ(Vec(4, 1, 0), shape.mScopePosition);
  EXPECT_EQ(Vec(0.5, 0.25, 1), shape.mGeometry->mFrameScale);
  EXPECT_EQ(Vec(0.25, 0.25, 0), shape.mGeometry->mFrameOffset);
  EXPECT_EQ(Vec(0.25, 0.5, 0), other->mFrameOffset);

  // w = 0.25, z = 0.5 on x: 1 - 0.25 - 0.5 = 0.25, the same: no new write.
  Shape same;
  same.setGeometryProxy(GeometryAssetProxyRef(boxProxy(Vec(0, 0, 0), Vec(1, 1, 1))));
  same.mGeometry->mFrameScale = Vec(0.5, 1, 1);
  same.mGeometry->mFrameOffset = Vec(0.25, 0, 0);
  same.mirrorScope(true, false, false);
  EXPECT_EQ(Vec(0.25, 0, 0), same.mGeometry->mFrameOffset);
}

// Test rotateScope on a geometry without primitives: only the angles change
// (bit for bit), and the proxy stays.
TEST(ShapeScope, RotateScopeEmptyGeometry) {
  Shape shape;
  shape.setGeometryProxy(
      GeometryAssetProxyRef(new GeometryAssetProxy("empty", std::vector<util::Mesh*>{new util::Mesh("m")})));
  shape.mScopeSize = Vec(1, 2, 3);
  shape.mScopePosition = Vec(4, 5, 6);
  shape.mScopeRotation = Vec(1, 2, 3);
  const GeometryAssetProxy* proxy = shape.mGeometry.get();
  shape.rotateScope(0, 90, 0);
  EXPECT_EQ(Vec(1, 92, 3), shape.mScopeRotation);
  EXPECT_EQ(Vec(1, 2, 3), shape.mScopeSize);
  EXPECT_EQ(Vec(4, 5, 6), shape.mScopePosition);
  EXPECT_EQ(proxy, shape.mGeometry.get());
}

// Test re-expressing trim planes: an unchanged pivot leaves every corner
// where it was (new planes, same coordinates); a moved pivot keeps them in
// place in object space; no planes answer 0.
TEST(ShapeScope, ReexpressTrimPlanes) {
  Shape shape;
  EXPECT_EQ(0u, shape.reexpressTrimPlanes(util::Matrix<double>()));
  const std::vector<Vec> corners{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  shape.mTrimPlanes.push_back(std::make_shared<const util::TrimPlane>(
      "trim", corners, util::MeshFace(util::IndexList{0, 1, 2, 3}), corners[0], corners[1]));
  shape.mPivotPosition = Vec(1, 2, 3);
  shape.mPivotOrientation = Vec(0, 45, 0);
  EXPECT_EQ(1u, shape.reexpressTrimPlanes(shape.getPivotMatrix()));
  for (size_t i = 0; i < 4; ++i)
    vrdtest::expectNearVector(corners[i], shape.mTrimPlanes[0]->mVertexCoords[i], 1e-12);

  const util::Matrix<double> oldPivot = shape.getPivotMatrix();
  shape.mPivotPosition = Vec(-1, 0, 2);
  shape.mPivotOrientation = Vec(10, 0, 30);
  EXPECT_EQ(1u, shape.reexpressTrimPlanes(oldPivot));
  const util::Matrix<double> pivot = shape.getPivotMatrix();
  for (size_t i = 0; i < 4; ++i) {
    Vec before, after;
    oldPivot.transformPoint(before, corners[i]);
    pivot.transformPoint(after, shape.mTrimPlanes[0]->mVertexCoords[i]);
    vrdtest::expectNearVector(before, after, 1e-12);
  }
}

// Test assignFrom field by field: the geometric state is copied (geometry
// counted, trim planes shared), the identity, rule, random state, stored
// arguments, tracking node and tree links are not; on itself nothing.
TEST(ShapeScope, AssignFrom) {
  Shape source;
  source.mScopeSize = Vec(1, 2, 3);
  source.mScopePosition = Vec(4, 5, 6);
  source.mScopeRotation = Vec(7, 8, 9);
  source.mPivotPosition = Vec(10, 11, 12);
  source.mPivotOrientation = Vec(13, 14, 15);
  source.mProjections.resize(2);
  source.mProjections[1][12] = 5;
  source.setGeometryProxy(GeometryAssetProxyRef(boxProxy(Vec(0, 0, 0), Vec(1, 1, 1))));
  source.mMaterial.name(L"brick");
  source.mTrimPlanes.push_back(
      std::make_shared<const util::TrimPlane>("trim", std::vector<Vec>{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
                                              util::MeshFace(util::IndexList{0, 1, 2, 3}), Vec(0, 0, 0), Vec(1, 0, 0)));
  source.mTrimHorizontal = true;
  source.mTrimVertical = false;
  source.mCompSel = 1, source.mCompIndex = 2, source.mCompTotal = 3, source.mSplitIndex = 4, source.mSplitTotal = 5;
  source.mId = 77;
  SRB::Method rule;
  source.setRule(nullptr, &rule);
  source.mRandom.seed(99);
  source.mStoredArguments.pushInt(1);
  source.setGTNode(std::make_shared<GTNode>());
  Shape parent;
  source.mParent = &parent;
  source.mChildren.push_back(&parent);

  Shape target;
  const auto ownSet = target.mAttrIndexSet;
  const uint32_t count = source.mGeometry->mRefCount.load();
  target.assignFrom(source);
  EXPECT_EQ(Vec(1, 2, 3), target.mScopeSize);
  EXPECT_EQ(Vec(4, 5, 6), target.mScopePosition);
  EXPECT_EQ(Vec(7, 8, 9), target.mScopeRotation);
  EXPECT_EQ(Vec(10, 11, 12), target.mPivotPosition);
  EXPECT_EQ(Vec(13, 14, 15), target.mPivotOrientation);
  ASSERT_EQ(2u, target.mProjections.size());
  EXPECT_EQ(5.0, target.mProjections[1][12]);
  EXPECT_EQ(source.mGeometry.get(), target.mGeometry.get());
  EXPECT_EQ(count + 1, source.mGeometry->mRefCount.load());
  EXPECT_EQ(source.mMaterial, target.mMaterial);
  ASSERT_EQ(1u, target.mTrimPlanes.size());
  EXPECT_EQ(source.mTrimPlanes[0].get(), target.mTrimPlanes[0].get());
  EXPECT_TRUE(target.mTrimHorizontal);
  EXPECT_FALSE(target.mTrimVertical);
  EXPECT_EQ(1, target.mCompSel);
  EXPECT_EQ(2, target.mCompIndex);
  EXPECT_EQ(3, target.mCompTotal);
  EXPECT_EQ(4, target.mSplitIndex);
  EXPECT_EQ(5, target.mSplitTotal);
  EXPECT_EQ(source.mAttrIndexSet, target.mAttrIndexSet);
  EXPECT_NE(ownSet, target.mAttrIndexSet);
  // Not copied.
  EXPECT_EQ(0, target.mId);
  EXPECT_EQ(nullptr, target.mRule);
  EXPECT_FALSE(target.mRuleAssigned);
  EXPECT_EQ(1234u, target.mRandom.mSeed);
  EXPECT_TRUE(target.mStoredArguments.empty());
  EXPECT_EQ(nullptr, target.mGTNode);
  EXPECT_EQ(nullptr, target.mParent);
  EXPECT_TRUE(target.mChildren.empty());

  const GeometryAssetProxy* proxy = source.mGeometry.get();
  source.assignFrom(source);
  EXPECT_EQ(proxy, source.mGeometry.get());
  EXPECT_EQ(count + 1, source.mGeometry->mRefCount.load());
  EXPECT_EQ(Vec(1, 2, 3), source.mScopeSize);
  source.mParent = nullptr;
  source.mChildren.clear();
}

// Test taking the top three of [int, double, object, double, int]: tags 2,
// 1, 0 in stack order with one value of each kind, the stack keeping its
// first two entries; more than lie above the floor changes nothing.
TEST(ShapeScope, TakeArguments) {
  OperandStack stack;
  stack.pushInt(7);
  stack.pushDouble(1.5);
  stack.pushObject(StackObject(std::make_shared<std::wstring>(L"a")));
  stack.pushDouble(2.5);
  stack.pushInt(9);
  Shape shape;
  shape.mStoredArguments.pushDouble(42.0);
  shape.takeArguments(stack, 3);
  EXPECT_EQ(std::vector<int32_t>({2, 1, 0}), std::vector<int32_t>(shape.mStoredArguments.tags()));
  EXPECT_EQ(std::vector<int32_t>({9}), std::vector<int32_t>(shape.mStoredArguments.ints()));
  EXPECT_EQ(std::vector<double>({2.5}), std::vector<double>(shape.mStoredArguments.doubles()));
  ASSERT_EQ(1u, shape.mStoredArguments.objectCount());
  EXPECT_EQ(L"a", *shape.mStoredArguments.objects()[0].as<std::wstring>());
  EXPECT_EQ(std::vector<int32_t>({0, 1}), std::vector<int32_t>(stack.tags()));
  EXPECT_EQ(std::vector<int32_t>({7}), std::vector<int32_t>(stack.ints()));
  EXPECT_EQ(std::vector<double>({1.5}), std::vector<double>(stack.doubles()));
  EXPECT_EQ(0u, stack.objectCount());

  stack.setFloor(1);
  EXPECT_EQ("SPU: operand stack underflow.",
            vrdtest::thrownText<std::runtime_error>([&] { shape.takeArguments(stack, 2); }));
  EXPECT_EQ(2u, stack.depth());
  EXPECT_EQ(3u, shape.mStoredArguments.depth());
}

// Test the rule code: -1 without the has-rule flag, 0 with the flag and no
// method, else the class's number shifted by 16 with the method's index.
TEST(ShapeScope, RuleCode) {
  Shape shape;
  EXPECT_EQ(-1, shape.getRuleCode());
  shape.setRule(nullptr, nullptr);
  EXPECT_EQ(0, shape.getRuleCode());
  SRB model;
  model.mLoadId = 3;
  SRB::Method method;
  method.mOwner = &model;
  method.mIndex = 5;
  shape.setRule(nullptr, &method);
  EXPECT_EQ((3 << 16) | 5, shape.getRuleCode());
  method.mOwner = nullptr;
  EXPECT_EQ(5, shape.getRuleCode());
}

// Test the emptiness tests on faces, lines only, points only, nothing and a
// proxy without meshes.
TEST(ShapeScope, Emptiness) {
  auto withMesh = [](util::Mesh* mesh) {
    std::vector<util::Mesh*> meshes;
    if (mesh != nullptr)
      meshes.push_back(mesh);
    return GeometryAssetProxyRef(new GeometryAssetProxy("m", meshes));
  };
  auto lines = new util::Mesh("lines");
  lines->mVertexCoords = {{0, 0, 0}, {1, 0, 0}};
  lines->mLines.emplace_back(0, 1, Vec(0, 1, 0));
  auto points = new util::Mesh("points");
  points->mVertexCoords = {{0, 0, 0}};
  points->mPoints.emplace_back(0, Vec(0, 1, 0));
  struct Case {
    const char* name;
    util::Mesh* mesh;
    bool meshEmpty, hasFaces, geometryEmpty;
  } cases[] = {{"faces", new util::Mesh(vrdtest::boxMesh(Vec(0, 0, 0), Vec(1, 1, 1))), false, true, false},
               {"lines", lines, false, false, false},
               {"points", points, false, false, false},
               {"nothing", new util::Mesh("empty"), true, false, true},
               {"no meshes", nullptr, true, false, true}};
  for (const Case& c : cases) {
    if (c.mesh != nullptr) {
      EXPECT_EQ(c.meshEmpty, c.mesh->isEmpty()) << c.name;
    }
    Shape shape;
    shape.setGeometryProxy(withMesh(c.mesh));
    EXPECT_EQ(c.hasFaces, shape.hasFaces()) << c.name;
    EXPECT_EQ(c.geometryEmpty, shape.isGeometryEmpty()) << c.name;
  }
}

// Test applyProjection: the list grows with identities up to the set, the
// set's coordinates follow face order, then corner order, as projected
// from the object-space vertex (u = x - z, v = y for the identity).
TEST(ShapeScope, ApplyProjection) {
  Shape shape;
  shape.setGeometryProxy(GeometryAssetProxyRef(boxProxy(Vec(0, 0, 0), Vec(1, 1, 1))));
  shape.mScopeSize = Vec(2, 3, 4);
  shape.mScopePosition = Vec(1, 0, 0);
  shape.mPivotPosition = Vec(0, 1, 0);
  const GeometryAssetProxyRef other = shape.mGeometry;
  shape.applyProjection(2);
  ASSERT_EQ(3u, shape.mProjections.size());
  for (const util::Matrix<double>& m : shape.mProjections)
    EXPECT_EQ(util::Matrix<double>(), m);
  EXPECT_NE(other.get(), shape.mGeometry.get());
  const util::Mesh& mesh = *shape.mGeometry->mMeshes[0];
  ASSERT_EQ(24u, mesh.mUVSets[2].size());
  uint32_t next = 0;
  for (const util::MeshFace& face : mesh.mFaces)
    for (uint32_t c = 0; c < face.getCornerCount(); ++c) {
      ASSERT_EQ(next, face.mIndexLayers.at(2, c));
      const Vec& v = mesh.mVertexCoords[face.mVertexIndices[c]];
      const Vec placed(1 + 2 * v.x, 1 + 3 * v.y, 4 * v.z);
      EXPECT_NEAR(placed.x - placed.z, mesh.mUVSets[2][next].x, 1e-12);
      EXPECT_NEAR(placed.y, mesh.mUVSets[2][next].y, 1e-12);
      ++next;
    }
  EXPECT_TRUE(other->mMeshes[0]->mUVSets[2].empty());
}

} // namespace
