//===- tests/core/splits/UVSplitTest.cpp - split along a texture coordinate ===//
//
// splitUV on a strip of 100 quads along x whose u is x^2 / 100 at the
// vertices: in unit space the parts are real lengths along the surface, in
// uv space equal steps of u; and the refusals, each with its text.
//
//===----------------------------------------------------------------------===//
#include "core/splits/UVSplit.h"

#include "SplitTestSupport.h"

#include "support/UVStrip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace splittest;

namespace {

using UV = util::Vector2<double>;

void giveMeshes(Shape& shape, const std::vector<util::Mesh>& meshes) {
  std::vector<util::Mesh*> owned;
  for (const util::Mesh& mesh : meshes)
    owned.push_back(new util::Mesh(mesh));
  shape.setGeometryProxy(GeometryAssetProxyRef(new GeometryAssetProxy("g", owned)));
  shape.mScopeSize = Vec(10, 0, 1);
}

std::vector<Child> splitUV(SplitFixture& run, double set, bool unitSpace, int direction, GC::SSplitNode& pattern) {
  std::vector<Child> children;
  splits::splitUV(run.processor(), set, unitSpace, direction, pattern, recorder(children));
  return children;
}

} // namespace

// Test unit space: four parts of 2.5 along the surface are four pieces 2.5
// long in x, although u is not proportional to x; each child's scope is
// fitted to its piece.
TEST(UVSplit, UnitSpace) {
  SplitFixture run;
  giveMeshes(run.shape(), {vrdtest::uvStrip()});
  const auto pattern = repeat(std::vector<PartSpec>{fixed(2.5)});
  const std::vector<Child> children = splitUV(run, 0, true, 0, *pattern);
  ASSERT_EQ(children.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    const util::BoundingBox box = children[i].placedBox();
    EXPECT_NEAR(box[0], 2.5 * static_cast<double>(i), 1e-6) << i;
    EXPECT_NEAR(box[3] - box[0], 2.5, 1e-6) << i;
    EXPECT_EQ(children[i].mSplitIndex, static_cast<int32_t>(i));
    EXPECT_EQ(children[i].mSplitTotal, 4);
    EXPECT_EQ(children[i].mProxyName, "from split");
    expectScopeIsBox(children[i], 1e-9);
  }
  EXPECT_TRUE(run.messages().empty());
}

// Test uv space: four parts of 0.25 in u cut where u is 0.25, 0.5, 0.75;
// a part of 1e-8 is skipped with the uv text, one of 2e-8 is kept.
TEST(UVSplit, UVSpace) {
  SplitFixture run;
  giveMeshes(run.shape(), {vrdtest::uvStrip()});
  const auto pattern = sized(std::vector<PartSpec>{fixed(0.25), fixed(1e-8), fixed(0.25), fixed(0.25), floating(1)});
  const std::vector<Child> children = splitUV(run, 0, false, 0, *pattern);
  ASSERT_EQ(children.size(), 4u);
  EXPECT_EQ(run.messages(), std::vector<std::wstring>{L"SplitUV: leaf 1 has size 0.000000, too small, ignored"});
  for (std::size_t i = 0; i < 4; ++i) {
    const util::BoundingBox box = children[i].placedBox();
    EXPECT_NEAR(box[0], vrdtest::uvStripX(0.25 * static_cast<double>(i)), 1e-9) << i;
    EXPECT_NEAR(box[3], vrdtest::uvStripX(0.25 * static_cast<double>(i + 1)), 1e-9) << i;
  }
  SplitFixture kept;
  giveMeshes(kept.shape(), {vrdtest::uvStrip()});
  const auto small = sized(std::vector<PartSpec>{fixed(0.5), fixed(2e-8), floating(1)});
  // Kept without a warning, but its piece is thinner than the kernel's
  // welding distance and stays empty: no child for it.
  const std::vector<Child> two = splitUV(kept, 0, false, 0, *small);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[1].mOpSeq, 2);
  EXPECT_EQ(two[1].mSplitTotal, 2);
  EXPECT_TRUE(kept.messages().empty());
}

