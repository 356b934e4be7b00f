//===- tests/core/shapes/ShapeTest.cpp - The shape record -----------------===//
#include "core/shapes/Shape.h"

#include "core/assets/BuiltinAssets.h"
#include "core/tracking/GTNode.h"

#include "support/MeshFixtures.h"
#include "support/PythonOracle.h"
#include "support/Thrown.h"

#include "util/Shader.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Vec = util::Vector3<double>;

/// A mesh that reports its destruction, so a test sees its proxy go.
class WatchedMesh : public util::Mesh {
public:
  WatchedMesh(util::Mesh mesh, bool& destroyed) : util::Mesh(std::move(mesh)), mDestroyed(destroyed) {}
  ~WatchedMesh() override { mDestroyed = true; }

private:
  bool& mDestroyed;
};

util::Mesh* newBox(const Vec& lo, const Vec& hi) {
  return new util::Mesh(vrdtest::boxMesh(lo, hi));
}

// Test that a new record has the documented defaults and shares the one unit
// cube with every other new record.
TEST(Shape, NewRecordDefaults) {
  Shape shape;
  EXPECT_EQ(Vec(1, 1, 1), shape.mScopeSize);
  for (const Vec& v : {shape.mScopePosition, shape.mScopeRotation, shape.mPivotPosition, shape.mPivotOrientation})
    EXPECT_EQ(Vec(0, 0, 0), v);
  EXPECT_TRUE(shape.mProjections.empty());
  EXPECT_TRUE(shape.mTrimPlanes.empty());
  EXPECT_FALSE(shape.mTrimHorizontal);
  EXPECT_TRUE(shape.mTrimVertical);
  for (int32_t v : {shape.mCompSel, shape.mCompIndex, shape.mCompTotal, shape.mSplitIndex, shape.mSplitTotal})
    EXPECT_EQ(-1, v);
  EXPECT_EQ(1234u, shape.mRandom.mSeed);
  EXPECT_EQ(1234u, shape.mRandom.mState);
  EXPECT_EQ(714025u, shape.mRandom.mModulus);
  EXPECT_EQ(0, shape.mRandom.mHasSpare);
  ASSERT_NE(nullptr, shape.mAttrIndexSet);
  EXPECT_TRUE(shape.mAttrIndexSet->list(1).empty());
  EXPECT_EQ(0, shape.mId);
  EXPECT_EQ(nullptr, shape.mRuleOwner);
  EXPECT_EQ(nullptr, shape.mRule);
  EXPECT_FALSE(shape.mRuleAssigned);
  EXPECT_EQ(-1, shape.mRuleOwnerIndex);
  EXPECT_EQ(Shape::STATE_PENDING, shape.mState);
  EXPECT_TRUE(shape.mStoredArguments.empty());
  EXPECT_EQ(nullptr, shape.mParent);
  EXPECT_TRUE(shape.mChildren.empty());
  EXPECT_EQ(-1, shape.mDepth);
  EXPECT_EQ(nullptr, shape.mGTNode);
  EXPECT_EQ(util::Material(util::Shader::getDefaultShader()), shape.mMaterial);

  // The unit cube: one proxy named after its builtin URI, one textured mesh.
  GeometryAssetProxy* cube = shape.mGeometry.get();
  ASSERT_NE(nullptr, cube);
  EXPECT_EQ("builtin:cube", cube->mName);
  ASSERT_EQ(1u, cube->mMeshes.size());
  EXPECT_EQ(8u, cube->mMeshes[0]->mVertexCoords.size());
  EXPECT_EQ(6u, cube->mMeshes[0]->mFaces.size());
  EXPECT_EQ(4u, cube->mMeshes[0]->mUVSets[0].size());
  EXPECT_EQ(cube, vrdx::BuiltinAssets::createUnitCube().get());
  const uint32_t held = cube->mRefCount;
  {
    Shape other;
    EXPECT_EQ(cube, other.mGeometry.get());
    EXPECT_EQ(held + 1, cube->mRefCount);
    EXPECT_NE(shape.mAttrIndexSet, other.mAttrIndexSet); // each new record owns its own set
  }
  EXPECT_EQ(held, cube->mRefCount);
}

