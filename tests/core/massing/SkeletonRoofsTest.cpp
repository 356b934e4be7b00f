//===- tests/core/massing/SkeletonRoofsTest.cpp - roofHip and roofGable ---===//
//
// The skeleton roof rows on a processor's shape: the refusals keep the
// shape, a rectangle's roof measured against the closed forms of its hip
// (ridge D/2 tan a, volume tan a D^2 (3W - D) / 12), the gable walls, the
// welding of neighbouring faces and the hole list carried through the
// bottom piece's cleaning.
//
//===----------------------------------------------------------------------===//
#include "core/derivation/AutoTags.h"
#include "core/massing/MassingRows.h"
#include "core/massing/RoofAutoTags.h"

#include "RoofFixture.h"

#include "support/MeshChecks.h"
#include "support/ShapeOpsFixture.h"

#include "util/Mesh.h"
#include "util/mesh/GeometryAssetProxy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <utility>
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
constexpr int32_t kByHeight = 1;

class SkeletonRoofs : public massingtest::RoofShapeTest {};

double faceArea(const util::Mesh& m, const util::MeshFace& face) {
  Vector3<double> sum(0, 0, 0);
  for (size_t k = 0; k < face.mVertexIndices.size(); ++k) {
    const Vector3<double>& a = m.mVertexCoords[face.mVertexIndices[k]];
    const Vector3<double>& b = m.mVertexCoords[face.mVertexIndices[(k + 1) % face.mVertexIndices.size()]];
    sum = sum + a.cross(b);
  }
  return 0.5 * sum.length();
}

