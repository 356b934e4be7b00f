//===- tests/core/massing/PlaneRoofsTest.cpp - roofPyramid ----------------===//
//
// The pyramid roof on a processor's shape: its height by angle or given,
// its tags and own bottom vertices, the choice of the highest upward face,
// and the angle and height limits that keep the shape as it was.
//
//===----------------------------------------------------------------------===//
#include "core/massing/MassingRows.h"
#include "core/massing/RoofAutoTags.h"

#include "RoofFixture.h"

#include "support/MeshChecks.h"
#include "support/ShapeOpsFixture.h"

#include "util/Mesh.h"
#include "util/mesh/GeometryAssetProxy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <mutex>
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

} // namespace