// Test that copies are seeded from the source's advanced state (successors)
// or from its seed (plain copies), and what each does to the source.
TEST(Shape, CopySeeding) {
  struct Case {
    uint32_t seed, state;
    bool asChild;
    std::vector<uint32_t> childSeeds; // one copy each, in order
    uint32_t sourceStateAfter;
  };
  const Case cases[] = {
      {1234, 1234, true, {395357, 678456}, 490277},
      {1234, 1234, true, {395357}, 207178},
      {1234, 0, true, {339068}, 150889},
      {5, 999, false, {5, 5}, 999},
  };
  for (const Case& c : cases) {
    Shape source;
    source.mRandom.mSeed = c.seed;
    source.mRandom.mState = c.state;
    source.mRandom.mHasSpare = 1;
    for (uint32_t expected : c.childSeeds) {
      Shape copy(source, c.asChild);
      EXPECT_EQ(expected, copy.mRandom.mSeed) << c.state;
      EXPECT_EQ(expected, copy.mRandom.mState) << c.state;
      EXPECT_EQ(0, copy.mRandom.mHasSpare);
      EXPECT_EQ(4096u, copy.mRandom.mMultiplier);
      EXPECT_EQ(150889u, copy.mRandom.mIncrement);
    }
    EXPECT_EQ(c.seed, source.mRandom.mSeed);
    EXPECT_EQ(c.sourceStateAfter, source.mRandom.mState);
  }
}