// Test every refusal: the warnings, Roof2's first, then the builtin's, and
// the shape's geometry and scope as they were.
TEST_F(SkeletonRoofs, RefusalsKeepTheShape) {
  struct Case {
    const char* mName;
    std::vector<std::vector<Vector3<double>>> mFaces;
    util::IndexList mHoles;
    std::function<void(vrdtest::ShapeOpsFixture&)> mCall;
    std::vector<std::wstring> mWarnings;
  };
  const auto square = rectangle(0, 0, 10, 10);
  const std::vector<Case> cases = {
      {"90 degrees",
       {square},
       {},
       [](auto& o) { o.call("roofHip", "float", 90.0); },
       {L"Roof2 failed (angle 90.000000 to large).", L"roofHip failed."}},
      {"0 degrees",
       {square},
       {},
       [](auto& o) { o.call("roofHip", "float", 0.0); },
       {L"Roof2 failed (angle 0.000000 to small).", L"roofHip failed."}},
      {"height 0",
       {square},
       {},
       [](auto& o) { o.call("roofGable", "RoofValueType,float", EnumArgument{kByHeight}, 0.0); },
       {L"Roof2 failed (height 0.000000 to small).", L"roofGable failed."}},
      {"no faces",
       {},
       {},
       [](auto& o) { o.call("roofGable", "float", 30.0); },
       {L"Roof2 failed (no faces).", L"roofGable failed."}},
      {"two-corner hole",
       {square, {{2, 0, 2}, {4, 0, 4}}},
       {0, 1, util::kNoIndex},
       [](auto& o) { o.call("roofHip", "float", 30.0); },
       {L"Roof2 failed (invalid Polygon - only 2 vertices).", L"roofHip failed."}},
      {"self-crossing",
       {{{0, 0, 0}, {10, 0, 10}, {10, 0, 0}, {0, 0, 10}}},
       {},
       [](auto& o) { o.call("roofHip", "float", 30.0); },
       {L"Roof2 failed (input polygon is complex).", L"roofHip failed."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mName);
    vrdtest::ShapeOpsFixture ops;
    Shape& shape = ops.shape();
    shape.setGeometryProxy(GeometryAssetProxyRef(new GeometryAssetProxy("lot", footprint(c.mFaces, c.mHoles))));
    shape.fitScopeToGeometry(false);
    const GeometryAssetProxy* before = shape.mGeometry.get();
    const Vector3<double> size = shape.mScopeSize;
    const Vector3<double> rotation = shape.mScopeRotation;
    c.mCall(ops);
    // The hole repair may speak first (a two-corner hole has no turning).
    std::vector<std::wstring> texts = vrdtest::messageTexts(ops.processor());
    if (texts.size() > c.mWarnings.size())
      texts.erase(texts.begin(), texts.end() - static_cast<std::ptrdiff_t>(c.mWarnings.size()));
    EXPECT_EQ(texts, c.mWarnings);
    EXPECT_EQ(shape.mGeometry.get(), before);
    EXPECT_EQ(shape.mScopeSize, size);
    EXPECT_EQ(shape.mScopeRotation, rotation);
  }
}

// Test roofHip(30) on a 20 x 10 rectangle: the reversed bottom first, then
// four slopes; no shared vertices, only records and tags; the ridge at
// 5 tan 30 and the hip volume tan 30 * 100 * 50 / 12.
TEST_F(SkeletonRoofs, HipOverARectangle) {
  setGeometry({footprint({rectangle(0, 0, 20, 10)})});
  mOps.call("roofHip", "float", 30.0);
  EXPECT_TRUE(vrdtest::messageTexts(mOps.processor()).empty());
  Shape& shape = mOps.shape();
  ASSERT_EQ(shape.mGeometry->mMeshes.size(), 1u);
  const util::Mesh& m = result(0);
  EXPECT_TRUE(vrdtest::checkMeshInvariants(m));
  ASSERT_EQ(m.mFaces.size(), 5u);
  EXPECT_TRUE(m.mVertexNormals.empty());
  for (const auto& uvs : m.mUVSets)
    EXPECT_TRUE(uvs.empty());

  const double t = std::tan(30.0 * kPi / 180.0);
  const util::MeshFace& bottom = m.mFaces[0];
  EXPECT_TRUE(tagged(m, bottom, 9));
  EXPECT_NEAR(bottom.mNormal.y, -1.0, 1e-12);
  EXPECT_NEAR(faceArea(m, bottom), 200.0, 1e-9);
  const std::set<uint32_t> bottomVertices(bottom.mVertexIndices.begin(), bottom.mVertexIndices.end());
  double slopes = 0.0;
  for (size_t k = 1; k < m.mFaces.size(); ++k) {
    const util::MeshFace& face = m.mFaces[k];
    EXPECT_TRUE(tagged(m, face, 13));
    EXPECT_FALSE(tagged(m, face, 9));
    EXPECT_NEAR(face.mNormal.y, std::cos(30.0 * kPi / 180.0), 1e-9);
    for (uint32_t v : face.mVertexIndices)
      EXPECT_EQ(bottomVertices.count(v), 0u);
    slopes += faceArea(m, face);
  }
  EXPECT_NEAR(slopes, 200.0 / std::cos(30.0 * kPi / 180.0), 1e-9);
  // The scope's y is the footprint's normal and the scope holds the roof.
  EXPECT_NEAR(shape.mScopeSize.y, 5.0 * t, 1e-9);
  EXPECT_NEAR(highestY(m), 5.0 * t, 1e-9);
  EXPECT_NEAR(std::fabs(volume(m)), t * 100.0 * 50.0 / 12.0, 1e-9);
}

/// The x and z extents of the roof faces (all but the bottom).
std::pair<double, double> roofExtents(const util::Mesh& m) {
  double x0 = 1e300, x1 = -1e300, z0 = 1e300, z1 = -1e300;
  for (size_t k = 1; k < m.mFaces.size(); ++k)
    for (uint32_t v : m.mFaces[k].mVertexIndices) {
      x0 = std::min(x0, m.mVertexCoords[v].x);
      x1 = std::max(x1, m.mVertexCoords[v].x);
      z0 = std::min(z0, m.mVertexCoords[v].z);
      z1 = std::max(z1, m.mVertexCoords[v].z);
    }
  return {x1 - x0, z1 - z0};
}

// Test how the short forms fill the overhangs on a 20 x 10 rectangle:
// roofGable(30, 1) lets the eaves (1 along the slope) and the gable ends
// (1 outward) overhang, roofGable(30, 1, 0) only the eaves; both keep two vertical walls tagged
// roof.side. roofHip(30, 1) has no walls and overhangs all round.
TEST_F(SkeletonRoofs, GableWallsAndOverhangs) {
  struct Case {
    const char* mName;
    std::function<void(vrdtest::ShapeOpsFixture&)> mCall;
    size_t mWalls;
    double mWidth, mDepth;
  };
  // The eaves overhang along the slope, the gable ends horizontally.
  const double eave = 2.0 * std::cos(30.0 * kPi / 180.0);
  const std::vector<Case> cases = {
      {"gable 30, 1", [](auto& o) { o.call("roofGable", "float,float", 30.0, 1.0); }, 2, 22, 10 + eave},
      {"gable 30, 1, 0", [](auto& o) { o.call("roofGable", "float,float,float", 30.0, 1.0, 0.0); }, 2, 20, 10 + eave},
      {"gable 30", [](auto& o) { o.call("roofGable", "float", 30.0); }, 2, 20, 10},
      {"hip 30, 1", [](auto& o) { o.call("roofHip", "float,float", 30.0, 1.0); }, 0, 20 + eave, 10 + eave},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mName);
    setGeometry({footprint({rectangle(0, 0, 20, 10)})});
    c.mCall(mOps);
    EXPECT_TRUE(vrdtest::messageTexts(mOps.processor()).empty());
    const util::Mesh& m = result(0);
    size_t walls = 0;
    for (size_t k = 1; k < m.mFaces.size(); ++k) {
      const util::MeshFace& face = m.mFaces[k];
      EXPECT_NE(tagged(m, face, 10), tagged(m, face, 13));
      if (!tagged(m, face, 10))
        continue;
      ++walls;
      EXPECT_NEAR(face.mNormal.y, 0.0, 1e-9);
    }
    EXPECT_EQ(walls, c.mWalls);
    const auto [width, depth] = roofExtents(m);
    EXPECT_NEAR(width, c.mWidth, 1e-9);
    EXPECT_NEAR(depth, c.mDepth, 1e-9);
  }
}

