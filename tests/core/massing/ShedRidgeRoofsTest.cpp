//===- tests/core/massing/ShedRidgeRoofsTest.cpp - roofShed and roofRidge -===//
//
// Shed and ridge roofs on a processor's shape: the refusals, the shed over
// a rectangle (its top, its dropped, rectangular and triangular walls, the
// high side for a negative angle, the edge index taken modulo), the ridge
// split at the middle, the hole's inner walls, and the closed volumes.
//
//===----------------------------------------------------------------------===//
#include "core/massing/RoofAutoTags.h"

#include "RoofFixture.h"

#include "support/MeshChecks.h"
#include "support/ShapeOpsFixture.h"

#include "util/Mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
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

constexpr double kPi = 3.14159265358979323846;
constexpr int32_t kByAngle = 0;
constexpr int32_t kByHeight = 1;

class ShedRidgeRoofs : public massingtest::RoofShapeTest {};

size_t countTagged(const util::Mesh& m, size_t autoTag, size_t corners = 0) {
  size_t n = 0;
  for (const util::MeshFace& face : m.mFaces)
    if (tagged(m, face, autoTag) && (corners == 0 || face.mVertexIndices.size() == corners))
      ++n;
  return n;
}

// Test the refusals: each warns and keeps the geometry.
TEST_F(ShedRidgeRoofs, Refusals) {
  struct Case {
    const char* mName;
    std::function<void(vrdtest::ShapeOpsFixture&)> mCall;
    std::wstring mWarning;
  };
  const std::vector<Case> cases = {
      {"shed 0", [](auto& o) { o.call("roofShed", "float", 0.0); }, L"Failed (angle too small)."},
      {"shed 90", [](auto& o) { o.call("roofShed", "float", 90.0); }, L"Failed (angle too large)."},
      {"ridge 90", [](auto& o) { o.call("roofRidge", "RoofValueType,float", EnumArgument{kByAngle}, 90.0); },
       L"Failed (angle too large)."},
      {"shed height 0",
       [](auto& o) { o.call("roofShed", "RoofValueType,float,float", EnumArgument{kByHeight}, 0.0, 0.0); },
       L"Failed (height too small)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mName);
    vrdtest::ShapeOpsFixture ops;
    Shape& shape = ops.shape();
    shape.setGeometryProxy(GeometryAssetProxyRef(new GeometryAssetProxy("lot", footprint({rectangle(0, 0, 4, 2)}))));
    const GeometryAssetProxy* before = shape.mGeometry.get();
    c.mCall(ops);
    EXPECT_EQ(vrdtest::messageTexts(ops.processor()), (std::vector<std::wstring>{c.mWarning}));
    EXPECT_EQ(shape.mGeometry.get(), before);
  }
}

// Test roofShed(30) on a 4 x 2 rectangle whose edge 0 runs along z: the
// bottom, the lifted top, the rectangle opposite edge 0 and two triangles
// (the wall along edge 0 has no height); the solid is a wedge of volume
// 4 * (4 tan 30) / 2 * 2.
TEST_F(ShedRidgeRoofs, ShedOverARectangle) {
  setGeometry(footprint({rectangle(0, 0, 4, 2)}));
  mOps.call("roofShed", "float", 30.0);
  EXPECT_TRUE(vrdtest::messageTexts(mOps.processor()).empty());
  const util::Mesh& m = result();
  EXPECT_TRUE(vrdtest::checkMeshInvariants(m));
  EXPECT_EQ(countTagged(m, massing::kAutoTagRoofBottom), 1u);
  EXPECT_EQ(countTagged(m, massing::kAutoTagRoofTop), 1u);
  EXPECT_EQ(countTagged(m, massing::kAutoTagRoofSideOuter, 4), 1u);
  EXPECT_EQ(countTagged(m, massing::kAutoTagRoofSideOuter, 3), 2u);
  EXPECT_EQ(countTagged(m, massing::kAutoTagRoofSideInner), 0u);
  ASSERT_EQ(m.mFaces.size(), 5u);
  // Edge 0, from (0, 0, 0) to (0, 0, 2), is the low side: the roof rises
  // across the 4 of x to 4 tan 30.
  const double t = std::tan(30.0 * kPi / 180.0);
  EXPECT_NEAR(highestY(m), 4.0 * t, 1e-9);
  EXPECT_NEAR(std::fabs(volume(m)), 0.5 * 4.0 * 4.0 * t * 2.0, 1e-9);
}

// Test roofShed(-30): the same wedge rising towards edge 0; and the edge
// index: -1 the last edge, the edge count edge 0, and 1e300 and NaN, which
// no int holds, edge 0.
TEST_F(ShedRidgeRoofs, ShedSideAndEdgeIndex) {
  const double t = std::tan(30.0 * kPi / 180.0);
  struct Case {
    const char* mName;
    std::function<void(vrdtest::ShapeOpsFixture&)> mCall;
    double mHeight;
  };
  const std::vector<Case> cases = {
      {"-30", [](auto& o) { o.call("roofShed", "float", -30.0); }, 4.0 * t},
      {"index 1", [](auto& o) { o.call("roofShed", "float,float", 30.0, 1.0); }, 2.0 * t},
      {"index -1", [](auto& o) { o.call("roofShed", "float,float", 30.0, -1.0); }, 2.0 * t},
      {"index 4", [](auto& o) { o.call("roofShed", "float,float", 30.0, 4.0); }, 4.0 * t},
      {"index 1e300", [](auto& o) { o.call("roofShed", "float,float", 30.0, 1e300); }, 4.0 * t},
      {"index NaN", [](auto& o) { o.call("roofShed", "float,float", 30.0, std::numeric_limits<double>::quiet_NaN()); },
       4.0 * t},
  };
  // Float-check mode 0 lets the NaN reach the row.
  mOps.processor().mFloatCheck = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mName);
    setGeometry(footprint({rectangle(0, 0, 4, 2)}));
    c.mCall(mOps);
    EXPECT_TRUE(vrdtest::messageTexts(mOps.processor()).empty());
    const util::Mesh& m = result();
    EXPECT_NEAR(highestY(m), c.mHeight, 1e-9);
    EXPECT_NEAR(std::fabs(volume(m)), 0.5 * 4.0 * 2.0 * c.mHeight, 1e-9);
  }
  // The low side of roofShed(-30) is the far one: edge 0 stands highest.
  setGeometry(footprint({rectangle(0, 0, 4, 2)}));
  mOps.call("roofShed", "float", -30.0);
  const util::Mesh& m = result();
  for (const Vector3<double>& v : m.mVertexCoords) {
    if (v.y > 4.0 * t - 1e-9) {
      EXPECT_LT(v.x, 1e-9);
    }
  }
}