// Test that a copy shares the shared parts, deep-copies the projections and
// starts outside any tree, whatever the source had.
TEST(Shape, CopySharesAndResets) {
  SRB model;
  SRB::Method rule;
  rule.mName = L"Default$Lot";
  auto owner = std::make_shared<Object>(&model);

  Shape parent;
  auto source = std::make_unique<Shape>();
  source->mScopeSize = Vec(2, 3, 4);
  source->mScopePosition = Vec(1, 2, 3);
  source->mScopeRotation = Vec(10, 20, 30);
  source->mPivotPosition = Vec(-1, -2, -3);
  source->mPivotOrientation = Vec(5, 6, 7);
  source->mProjections.resize(2);
  source->mProjections[1][12] = 7.0;
  source->mMaterial.name(L"brick");
  source->mTrimPlanes.push_back(std::make_shared<const util::TrimPlane>(
      "t", std::vector<Vec>{Vec(0, 0, 0), Vec(1, 0, 0), Vec(1, 1, 0), Vec(0, 1, 0)}, util::MeshFace({0, 1, 2, 3}),
      Vec(0, 0, 0), Vec(1, 0, 0)));
  source->mTrimHorizontal = true;
  source->mTrimVertical = false;
  source->mCompSel = 3;
  source->mCompIndex = 4;
  source->mCompTotal = 5;
  source->mSplitIndex = 6;
  source->mSplitTotal = 7;
  source->setAttrIndexSet(std::make_shared<AttributeStore::AttrIndexSet>());
  source->setRule(owner, &rule);
  source->mRuleOwnerIndex = 2;
  source->mId = 9;
  source->mState = Shape::STATE_LEAF;
  source->mParent = &parent;
  Shape child;
  source->mChildren.push_back(&child);
  source->mDepth = 4;
  source->mStoredArguments.pushInt(1);
  source->mStoredArguments.pushDouble(2.5);
  source->mStoredArguments.pushObject(StackObject());
  source->setGTNode(std::make_shared<GTNode>());
  bool destroyed = false;
  source->setGeometryProxy(GeometryAssetProxyRef(
      new GeometryAssetProxy("g", new WatchedMesh(vrdtest::boxMesh(Vec(0, 0, 0), Vec(1, 1, 1)), destroyed))));
  GeometryAssetProxy* proxy = source->mGeometry.get();
  EXPECT_EQ(1u, proxy->mRefCount);

  for (bool asChild : {true, false}) {
    Shape copy(*source, asChild);
    EXPECT_EQ(2u, proxy->mRefCount);
    EXPECT_EQ(proxy, copy.mGeometry.get());
    EXPECT_EQ(source->mMaterial, copy.mMaterial); // the same interned handles
    EXPECT_NE(util::Material(util::Shader::getDefaultShader()), copy.mMaterial);
    EXPECT_EQ(source->mAttrIndexSet, copy.mAttrIndexSet);
    ASSERT_EQ(1u, copy.mTrimPlanes.size());
    EXPECT_EQ(source->mTrimPlanes[0], copy.mTrimPlanes[0]);
    EXPECT_EQ(owner, copy.mRuleOwner);
    EXPECT_EQ(&rule, copy.mRule);
    EXPECT_TRUE(copy.mRuleAssigned);
    EXPECT_EQ(2, copy.mRuleOwnerIndex);
    EXPECT_EQ(Vec(2, 3, 4), copy.mScopeSize);
    EXPECT_EQ(Vec(1, 2, 3), copy.mScopePosition);
    EXPECT_EQ(Vec(10, 20, 30), copy.mScopeRotation);
    EXPECT_EQ(Vec(-1, -2, -3), copy.mPivotPosition);
    EXPECT_EQ(Vec(5, 6, 7), copy.mPivotOrientation);
    EXPECT_TRUE(copy.mTrimHorizontal);
    EXPECT_FALSE(copy.mTrimVertical);
    EXPECT_EQ(3, copy.mCompSel);
    EXPECT_EQ(4, copy.mCompIndex);
    EXPECT_EQ(5, copy.mCompTotal);
    EXPECT_EQ(6, copy.mSplitIndex);
    EXPECT_EQ(7, copy.mSplitTotal);

    ASSERT_EQ(2u, copy.mProjections.size());
    EXPECT_EQ(7.0, copy.mProjections[1][12]);
    copy.mProjections[1][12] = 8.0;
    EXPECT_EQ(7.0, source->mProjections[1][12]);

    EXPECT_TRUE(copy.mStoredArguments.empty());
    EXPECT_EQ(nullptr, copy.mParent);
    EXPECT_TRUE(copy.mChildren.empty());
    EXPECT_EQ(nullptr, copy.mGTNode);
    EXPECT_EQ(0, copy.mId);
    EXPECT_EQ(Shape::STATE_PENDING, copy.mState);
    EXPECT_EQ(-1, copy.mDepth);
  }
  EXPECT_EQ(1u, proxy->mRefCount);
  EXPECT_EQ(3u, source->mStoredArguments.depth());

  // The record's children and parent are not its to delete (ASan sees any
  // access to freed memory below).
  source.reset();
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(Shape::STATE_PENDING, child.mState);
  EXPECT_EQ(Shape::STATE_PENDING, parent.mState);
}

// Test that setGeometryProxy takes over the reference it is given and lets
// go of the one it held.
TEST(Shape, SetGeometryProxyTakesOverTheReference) {
  bool firstGone = false, secondGone = false;
  auto shape = std::make_unique<Shape>();
  GeometryAssetProxy* cube = shape->mGeometry.get();
  const uint32_t cubeHeld = cube->mRefCount;
  shape->setGeometryProxy(GeometryAssetProxyRef(
      new GeometryAssetProxy("a", new WatchedMesh(vrdtest::boxMesh(Vec(0, 0, 0), Vec(1, 1, 1)), firstGone))));
  EXPECT_EQ(cubeHeld - 1, cube->mRefCount);
  EXPECT_EQ(1u, shape->mGeometry->mRefCount);

  GeometryAssetProxyRef second(
      new GeometryAssetProxy("b", new WatchedMesh(vrdtest::boxMesh(Vec(0, 0, 0), Vec(1, 1, 1)), secondGone)));
  GeometryAssetProxy* secondProxy = second.get();
  shape->setGeometryProxy(std::move(second));
  EXPECT_TRUE(firstGone);
  EXPECT_FALSE(second);
  EXPECT_EQ(1u, secondProxy->mRefCount);
  shape.reset();
  EXPECT_TRUE(secondGone);
}