// Test two rectangles side by side in one mesh: both bottoms first, then
// tops welded along the common eave, a geometry that is still valid.
TEST_F(SkeletonRoofs, NeighbouringFacesAreWelded) {
  setGeometry({footprint({rectangle(0, 0, 10, 10), rectangle(10, 0, 20, 10)})});
  mOps.call("roofHip", "float", 30.0);
  EXPECT_TRUE(vrdtest::messageTexts(mOps.processor()).empty());
  const util::Mesh& m = result(0);
  EXPECT_TRUE(vrdtest::checkMeshInvariants(m));
  ASSERT_GE(m.mFaces.size(), 2u + 8u);
  EXPECT_TRUE(tagged(m, m.mFaces[0], 9));
  EXPECT_TRUE(tagged(m, m.mFaces[1], 9));
  std::set<uint32_t> bottomVertices;
  for (int k = 0; k < 2; ++k)
    bottomVertices.insert(m.mFaces[k].mVertexIndices.begin(), m.mFaces[k].mVertexIndices.end());
  // The corners (10, 0, 0) and (10, 0, 10) are one vertex each among the tops.
  for (size_t k = 2; k < m.mFaces.size(); ++k) {
    EXPECT_TRUE(tagged(m, m.mFaces[k], 13));
    for (uint32_t v : m.mFaces[k].mVertexIndices)
      EXPECT_EQ(bottomVertices.count(v), 0u);
  }
  std::set<uint32_t> all;
  for (size_t k = 2; k < m.mFaces.size(); ++k)
    all.insert(m.mFaces[k].mVertexIndices.begin(), m.mFaces[k].mVertexIndices.end());
  // Two separate pyramids would use 2 * 5 vertices; the eave shares 2.
  EXPECT_EQ(all.size(), 8u);
}

// Test the cleaning of the bottom piece: faces [A, A, B, hole of B] with
// the hole list [2, 3, -1] lose the repeated A, and the hole list follows:
// [1, 2, -1], B's roof keeping its hole.
TEST_F(SkeletonRoofs, HoleListFollowsTheBottomCleaning) {
  const auto a = rectangle(0, 0, 10, 10);
  const auto b = rectangle(20, 0, 30, 10);
  const std::vector<Vector3<double>> hole = {{24, 0, 4}, {26, 0, 4}, {26, 0, 6}, {24, 0, 6}};
  setGeometry({footprint({a, a, b, hole}, {2, 3, util::kNoIndex})});
  mOps.call("roofHip", "float", 30.0);
  EXPECT_TRUE(vrdtest::messageTexts(mOps.processor()).empty());
  const util::Mesh& m = result(0);
  EXPECT_TRUE(vrdtest::checkMeshInvariants(m));
  EXPECT_EQ(m.mHoles, (util::IndexList{1, 2, util::kNoIndex}));
  ASSERT_GE(m.mFaces.size(), 3u);
  for (int k = 0; k < 3; ++k)
    EXPECT_TRUE(tagged(m, m.mFaces[k], 9));
  // B's roof leaves its hole open: its slopes cover 100 - 4 in plan.
  const double c = std::cos(30.0 * kPi / 180.0);
  double plan = 0.0;
  for (size_t k = 3; k < m.mFaces.size(); ++k)
    plan += faceArea(m, m.mFaces[k]) * c;
  EXPECT_NEAR(plan, 100.0 + 96.0, 1e-6);
}

