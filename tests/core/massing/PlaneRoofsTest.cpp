//===- tests/core/massing/PlaneRoofsTest.cpp - Plane roofs ----------------===//
//
// The pyramid roof on a processor's shape: its height by angle or given,
// its tags and own bottom vertices, the choice of the highest upward face,
// and the angle and height limits that keep the shape as it was. The cut
// gable and hip roofs on rectangles against their closed forms, their
// refusals, the eave overhang, and the fallbacks to the skeleton roof.
//
//===----------------------------------------------------------------------===//
#include "core/massing/MassingRows.h"
#include "core/massing/RoofAutoTags.h"

#include "RoofFixture.h"

#include "support/MeshChecks.h"
#include "support/ShapeOpsFixture.h"

#include "util/GeometryUtils.h"
#include "util/Matrix.h"
#include "util/Mesh.h"
#include "util/mesh/GeometryAssetProxy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <vector>

namespace {

using massingtest::footprint;
using massingtest::highestY;
using massingtest::rectangle;
using massingtest::tagged;
using massingtest::volume;
using util::Vector3;
using vrdtest::EnumArgument;

constexpr int32_t kByHeight = 1;

class PlaneRoofs : public massingtest::RoofShapeTest {};

// Test roofPyramid(45) on a square of side 2 (height 1) and
// roofPyramid(byHeight, 5): the bottom on its own vertices tagged
// roof.bottom, four roof.top triangles, the proxy "pyramid roof", a solid
// of volume A h / 3.
TEST_F(PlaneRoofs, PyramidByAngleAndByHeight) {
  struct Case {
    const char* mName;
    std::function<void(vrdtest::ShapeOpsFixture&)> mCall;
    double mHeight;
  };
  const std::vector<Case> cases = {
      {"45 degrees", [](auto& o) { o.call("roofPyramid", "float", 45.0); }, 1.0},
      {"height 5", [](auto& o) { o.call("roofPyramid", "RoofValueType,float", EnumArgument{kByHeight}, 5.0); }, 5.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mName);
    setGeometry(footprint({rectangle(0, 0, 2, 2)}));
    c.mCall(mOps);
    EXPECT_TRUE(vrdtest::messageTexts(mOps.processor()).empty());
    EXPECT_EQ(mOps.shape().mGeometry->mName, "pyramid roof");
    const util::Mesh& m = result();
    EXPECT_TRUE(vrdtest::checkMeshInvariants(m));
    ASSERT_EQ(m.mVertexCoords.size(), 9u);
    ASSERT_EQ(m.mFaces.size(), 5u);
    EXPECT_TRUE(tagged(m, m.mFaces[0], massing::kAutoTagRoofBottom));
    for (uint32_t v : m.mFaces[0].mVertexIndices)
      EXPECT_GT(v, 4u);
    for (size_t k = 1; k < 5; ++k)
      EXPECT_TRUE(tagged(m, m.mFaces[k], massing::kAutoTagRoofTop));
    EXPECT_TRUE(m.mUVSets[0].empty());
    EXPECT_NEAR(highestY(m), c.mHeight, 1e-12);
    EXPECT_NEAR(volume(m), 4.0 * c.mHeight / 3.0, 1e-12);
  }
}

// Test the choice of the base face: of a vertical wall and a horizontal
// square above it the square is roofed; of two equally high squares the
// first.
TEST_F(PlaneRoofs, HighestUpwardFaceIsTheBase) {
  const std::vector<Vector3<double>> wall = {{0, 0, 0}, {0, 3, 0}, {0, 3, 2}, {0, 0, 2}};
  std::vector<Vector3<double>> high = rectangle(4, 0, 6, 2);
  for (Vector3<double>& c : high)
    c.y = 3;
  setGeometry(footprint({wall, high}));
  mOps.call("roofPyramid", "RoofValueType,float", EnumArgument{kByHeight}, 1.0);
  const util::Mesh& m = result();
  ASSERT_EQ(m.mFaces.size(), 5u);
  // The bottom is the square of side 2, not the 3 x 2 wall.
  EXPECT_NEAR(volume(m), 4.0 / 3.0, 1e-12);

  setGeometry(footprint({rectangle(0, 0, 2, 2), rectangle(4, 0, 5, 1)}));
  mOps.call("roofPyramid", "RoofValueType,float", EnumArgument{kByHeight}, 1.0);
  EXPECT_NEAR(volume(result()), 4.0 / 3.0, 1e-12);
}

// Test the limits: 90 and 120 degrees are too steep, a height of -1 too
// small; each warns, adds "roofPyramid failed." and keeps the geometry.
TEST_F(PlaneRoofs, PyramidLimitsKeepTheShape) {
  struct Case {
    const char* mName;
    std::function<void(vrdtest::ShapeOpsFixture&)> mCall;
    std::wstring mWarning;
  };
  const std::vector<Case> cases = {
      {"90", [](auto& o) { o.call("roofPyramid", "float", 90.0); },
       L"Pyramid roof: angle too big (90.000000 degrees), ignoring."},
      {"120", [](auto& o) { o.call("roofPyramid", "float", 120.0); },
       L"Pyramid roof: angle too big (120.000000 degrees), ignoring."},
      {"0", [](auto& o) { o.call("roofPyramid", "float", 0.0); },
       L"Pyramid roof: angle too small (0.000000 degrees), ignoring."},
      {"height -1", [](auto& o) { o.call("roofPyramid", "RoofValueType,float", EnumArgument{kByHeight}, -1.0); },
       L"Pyramid roof: height too small (-1.000000), ignoring."},
      {"no faces", [](auto& o) { o.call("roofPyramid", "float", 45.0); }, L"Roof failed (no faces)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mName);
    vrdtest::ShapeOpsFixture ops;
    Shape& shape = ops.shape();
    shape.setGeometryProxy(GeometryAssetProxyRef(new GeometryAssetProxy(
        "lot", footprint(std::string(c.mName) == "no faces"
                             ? std::vector<std::vector<Vector3<double>>>{}
                             : std::vector<std::vector<Vector3<double>>>{rectangle(0, 0, 2, 2)}))));
    shape.fitScopeToGeometry(false);
    const GeometryAssetProxy* before = shape.mGeometry.get();
    c.mCall(ops);
    EXPECT_EQ(vrdtest::messageTexts(ops.processor()), (std::vector<std::wstring>{c.mWarning, L"roofPyramid failed."}));
    EXPECT_EQ(shape.mGeometry.get(), before);
  }
}

/// \p ops's shape with \p meshes as its geometry, the scope their box.
void place(vrdtest::ShapeOpsFixture& ops, const std::vector<util::Mesh*>& meshes) {
  Shape& shape = ops.shape();
  shape.setGeometryProxy(GeometryAssetProxyRef(new GeometryAssetProxy("lot", meshes)));
  shape.fitScopeToGeometry(false);
}
void place(vrdtest::ShapeOpsFixture& ops, util::Mesh* mesh) { place(ops, std::vector<util::Mesh*>{mesh}); }

/// The first mesh of \p ops's shape in the shape's object frame.
util::Mesh placedResult(vrdtest::ShapeOpsFixture& ops) {
  const Shape& shape = ops.shape();
  util::Matrix<double> world;
  util::multiplyMatrix4(world, shape.getPivotMatrix(), shape.getScopeMatrix());
  util::multiplyMatrix4InPlace(world, shape.mGeometry->computeScopeTransform(shape.mScopeSize));
  util::Mesh m(*shape.mGeometry->mMeshes.at(0), world);
  m.updateFaceNormals();
  return m;
}

const double kTan30 = std::tan(30.0 * 0.017453292519943295);

/// An L: the 4 x 4 square at the origin less its 2 x 2 corner.
std::vector<Vector3<double>> lFootprint() {
  return {{0, 0, 0}, {0, 0, 4}, {2, 0, 4}, {2, 0, 2}, {4, 0, 2}, {4, 0, 0}};
}

/// The corners of \p m's face \p f.
std::vector<Vector3<double>> corners(const util::Mesh& m, size_t f) {
  std::vector<Vector3<double>> out;
  for (uint32_t v : m.mFaces[f].mVertexIndices)
    out.push_back(m.mVertexCoords[v]);
  return out;
}

// Test the cut roofs on the 4 x 2 rectangle (edges 0 and 2 are its short
// sides): gable index 0 puts the ridge along x at height tan 30, index 1
// across at 2 tan 30; the hip roof has the ridge height D/2 tan a and the
// volume tan a D^2 (3W - D) / 12. An index that does not convert (1e300,
// NaN) selects no gable end, so every edge gets a slope: the hip solid.
// Negative indices take the remainder with their sign: -1.9 (-1) makes
// only edge 1 a gable end ((-1 + 2) mod 4), a half hip of four triangles
// with the volume tan a * 16/3; -3 selects none.
TEST_F(PlaneRoofs, CutRoofsOnARectangle) {
  struct Case {
    const char* mName;
    std::function<void(vrdtest::ShapeOpsFixture&)> mCall;
    const char* mProxy;
    double mHeight;
    double mVolume;
    size_t mTriangles;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<Case> cases = {
      {"gable", [](auto& o) { o.call("roof", "RoofType,float", EnumArgument{0}, 30.0); }, "gable roof", kTan30,
       4.0 * kTan30, 2},
      {"gable index 1", [](auto& o) { o.call("roof", "RoofTypeGable,float,float", EnumArgument{0}, 30.0, 1.0); },
       "gable roof", 2 * kTan30, 4.0 * kTan30 * 2.0, 2},
      {"gable index -1", [](auto& o) { o.call("roof", "RoofTypeGable,float,float", EnumArgument{0}, 30.0, -1.9); },
       "gable roof", 2 * kTan30, 16.0 / 3.0 * kTan30, 4},
      {"gable index -3", [](auto& o) { o.call("roof", "RoofTypeGable,float,float", EnumArgument{0}, 30.0, -3.0); },
       "gable roof", kTan30, kTan30 * 4.0 * 10.0 / 12.0, 2},
      {"indexed roofGable", [](auto& o) { o.call("roofGable", "float,float,float,bool,float", 30.0, 0.0, 0.0, false, 2.0); },
       "gable roof", kTan30, 4.0 * kTan30, 2},
      {"hip", [](auto& o) { o.call("roof", "RoofType,float", EnumArgument{1}, 30.0); }, "hip roof", kTan30,
       kTan30 * 4.0 * 10.0 / 12.0, 2},
      {"index 1e300", [](auto& o) { o.call("roof", "RoofTypeGable,float,float", EnumArgument{0}, 30.0, 1e300); },
       "gable roof", kTan30, kTan30 * 4.0 * 10.0 / 12.0, 2},
      {"index NaN", [nan](auto& o) { o.call("roof", "RoofTypeGable,float,float", EnumArgument{0}, 30.0, nan); },
       "gable roof", kTan30, kTan30 * 4.0 * 10.0 / 12.0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mName);
    vrdtest::ShapeOpsFixture ops;
    ops.processor().mFloatCheck = 0;
    place(ops, footprint({rectangle(0, 0, 4, 2)}));
    c.mCall(ops);
    EXPECT_TRUE(vrdtest::messageTexts(ops.processor()).empty());
    EXPECT_EQ(ops.shape().mGeometry->mName, c.mProxy);
    ASSERT_EQ(ops.shape().mGeometry->mMeshes.size(), 1u);
    const util::Mesh m = placedResult(ops);
    EXPECT_TRUE(vrdtest::checkMeshInvariants(m));
    ASSERT_EQ(m.mFaces.size(), 5u);
    size_t triangles = 0;
    for (const util::MeshFace& f : m.mFaces) {
      triangles += f.getCornerCount() == 3 ? 1 : 0;
      EXPECT_EQ(f.mTagSet, util::kNoIndex);
    }
    EXPECT_EQ(triangles, c.mTriangles);
    // The bottom: the reversed 4 x 2 rectangle on vertices of its own.
    EXPECT_EQ(m.mFaces[0].getCornerCount(), 4u);
    EXPECT_LT(m.mFaces[0].mNormal.y, -1.0 + 1e-12);
    for (uint32_t v : m.mFaces[0].mVertexIndices)
      for (size_t f = 1; f < m.mFaces.size(); ++f)
        EXPECT_EQ(std::count(m.mFaces[f].mVertexIndices.begin(), m.mFaces[f].mVertexIndices.end(), v), 0);
    EXPECT_NEAR(highestY(m), c.mHeight, 1e-9);
    EXPECT_NEAR(volume(m), c.mVolume, 1e-9);
  }
}

// Test the gable walls of roof(gable, 30): triangles over edges 0 and 2,
// vertical, with the apex at the ridge's end.
TEST_F(PlaneRoofs, GableWallsAreVerticalTriangles) {
  vrdtest::ShapeOpsFixture ops;
    place(ops, footprint({rectangle(0, 0, 4, 2)}));
  ops.call("roof", "RoofType,float", EnumArgument{0}, 30.0);
  const util::Mesh m = placedResult(ops);
  ASSERT_EQ(m.mFaces.size(), 5u);
  for (size_t f : {size_t(1), size_t(3)}) {
    SCOPED_TRACE(f);
    const std::vector<Vector3<double>> c = corners(m, f);
    ASSERT_EQ(c.size(), 3u);
    EXPECT_NEAR(std::fabs(m.mFaces[f].mNormal.x), 1.0, 1e-12);
    EXPECT_NEAR(c[2].y, kTan30, 1e-9);
    EXPECT_NEAR(c[2].z, 1.0, 1e-9);
  }
  for (size_t f : {size_t(2), size_t(4)})
    EXPECT_NEAR(m.mFaces[f].mNormal.y, std::cos(30.0 * 0.017453292519943295), 1e-12);
  // The scope is re-based on the bottom and encloses the roof.
  const Shape& shape = ops.shape();
  const util::BoundingBox box = shape.mGeometry->mMeshes[0]->getBoundingBoxInFrame(
      shape.mGeometry->computeScopeTransform(shape.mScopeSize));
  for (int axis = 0; axis < 3; ++axis) {
    SCOPED_TRACE(axis);
    EXPECT_NEAR(box[axis], 0.0, 1e-9);
    EXPECT_NEAR(box[axis + 3], std::fabs(shape.mScopeSize[axis]), 1e-9);
  }
  EXPECT_NEAR(shape.mScopeSize.length(), std::sqrt(16.0 + 4.0 + kTan30 * kTan30), 1e-9);
}

// Test an eave overhang of 0.5 at 30 degrees: the four eave corners of the
// slopes move 0.5 on along their slopes (0.25 down, 0.5 cos 30 out), the
// bottom and the gable walls keep theirs.
TEST_F(PlaneRoofs, EaveOverhangMovesOnlyTheSlopes) {
  vrdtest::ShapeOpsFixture ops;
    place(ops, footprint({rectangle(0, 0, 4, 2)}));
  ops.call("roofGable", "float,float,float,bool,float", 30.0, 0.5, 0.0, false, 0.0);
  EXPECT_TRUE(vrdtest::messageTexts(ops.processor()).empty());
  const util::Mesh m = placedResult(ops);
  ASSERT_EQ(m.mFaces.size(), 5u);
  for (const Vector3<double>& c : corners(m, 0))
    EXPECT_NEAR(c.y, 0.0, 1e-12);
  for (size_t f : {size_t(1), size_t(3)})
    for (const Vector3<double>& c : corners(m, f))
      EXPECT_GE(c.y, -1e-12);
  const double out = 0.5 * std::cos(30.0 * 0.017453292519943295);
  size_t moved = 0;
  for (size_t f : {size_t(2), size_t(4)})
    for (const Vector3<double>& c : corners(m, f)) {
      if (c.y > 0.0)
        continue;
      ++moved;
      EXPECT_NEAR(c.y, -0.25, 1e-9);
      EXPECT_NEAR(std::min(std::fabs(c.z + out), std::fabs(c.z - 2.0 - out)), 0.0, 1e-9);
    }
  EXPECT_EQ(moved, 4u);
}

// Test the refusals: each warns, adds the builtin's warning and keeps the
// geometry.
TEST_F(PlaneRoofs, CutRoofRefusalsKeepTheShape) {
  struct Case {
    const char* mName;
    std::function<void(vrdtest::ShapeOpsFixture&)> mCall;
    std::vector<Vector3<double>> mFootprint;
    std::wstring mWarning;
  };
  const std::vector<Case> cases = {
      {"gable 0", [](auto& o) { o.call("roof", "RoofType,float", EnumArgument{0}, 0.0); }, rectangle(0, 0, 4, 2),
       L"Gable roof: angle too small (0.000000 degrees), ignoring."},
      {"gable 5e-7", [](auto& o) { o.call("roof", "RoofType,float", EnumArgument{0}, 0.0000005); },
       rectangle(0, 0, 4, 2), L"Gable roof: angle too small (0.000000 degrees), ignoring."},
      {"gable 89.9999995", [](auto& o) { o.call("roof", "RoofType,float", EnumArgument{0}, 89.9999995); },
       rectangle(0, 0, 4, 2), L"Gable roof: angle too big (90.000000 degrees), ignoring."},
      {"hip 90", [](auto& o) { o.call("roof", "RoofType,float", EnumArgument{1}, 90.0); }, rectangle(0, 0, 4, 2),
       L"Hip roof: angle too big (90.000000 degrees), ignoring."},
      {"hip on an L", [](auto& o) { o.call("roof", "RoofType,float", EnumArgument{1}, 30.0); }, lFootprint(),
       L"Hip roof: empty mesh encountered, ignoring, no roof built...(concave face?)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mName);
    vrdtest::ShapeOpsFixture ops;
    Shape& shape = ops.shape();
    shape.setGeometryProxy(GeometryAssetProxyRef(new GeometryAssetProxy("lot", footprint({c.mFootprint}))));
    shape.fitScopeToGeometry(false);
    const GeometryAssetProxy* before = shape.mGeometry.get();
    c.mCall(ops);
    EXPECT_EQ(vrdtest::messageTexts(ops.processor()), (std::vector<std::wstring>{c.mWarning, L"roof failed."}));
    EXPECT_EQ(shape.mGeometry.get(), before);
  }
}

// Test the angles just inside the limits: 89.999999 and -30 degrees pass.
TEST_F(PlaneRoofs, GableAnglesInsideTheLimitsPass) {
  for (double angle : {89.999999, -30.0}) {
    SCOPED_TRACE(angle);
    vrdtest::ShapeOpsFixture ops;
    place(ops, footprint({rectangle(0, 0, 4, 2)}));
        ops.call("roof", "RoofType,float", EnumArgument{0}, angle);
    for (const std::wstring& text : vrdtest::messageTexts(ops.processor()))
      EXPECT_EQ(text.find(L"angle"), std::wstring::npos) << std::string(text.begin(), text.end());
  }
}

// Test the index check of roofGable(30, 0, 0, false, 0): an L (a reflex
// corner) and two separate faces warn and get the skeleton gable roof.
TEST_F(PlaneRoofs, IndexThatCannotApplyFallsBackToTheSkeletonRoof) {
  const std::vector<std::vector<std::vector<Vector3<double>>>> footprints = {
      {lFootprint()}, {rectangle(0, 0, 4, 2), rectangle(6, 0, 8, 2)}};
  for (const auto& faces : footprints) {
    SCOPED_TRACE(faces.size());
    vrdtest::ShapeOpsFixture ops;
    place(ops, footprint(faces));
        ops.call("roofGable", "float,float,float,bool,float", 30.0, 0.0, 0.0, false, 0.0);
    EXPECT_EQ(vrdtest::messageTexts(ops.processor()),
              (std::vector<std::wstring>{L"Gable roof: can not apply index!"}));
    EXPECT_EQ(ops.shape().mGeometry->mName, "Roof");
    EXPECT_TRUE(tagged(placedResult(ops), placedResult(ops).mFaces[0], massing::kAutoTagRoofBottom));
  }
}

// Test a gable overhang of 0.5: the slopes reach 0.5 past both gable
// planes (x = -0.5 and 4.5), ridge ends included, while the gable walls
// stay in x = 0 and x = 4 and the volume under the slopes grows.
TEST_F(PlaneRoofs, GableOverhangCarriesTheSlopesPastTheWalls) {
  vrdtest::ShapeOpsFixture ops;
  place(ops, footprint({rectangle(0, 0, 4, 2)}));
  ops.call("roofGable", "float,float,float,bool,float", 30.0, 0.0, 0.5, false, 0.0);
  EXPECT_TRUE(vrdtest::messageTexts(ops.processor()).empty());
  const util::Mesh m = placedResult(ops);
  ASSERT_EQ(m.mFaces.size(), 5u);
  for (size_t f : {size_t(1), size_t(3)})
    for (const Vector3<double>& c : corners(m, f))
      EXPECT_TRUE(std::fabs(c.x) < 1e-9 || std::fabs(c.x - 4.0) < 1e-9) << c.x;
  for (size_t f : {size_t(2), size_t(4)}) {
    SCOPED_TRACE(f);
    const std::vector<Vector3<double>> c = corners(m, f);
    ASSERT_EQ(c.size(), 4u);
    double low = 1e9, high = -1e9;
    for (const Vector3<double>& v : c) {
      low = std::min(low, v.x);
      high = std::max(high, v.x);
      EXPECT_GE(v.y, -1e-12);
    }
    EXPECT_NEAR(low, -0.5, 1e-9);
    EXPECT_NEAR(high, 4.5, 1e-9);
  }
}

// Test roof(gable, 30) on an L: without the index check the cut runs on
// the concave face, empties a slope, and the skeleton gable roof answers.
TEST_F(PlaneRoofs, GableCutOnAnLFallsBackToTheSkeletonRoof) {
  vrdtest::ShapeOpsFixture ops;
  place(ops, footprint({lFootprint()}));
  ops.call("roof", "RoofType,float", EnumArgument{0}, 30.0);
  const std::vector<std::wstring> texts = vrdtest::messageTexts(ops.processor());
  ASSERT_EQ(texts, (std::vector<std::wstring>{L"Gable roof: applying offset failed, retrying without offset."}));
  EXPECT_EQ(ops.shape().mGeometry->mName, "Roof");
}

// Test the plane-cut hip roof against the skeleton hip roof on convex
// footprints (fixed seed, angles in (10, 70) degrees). On 20 rotated
// W x D rectangles (1.2 <= W/D <= 5) both meet the closed forms: ridge
// height D/2 tan a, volume tan a D^2 (3W - D) / 12. On 40 polygons of 3 to
// 12 corners on ellipses the cut roof welds corners within 1% of its
// extents, which may join skeleton vertices that lie closer: its height is
// held to 1% and its volume to 3% (1% of the height over the whole area)
// of the skeleton roof's.
TEST_F(PlaneRoofs, CutHipMatchesTheSkeletonHipOnConvexFootprints) {
  std::mt19937 random(1220);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const double twoPi = 6.283185307179586;
  for (int k = 0; k < 60; ++k) {
    const bool isRectangle = k < 20;
    const double angle = 10.0 + unit(random) * 60.0;
    const double tanA = std::tan(angle * 0.017453292519943295);
    std::vector<Vector3<double>> polygon;
    double W = 0.0, D = 0.0;
    if (isRectangle) {
      D = 1.0 + unit(random) * 20.0;
      W = D * (1.2 + unit(random) * 3.8);
      const double t = unit(random) * twoPi, c = std::cos(t), s = std::sin(t);
      for (const Vector3<double>& v : rectangle(0, 0, W, D))
        polygon.push_back({c * v.x - s * v.z + 7.0, 0.0, s * v.x + c * v.z - 3.0});
    } else {
      const int n = 3 + static_cast<int>(unit(random) * 10.0);
      const double a = 1.0 + unit(random) * 20.0, b = 1.0 + unit(random) * 20.0;
      for (int i = n - 1; i >= 0; --i) {
        const double t = twoPi * (i + 0.2 + 0.6 * unit(random)) / n;
        polygon.push_back({a * std::cos(t), 0.0, b * std::sin(t)});
      }
    }
    SCOPED_TRACE(k);
    vrdtest::ShapeOpsFixture cut, skeleton;
    place(cut, footprint({polygon}));
    place(skeleton, footprint({polygon}));
    cut.call("roof", "RoofType,float", EnumArgument{1}, angle);
    skeleton.call("roofHip", "float", angle);
    EXPECT_TRUE(vrdtest::messageTexts(cut.processor()).empty());
    ASSERT_TRUE(vrdtest::messageTexts(skeleton.processor()).empty());
    ASSERT_EQ(cut.shape().mGeometry->mName, "hip roof");
    const util::Mesh mc = placedResult(cut), ms = placedResult(skeleton);
    EXPECT_TRUE(vrdtest::checkMeshInvariants(mc));
    if (isRectangle) {
      EXPECT_EQ(mc.mFaces.size(), 5u);
      EXPECT_NEAR(highestY(mc), D / 2.0 * tanA, 1e-9 * D);
      const double expected = tanA * D * D * (3.0 * W - D) / 12.0;
      EXPECT_NEAR(volume(mc), expected, 1e-9 * expected);
      EXPECT_NEAR(volume(ms), expected, 1e-9 * expected);
    } else {
      EXPECT_NEAR(highestY(mc), highestY(ms), 1e-2 * highestY(ms));
      EXPECT_NEAR(volume(mc), volume(ms), 3e-2 * volume(ms));
    }
  }
}

} // namespace