/// The two matrices of \p shape, column-major, pivot first.
std::vector<double> matricesOf(const Shape& shape) {
  std::vector<double> out;
  for (const util::Matrix<double>& m : {shape.getPivotMatrix(), shape.getScopeMatrixScaled()})
    out.insert(out.end(), m.data(), m.data() + 16);
  return out;
}

// Test that the pivot matrix and the scaled scope matrix equal the products
// T(p)·R(o) and T(t)·R(r)·S(s) that an independent Python computation makes
// on random frames, sizes near zero included.
TEST(Shape, MatricesMatchPythonProducts) {
  VRD_REQUIRE_PYTHON();
  const double specialSizes[] = {0.0, -0.0, -3e-6, 3e-6, 1e-5, -1e-5, 9.99e-6, -2.5, 1e-300};
  std::mt19937_64 random(20261217);
  std::uniform_real_distribution<double> angle(-400.0, 400.0), coordinate(-50.0, 50.0), size(-10.0, 10.0);
  const double rightAngles[] = {-270, -180, -90, 0, 90, 180, 270};
  std::vector<Shape> shapes(200);
  std::string input;
  for (size_t i = 0; i < shapes.size(); ++i) {
    Shape& s = shapes[i];
    for (size_t a = 0; a < 3; ++a) {
      s.mPivotPosition[a] = coordinate(random);
      s.mScopePosition[a] = coordinate(random);
      // Every fourth frame turns by right angles only, where sine and cosine
      // are exact.
      s.mPivotOrientation[a] = i % 4 == 3 ? rightAngles[random() % 7] : angle(random);
      s.mScopeRotation[a] = i % 4 == 3 ? rightAngles[random() % 7] : angle(random);
      s.mScopeSize[a] = i % 3 == 0 ? specialSizes[random() % 9] : size(random);
    }
    for (const Vec& v : {s.mPivotPosition, s.mPivotOrientation, s.mScopePosition, s.mScopeRotation, s.mScopeSize})
      vrdtest::appendOracleNumbers(input, std::vector<double>{v.x, v.y, v.z});
    input += '\n';
  }
  const std::string script = R"(
import math, sys
def rot(x, y, z):
    def sc(d):
        return math.sin(math.radians(d)), math.cos(math.radians(d))
    sx, cx = sc(x); sy, cy = sc(y); sz, cz = sc(z)
    rx = [[1,0,0,0],[0,cx,-sx,0],[0,sx,cx,0],[0,0,0,1]]
    ry = [[cy,0,sy,0],[0,1,0,0],[-sy,0,cy,0],[0,0,0,1]]
    rz = [[cz,-sz,0,0],[sz,cz,0,0],[0,0,1,0],[0,0,0,1]]
    return mul(rz, mul(ry, rx))
def mul(a, b):
    return [[sum(a[i][k] * b[k][j] for k in range(4)) for j in range(4)] for i in range(4)]
def trans(t):
    return [[1,0,0,t[0]],[0,1,0,t[1]],[0,0,1,t[2]],[0,0,0,1]]
def clamp(s):
    if 0.0 <= s < 1e-5: return 1e-5
    if -1e-5 < s < 0.0: return -1e-5
    return s
out = []
for line in sys.stdin:
    v = [float(x) for x in line.split()]
    if not v: continue
    p, o, t, r, s = v[0:3], v[3:6], v[6:9], v[9:12], [clamp(x) for x in v[12:15]]
    scale = [[s[0],0,0,0],[0,s[1],0,0],[0,0,s[2],0],[0,0,0,1]]
    for m in (mul(trans(p), rot(*o)), mul(mul(trans(t), rot(*r)), scale)):
        out.extend(repr(m[row][col]) for col in range(4) for row in range(4))
print(' '.join(out))
)";
  const std::vector<double> expected = vrdtest::parseOracleNumbers(vrdtest::runPython(script, input));
  ASSERT_EQ(shapes.size() * 32, expected.size());
  for (size_t i = 0; i < shapes.size(); ++i) {
    const std::vector<double> actual = matricesOf(shapes[i]);
    for (size_t k = 0; k < 32; ++k) {
      const double e = expected[32 * i + k];
      EXPECT_NEAR(e, actual[k], 1e-12 * std::max(1.0, std::fabs(e))) << "frame " << i << " element " << k;
    }
  }
}