// Test that user tags survive and roof tags do not pile up: a footprint
// face tagged with a tag of its own, roofed, then roofed again; every face
// of the second roof carries the user tag and exactly one roof tag.
TEST_F(SkeletonRoofs, RoofingARoofKeepsOneRoofTag) {
  util::Mesh* lot = footprint({rectangle(0, 0, 20, 10)});
  const util::Tag own{1, 0x7000001u};
  lot->mFaces[0].mTagSet = lot->mTagSets.findOrAdd({own});
  setGeometry(lot);
  mOps.call("roofGable", "float", 30.0);
  mOps.call("roofHip", "float", 20.0);
  EXPECT_TRUE(vrdtest::messageTexts(mOps.processor()).empty());
  const util::Mesh& m = result(0);
  EXPECT_TRUE(vrdtest::checkMeshInvariants(m));
  ASSERT_GT(m.mFaces.size(), 5u);
  for (const util::MeshFace& face : m.mFaces) {
    ASSERT_NE(face.mTagSet, util::kNoIndex);
    const util::TagSet& set = m.mTagSets[face.mTagSet];
    EXPECT_EQ(std::count(set.begin(), set.end(), own), 1);
    size_t roofTags = 0;
    for (size_t t = massing::kAutoTagRoof; t <= massing::kAutoTagRoofTop; ++t)
      roofTags += tagged(m, face, t) ? 1 : 0;
    EXPECT_EQ(roofTags, 1u);
  }
}

// Test roofHip(a) on random rectangles and orthogonal L footprints (fixed
// seed): every slope's normal makes the angle a with the footprint's
// normal, and the slopes' areas times cos a sum to the footprint's area.
TEST_F(SkeletonRoofs, RandomFootprintsSlopeAndArea) {
  std::mt19937 random(20261229);
  std::uniform_real_distribution<double> side(1.0, 1000.0), angle(10.0, 70.0), part(0.2, 0.8);
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    const double w = side(random), d = side(random), a = angle(random);
    std::vector<Vector3<double>> outline;
    double area = w * d;
    if (round % 2 == 0) {
      outline = rectangle(0, 0, w, d);
    } else {
      // An L: the rectangle less its corner (cx, cz) .. (w, d).
      const double cx = w * part(random), cz = d * part(random);
      outline = {{0, 0, 0}, {0, 0, d}, {cx, 0, d}, {cx, 0, cz}, {w, 0, cz}, {w, 0, 0}};
      area -= (w - cx) * (d - cz);
    }
    setGeometry(footprint({outline}));
    mOps.call("roofHip", "float", a);
    ASSERT_TRUE(vrdtest::messageTexts(mOps.processor()).empty());
    const util::Mesh& m = result(0);
    const double c = std::cos(a * kPi / 180.0);
    double plan = 0.0;
    for (size_t k = 1; k < m.mFaces.size(); ++k) {
      EXPECT_NEAR(m.mFaces[k].mNormal.y, c, 1e-9);
      plan += faceArea(m, m.mFaces[k]) * c;
    }
    EXPECT_NEAR(plan, area, 1e-9 * area);
  }
}

// Test a geometry of three meshes, the middle one empty: two result
// meshes under the proxy "Roof", the empty one gone.
TEST_F(SkeletonRoofs, EmptyMeshDisappears) {
  setGeometry({footprint({rectangle(0, 0, 10, 10)}), new util::Mesh("empty"), footprint({rectangle(20, 0, 30, 10)})});
  mOps.call("roofHip", "float", 30.0);
  EXPECT_TRUE(vrdtest::messageTexts(mOps.processor()).empty());
  const GeometryAssetProxy& proxy = *mOps.shape().mGeometry;
  EXPECT_EQ(proxy.mName, "Roof");
  ASSERT_EQ(proxy.mMeshes.size(), 2u);
  for (const util::Mesh* m : proxy.mMeshes) {
    EXPECT_EQ(m->mFaces.size(), 5u);
    EXPECT_TRUE(tagged(*m, m->mFaces[0], massing::kAutoTagRoofBottom));
  }
}

} // namespace