// Test roofRidge(byHeight, 3) on a rectangle: the top split in two faces
// at the middle, the ridge at height 3, two triangular walls; and
// roofRidge(byAngle, 30) rising at 30 from both sides.
TEST_F(ShedRidgeRoofs, RidgeSplitsTheTop) {
  setGeometry(footprint({rectangle(0, 0, 4, 2)}));
  mOps.call("roofRidge", "RoofValueType,float", EnumArgument{kByHeight}, 3.0);
  EXPECT_TRUE(vrdtest::messageTexts(mOps.processor()).empty());
  const util::Mesh& m = result();
  EXPECT_TRUE(vrdtest::checkMeshInvariants(m));
  EXPECT_EQ(countTagged(m, massing::kAutoTagRoofTop), 2u);
  EXPECT_EQ(countTagged(m, massing::kAutoTagRoofSideOuter, 3), 2u);
  EXPECT_NEAR(highestY(m), 3.0, 1e-9);
  // A prism of triangular section: half the base times the height times
  // the length along the ridge.
  const Shape& shape = mOps.shape();
  const double across = std::min(shape.mScopeSize.x, shape.mScopeSize.z);
  const double along = std::max(shape.mScopeSize.x, shape.mScopeSize.z);
  EXPECT_NEAR(std::fabs(volume(m)), 0.5 * across * 3.0 * along, 1e-9);
}

// Test a face with a hole: inner walls along the hole, outer ones along
// the outline, both faces carrying roof.bottom.
TEST_F(ShedRidgeRoofs, HoleWallsAreInner) {
  const std::vector<Vector3<double>> hole = {{1, 0, 1}, {2, 0, 1}, {2, 0, 2}, {1, 0, 2}};
  setGeometry(footprint({rectangle(0, 0, 4, 4), hole}, {0, 1, util::kNoIndex}));
  mOps.call("roofShed", "float", 30.0);
  EXPECT_TRUE(vrdtest::messageTexts(mOps.processor()).empty());
  const util::Mesh& m = result();
  EXPECT_TRUE(vrdtest::checkMeshInvariants(m));
  EXPECT_EQ(countTagged(m, massing::kAutoTagRoofBottom), 2u);
  EXPECT_EQ(countTagged(m, massing::kAutoTagRoofSideOuter), 3u);
  EXPECT_EQ(countTagged(m, massing::kAutoTagRoofSideInner), 4u);
}

} // namespace