// Test that sizes closer to zero than 1e-5 scale their column by 1e-5 of
// their sign, -0.0 counting as positive, and larger ones by themselves.
TEST(Shape, ScaledScopeClampsTinySizes) {
  const std::pair<double, double> cases[] = {{0.0, 1e-5},      {-0.0, 1e-5},      {-3e-6, -1e-5}, {3e-6, 1e-5},
                                             {1e-5, 1e-5},     {-1e-5, -1e-5},    {2.5, 2.5},     {-2.5, -2.5},
                                             {9.999e-6, 1e-5}, {-9.999e-6, -1e-5}};
  for (const auto& c : cases) {
    Shape shape;
    shape.mScopeSize = Vec(c.first, 1.0, 1.0);
    const util::Matrix<double> m = shape.getScopeMatrixScaled();
    EXPECT_EQ(c.second, m[0]) << c.first;
    EXPECT_EQ(std::signbit(c.second), std::signbit(m[0])) << c.first;
    EXPECT_EQ(1.0, m[5]);
    EXPECT_EQ(c.first, shape.mScopeSize.x); // the record keeps its size
  }
}

// Test that the world box widens over every mesh under the transform, and
// that a proxy without meshes gives the inverted start box.
TEST(Shape, WorldBoundingBox) {
  util::Matrix<double> transform;
  transform[0] = 2.0;   // x doubled
  transform[13] = 10.0; // then y moved by 10

  Shape shape;
  shape.setGeometryProxy(GeometryAssetProxyRef(new GeometryAssetProxy(
      "two", std::vector<util::Mesh*>{newBox(Vec(0, 0, 0), Vec(1, 1, 1)), newBox(Vec(-3, 2, 0.5), Vec(-2, 4, 5))})));
  const util::BoundingBox box = shape.computeWorldBoundingBox(transform);
  EXPECT_EQ((util::BoundingBox{-6, 10, 0, 2, 14, 5}), box);

  shape.setGeometryProxy(GeometryAssetProxyRef(new GeometryAssetProxy("none", std::vector<util::Mesh*>{})));
  EXPECT_EQ((util::BoundingBox{1.7976931348623157e308, 1.7976931348623157e308, 1.7976931348623157e308,
                               -1.7976931348623157e308, -1.7976931348623157e308, -1.7976931348623157e308}),
            shape.computeWorldBoundingBox(transform));
}

