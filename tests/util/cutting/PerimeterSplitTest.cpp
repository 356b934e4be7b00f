//===- util/cutting/PerimeterSplitTest.cpp - Face boundary split by lengths ===//
#include "CutTestSupport.h"

#include "support/MeshChecks.h"
#include "util/Mesh.h"

#include <gtest/gtest.h>

namespace {

using cuttest::outlineOf;
using cuttest::Point2;
using cuttest::sameOutline;

const std::vector<Point2> kSquare{{0, 0}, {4, 0}, {4, 4}, {0, 4}};

// Test the stretch lists and the rebuilt face for positions along the
// square's perimeter measured from corner 0: new vertices inside edges, a
// position within 0.0008 of a corner starting the next stretch at that
// corner (from either side), a position past the perimeter ending the
// splitting, and a corner left out of the listed corners kept in the face.
TEST(SplitFacePerimeter, StretchesOfTheSquare) {
  struct Case {
    const char* name;
    util::IndexList corners;
    std::vector<double> lengths;
    std::vector<double> positions;
    std::vector<Point2> face;
    std::vector<util::IndexList> stretches;
  };
  const std::vector<double> perimeter{4, 8, 12, 16};
  const Case cases[] = {
      {"inside edges",
       {0, 1, 2, 3},
       perimeter,
       {2, 6, 16},
       {{0, 0}, {2, 0}, {4, 0}, {4, 2}, {4, 4}, {0, 4}},
       {{0}, {1, 2}, {3, 4, 5}, {}}},
      {"just past a corner", {0, 1, 2, 3}, perimeter, {4.0005, 16}, kSquare, {{0}, {1, 2, 3}, {}}},
      {"just before a corner", {0, 1, 2, 3}, perimeter, {3.9995, 16}, kSquare, {{0}, {1, 2, 3}, {}}},
      {"past the perimeter",
       {0, 1, 2, 3},
       perimeter,
       {2, 20, 21},
       {{0, 0}, {2, 0}, {4, 0}, {4, 4}, {0, 4}},
       {{0}, {1, 2, 3, 4}, {}, {}}},
      {"an unlisted corner", {0, 2}, {8, 16}, {16}, kSquare, {{0, 2}, {}}},
      {"no listed corners", {}, {}, {2}, kSquare, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    util::Mesh mesh = cuttest::planarFace(kSquare);
    std::vector<util::IndexList> stretches{{7}};
    mesh.splitFacePerimeter(0, c.corners, c.lengths, c.positions, stretches);
    EXPECT_TRUE(sameOutline(outlineOf(mesh, mesh.mFaces[0]), c.face));
    EXPECT_EQ(stretches, c.stretches);
    EXPECT_NEAR(mesh.mFaces[0].mNormal.z, 1.0, 1e-12);
    EXPECT_TRUE(vrdtest::checkMeshInvariants(mesh));
  }
}

// Test a measurement starting at corner 2: the face is rebuilt from its
// former corner 0 and every reported position refers to the rebuilt face.
TEST(SplitFacePerimeter, StartAtCornerTwoKeepsCornerZeroFirst) {
  util::Mesh mesh = cuttest::planarFace(kSquare);
  std::vector<util::IndexList> stretches;
  mesh.splitFacePerimeter(0, {2, 3, 0, 1}, {4, 8, 12, 16}, {2, 16}, stretches);
  // Built as [c2, (2, 4), c3, c0, c1], then turned to start at c0.
  EXPECT_TRUE(sameOutline(outlineOf(mesh, mesh.mFaces[0]), {{0, 0}, {4, 0}, {4, 4}, {2, 4}, {0, 4}}));
  EXPECT_EQ(stretches, (std::vector<util::IndexList>{{2}, {3, 4, 0, 1}, {}}));
}

// Test that an inserted vertex interpolates the normal (normalised) and the
// uvs and keeps the face's tag set.
TEST(SplitFacePerimeter, InsertedVertexInterpolatesAttributes) {
  util::Mesh mesh = cuttest::planarFace(kSquare);
  util::MeshFace& face = mesh.mFaces[0];
  mesh.mVertexNormals = {{0, 0, 1}, {1, 0, 0}, {0, 0, 1}, {0, 0, 1}};
  face.mNormalIndices = {0, 1, 2, 3};
  mesh.mUVSets[2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  const uint32_t uv[] = {0, 1, 2, 3};
  face.mIndexLayers.setLayer(2, uv, 4);
  face.mTagSet = mesh.mTagSets.addTag(util::kNoIndex, util::Tag{1, 3});
  std::vector<util::IndexList> stretches;
  mesh.splitFacePerimeter(0, {0, 1, 2, 3}, {4, 8, 12, 16}, {1, 16}, stretches);
  const util::MeshFace& rebuilt = mesh.mFaces[0];
  ASSERT_EQ(rebuilt.getCornerCount(), 5u);
  EXPECT_EQ(mesh.mVertexCoords[rebuilt.mVertexIndices[1]].x, 1.0);
  const util::Vector3<double>& n = mesh.mVertexNormals[rebuilt.mNormalIndices[1]];
  EXPECT_NEAR(n.x, 0.25 / std::sqrt(0.625), 1e-15);
  EXPECT_NEAR(n.z, 0.75 / std::sqrt(0.625), 1e-15);
  const util::Vector2<double>& coordinate = mesh.mUVSets[2][rebuilt.mIndexLayers.at(2, 1)];
  EXPECT_EQ(coordinate.x, 0.25);
  EXPECT_EQ(coordinate.y, 0.0);
  EXPECT_EQ(rebuilt.mTagSet, face.mTagSet);
  EXPECT_TRUE(vrdtest::checkMeshInvariants(mesh));
}

} // namespace