// Test the uv-set argument: rounded ties to even (9.5 is 10 and refused,
// 8.5 is 8), negative, huge and NaN values refused with the rounded value
// saturated to int32 (NaN -1), before anything is converted.
TEST(UVSplit, UVSetArgument) {
  struct Case {
    double mSet;
    const wchar_t* mText;
  };
  const Case cases[] = {
      {9.5, L"splitUV operation: illegal uv set 10,  aborting execution of operation."},
      {8.5, L"splitUV operation: mesh 0 has no texture coords on uv set 8,  aborting execution of operation."},
      {-0.6, L"splitUV operation: illegal uv set -1,  aborting execution of operation."},
      {1e300, L"splitUV operation: illegal uv set 2147483647,  aborting execution of operation."},
      {-1e300, L"splitUV operation: illegal uv set -2147483648,  aborting execution of operation."},
      {std::numeric_limits<double>::quiet_NaN(),
       L"splitUV operation: illegal uv set -1,  aborting execution of operation."},
  };
  for (const Case& c : cases) {
    SplitFixture run;
    run.processor().mFloatCheck = 0;
    giveMeshes(run.shape(), {vrdtest::uvStrip()});
    const auto pattern = sized(std::vector<PartSpec>{floating(1)});
    EXPECT_TRUE(splitUV(run, c.mSet, false, 0, *pattern).empty()) << c.mSet;
    EXPECT_EQ(run.messages(), std::vector<std::wstring>{c.mText}) << c.mSet;
  }
}

// Test the refusals of the geometry: a mesh without the set, lines or
// points in any mesh (even when the others are fine), and a set that no
// face references; an empty geometry says nothing.
TEST(UVSplit, Refusals) {
  util::Mesh bare = vrdtest::uvStrip();
  bare.mUVSets[0].clear();
  util::Mesh lines("lines", {Vec(0, 0, 0), Vec(1, 0, 0)}, std::vector<util::MeshFace>{});
  lines.mLines = {util::MeshFace(0, 1, Vec(0, 1, 0))};
  lines.mUVSets[0] = {UV(0, 0)};
  util::Mesh points("points", {Vec(0, 0, 0)}, std::vector<util::MeshFace>{});
  points.mPoints = {util::MeshFace(0, Vec(0, 1, 0))};
  points.mUVSets[0] = {UV(0, 0)};
  util::Mesh unreferenced = vrdtest::uvStrip();
  for (util::MeshFace& face : unreferenced.mFaces)
    face.mIndexLayers.removeLayer(0);
  struct Case {
    std::vector<util::Mesh> mMeshes;
    const wchar_t* mText;
  };
  const Case cases[] = {
      {{vrdtest::uvStrip(), bare},
       L"splitUV operation: mesh 1 has no texture coords on uv set 0,  aborting execution of operation."},
      {{vrdtest::uvStrip(), lines}, L"split operation on edges not supported yet, aborting execution of operation."},
      {{vrdtest::uvStrip(), points}, L"split operation on vertices not supported yet, aborting execution of operation."},
      {{unreferenced}, L"splitUV operation did not find any uv coordinates, aborting execution of operation."},
  };
  for (const Case& c : cases) {
    SplitFixture run;
    giveMeshes(run.shape(), c.mMeshes);
    const auto pattern = sized(std::vector<PartSpec>{floating(1)});
    EXPECT_TRUE(splitUV(run, 0, true, 0, *pattern).empty());
    EXPECT_EQ(run.messages(), std::vector<std::wstring>{c.mText});
  }
  SplitFixture run;
  run.shape().setGeometryProxy(GeometryAssetProxyRef(new GeometryAssetProxy("none", std::vector<util::Mesh*>{})));
  const auto pattern = sized(std::vector<PartSpec>{floating(1)});
  EXPECT_TRUE(splitUV(run, 42, true, 0, *pattern).empty());
  EXPECT_TRUE(run.messages().empty());
}

// Test unit space over faces without uv area (every v 0): the unwarper
// measures no length, so the pattern is laid out over none and its one
// part is skipped as too small; nothing is cut.
TEST(UVSplit, UnitSpaceWithoutLength) {
  SplitFixture run;
  util::Mesh flat = vrdtest::uvStrip();
  for (UV& uv : flat.mUVSets[0])
    uv.y = 0.0;
  giveMeshes(run.shape(), {flat});
  const auto pattern = repeat(std::vector<PartSpec>{fixed(2.5)});
  EXPECT_TRUE(splitUV(run, 0, true, 0, *pattern).empty());
  EXPECT_EQ(run.messages(), std::vector<std::wstring>{L"SplitUV: leaf 0 has size 0.000000, too small, ignored"});
}