// Test that the shape's transformation applies the given matrix first, then
// the fit into the scope, the scope and the pivot: a scope fitted to its
// geometry keeps mesh coordinates, so only the given shift, the quarter turn
// of the pivot about z and the pivot's translation remain.
TEST(Shape, TransformationAppliesTheGivenMatrixFirst) {
  Shape shape;
  shape.setGeometryProxy(GeometryAssetProxyRef(
      new GeometryAssetProxy("box", std::vector<util::Mesh*>{newBox(Vec(0, 0, 0), Vec(2, 4, 8))})));
  Shape::alignScopeToGeometry(shape, 1);
  shape.mPivotPosition = Vec(10, 0, 0);
  shape.mPivotOrientation = Vec(0, 0, 90);
  util::Matrix<double> matrix;
  matrix[12] = 1.0;
  shape.computeTransformation(matrix);
  Vec moved;
  matrix.transformPoint(moved, Vec(1, 2, 3));
  EXPECT_NEAR(moved.x, 8.0, 1e-12);
  EXPECT_NEAR(moved.y, 2.0, 1e-12);
  EXPECT_NEAR(moved.z, 3.0, 1e-12);

  util::Matrix<double> identity;
  shape.computeTransformation(identity);
  EXPECT_EQ(identity, shape.computeTrackingTransform());
}

// Test that the geometry is empty only when no mesh has a face, a line or a
// point.
TEST(Shape, GeometryEmptiness) {
  const auto empty = [] { return new util::Mesh("empty"); };
  const auto line = [] {
    auto* mesh = new util::Mesh("line");
    mesh->mVertexCoords = {Vec(0, 0, 0), Vec(1, 0, 0)};
    mesh->mLines.emplace_back(0, 1, Vec(0, 0, 0));
    return mesh;
  };
  const auto point = [] {
    auto* mesh = new util::Mesh("point");
    mesh->mVertexCoords.push_back(Vec(0, 0, 0));
    mesh->mPoints.emplace_back(0, Vec(0, 0, 0));
    return mesh;
  };
  const auto box = [] { return newBox(Vec(0, 0, 0), Vec(1, 1, 1)); };
  struct Case {
    const char* name;
    std::vector<util::Mesh*> meshes;
    bool empty;
  };
  Case cases[] = {{"no meshes", {}, true},
                  {"one empty mesh", {empty()}, true},
                  {"two empty meshes", {empty(), empty()}, true},
                  {"a line", {empty(), line()}, false},
                  {"a point", {point()}, false},
                  {"faces after an empty mesh", {empty(), box()}, false}};
  for (Case& c : cases) {
    Shape shape;
    shape.setGeometryProxy(GeometryAssetProxyRef(new GeometryAssetProxy(c.name, c.meshes)));
    EXPECT_EQ(c.empty, shape.isGeometryEmpty()) << c.name;
  }
  EXPECT_FALSE(Shape().isGeometryEmpty()); // the unit cube
}

// Test that closing a tracking branch appends a leaf that shares the node's
// tracker and moves the shape onto it; without a node nothing happens.
TEST(Shape, FinishTrackingAppendsALeaf) {
  Shape untracked;
  untracked.finishTracking();
  EXPECT_EQ(nullptr, untracked.mGTNode);

  MeshTrackerPtr tracker(new MeshTracker);
  tracker->mMeshInfos.resize(1);
  auto node = std::make_shared<GTNode>(tracker);
  EXPECT_EQ(2u, tracker->mRefCount);
  Shape shape;
  shape.setGTNode(node);
  shape.finishTracking();
  ASSERT_EQ(1u, node->mChildren.size());
  auto leaf = std::dynamic_pointer_cast<GTNLeaf>(node->mChildren[0]);
  ASSERT_NE(nullptr, leaf);
  EXPECT_FALSE(leaf->mIsNIL);
  EXPECT_TRUE(leaf->mChildren.empty());
  EXPECT_EQ(tracker, leaf->mMeshTracker);
  EXPECT_EQ(3u, tracker->mRefCount);
  EXPECT_EQ(leaf, shape.mGTNode);

  // A node without a tracker gets a leaf without one.
  Shape plain;
  auto bare = std::make_shared<GTNode>();
  plain.setGTNode(bare);
  plain.finishTracking();
  ASSERT_EQ(1u, bare->mChildren.size());
  EXPECT_EQ(nullptr, bare->mChildren[0]->mMeshTracker);
}

} // namespace
