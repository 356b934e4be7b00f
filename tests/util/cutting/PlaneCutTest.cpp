//===- util/cutting/PlaneCutTest.cpp --------------------------------------===//
#include "util/cutting/PlaneCut.h"

#include "CutMeshChecks.h"
#include "CutTestSupport.h"
#include "support/MeshFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using util::CutOutcome;
using util::IndexList;
using util::Mesh;
using util::Vector3;

/// A cutter mesh holding one face in the plane y = \p y facing +y, its
/// stored normal \p scale long. A normal longer than 1 makes distances
/// larger than lengths: only then can a crossing fall within 0.0008 of a
/// kept corner that is not on the plane.
Mesh cutterAtY(double y, double scale = 1.0) {
  Mesh cutter = vrdtest::meshOf({{0, y, 0}, {0, y, 1}, {1, y, 1}, {1, y, 0}}, {{0, 1, 2, 3}});
  cutter.mFaces[0].mNormal = cutter.mFaces[0].mNormal * scale;
  return cutter;
}

/// The unit square in z = 0 with uv set 0 equal to (x, y) and per-corner
/// normals tilted differently.
Mesh texturedSquare() {
  Mesh mesh = vrdtest::meshOf({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 3}});
  mesh.mUVSets[0] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  const uint32_t uvs[4] = {0, 1, 2, 3};
  mesh.mFaces[0].mIndexLayers.setLayer(0, uvs, 4);
  mesh.mVertexNormals = {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {0, 0, 1}};
  for (auto& n : mesh.mVertexNormals)
    n.normalize();
  mesh.mFaces[0].mNormalIndices = {0, 1, 2, 3};
  return mesh;
}

std::vector<cuttest::Point2> outline(const Mesh& mesh, uint32_t face = 0) {
  return cuttest::outlineOf(mesh, mesh.mFaces[face]);
}

// Test that the unit square cut through its middle keeps 4 corners, the new
// ones with averaged uvs and normalised averaged normals.
TEST(PlaneCutTest, SquareCutThroughItsMiddle) {
  Mesh mesh = texturedSquare();
  const Mesh cutter = cutterAtY(0.5);
  util::cutMeshByPlane(mesh, 0, cutter, 0, false);
  // Kept: y >= 0.5.
  EXPECT_TRUE(cuttest::sameOutline(outline(mesh), {{0, 0.5}, {1, 0.5}, {1, 1}, {0, 1}}));
  const util::MeshFace& face = mesh.mFaces[0];
  const util::Vector2<double> uv = mesh.mUVSets[0][face.mIndexLayers.at(0, 1)];
  EXPECT_NEAR(uv.x, 1.0, 1e-12);
  EXPECT_NEAR(uv.y, 0.5, 1e-12);
  Vector3<double> expected = mesh.mVertexNormals[1] * 0.5 + mesh.mVertexNormals[2] * 0.5;
  expected.normalize();
  const Vector3<double> n = mesh.mVertexNormals[face.mNormalIndices[1]];
  EXPECT_NEAR((n - expected).length(), 0.0, 1e-12);
}

// Test the single-face cases of the kernel as one table.
TEST(PlaneCutTest, FaceCutCases) {
  struct Case {
    const char* name;
    std::vector<Vector3<double>> coords;
    double planeY;
    double normalScale;
    bool flip;
    bool secondFace;
    std::vector<cuttest::Point2> expected; // empty: emptied
    bool unchanged;
  };
  const std::vector<Case> cases{
      {"face within 0.0008 of the plane", {{0, 1.0003, 0}, {1, 0.9996, 0}, {1, 1, 1}}, 1.0, 1, false, false, {}, true},
      {"corner 0.0005 above, two below", {{0, 1.0005, 0}, {1, 0, 0}, {0, 0, 1}}, 1.0, 1, false, false, {}, false},
      {"crossing within 0.0008 of the kept corner",
       {{0, 0, 0}, {1, 0, 0}, {1, 1.0005, 0}, {0.5, 2, 0}, {0, 1.5, 0}},
       1.0,
       2,
       false,
       false,
       {{0, 1}, {1, 1.0005}, {0.5, 2}, {0, 1.5}},
       false},
      {"corners 0 and 1 removed: rotated by one",
       {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
       0.5,
       1,
       false,
       false,
       {{0, 0.5}, {1, 0.5}, {1, 1}, {0, 1}},
       false},
      {"fewer than 3 corners, other faces: untouched",
       {{0.5, 0, 0}, {0.51, 0, 0}, {0.505, 0.5005, 0}},
       0.5,
       2,
       false,
       true,
       {},
       true},
      {"fewer than 3 corners, only face: emptied",
       {{0.5, 0, 0}, {0.51, 0, 0}, {0.505, 0.5005, 0}},
       0.5,
       2,
       false,
       false,
       {},
       false},
      {"area below 1e-6: emptied", {{0, 0, 0}, {1e-4, 0, 0}, {1e-4, 1, 0}}, 0.002, 1, true, false, {}, false},
  };
  for (const Case& c : cases) {
    IndexList corners;
    for (uint32_t i = 0; i < c.coords.size(); ++i)
      corners.push_back(i);
    std::vector<IndexList> faces{corners};
    if (c.secondFace)
      faces.push_back(corners);
    Mesh mesh = vrdtest::meshOf(c.coords, faces);
    const Vector3<double> normalBefore = mesh.mFaces[0].mNormal;
    const std::vector<cuttest::Point2> before = outline(mesh);
    util::cutMeshByPlane(mesh, 0, cutterAtY(c.planeY, c.normalScale), 0, c.flip);
    if (c.unchanged) {
      EXPECT_TRUE(cuttest::sameOutline(outline(mesh), before)) << c.name;
    } else if (c.expected.empty()) {
      EXPECT_EQ(mesh.mFaces[0].getCornerCount(), 0u) << c.name;
      EXPECT_EQ(mesh.mFaces[0].mTagSet, util::kNoIndex) << c.name;
    } else {
      EXPECT_TRUE(cuttest::sameOutline(outline(mesh), c.expected)) << c.name;
    }
    EXPECT_EQ((mesh.mFaces[0].mNormal - normalBefore).length(), 0.0) << c.name << ": the normal is not recomputed";
  }
}

// Test that a square whose corners 0 and 1 go keeps (leaving, entering,
// corner 2, corner 3) with its layers rotated alike.
TEST(PlaneCutTest, RotatedListsKeepTheirLayers) {
  Mesh mesh = texturedSquare();
  util::cutMeshByPlane(mesh, 0, cutterAtY(0.5), 0, false);
  const util::MeshFace& face = mesh.mFaces[0];
  ASSERT_EQ(face.getCornerCount(), 4u);
  EXPECT_EQ(face.mVertexIndices[2], 2u);
  EXPECT_EQ(face.mVertexIndices[3], 3u);
  EXPECT_EQ(face.mIndexLayers.at(0, 2), 2u);
  EXPECT_EQ(face.mIndexLayers.at(0, 3), 3u);
  EXPECT_EQ(face.mNormalIndices[2], 2u);
}

// Test that the trim removes what lies below the plane and a face in it,
// where the face cut leaves that face alone.
TEST(PlaneCutTest, TrimRemovesAFaceInThePlane) {
  // Two stacked squares in x-y: y from 0 to 2, and a face lying in y = 1.
  Mesh mesh = vrdtest::meshOf({{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {0, 2, 0}, {0, 1, 0}, {1, 1, 0}, {1, 1, 1}},
                              {{0, 1, 2, 3}, {4, 5, 6}});
  Mesh byFace = mesh;
  util::cutMeshByPlane(byFace, 1, cutterAtY(1.0), 0, false);
  EXPECT_EQ(byFace.mFaces[1].getCornerCount(), 3u);

  util::trimMeshByPlanes(mesh, {0, 1, 0, -1});
  ASSERT_EQ(mesh.mFaces.size(), 1u);
  EXPECT_NEAR(cuttest::netArea(mesh), 1.0, 1e-12);
  for (const auto& p : mesh.mVertexCoords)
    EXPECT_GE(p.y, 1.0 - 1e-12);
}

// Test that extending the distances adds exactly the new vertices.
TEST(PlaneCutTest, ExtendFacePlaneDistances) {
  const Mesh cutter = cutterAtY(1.0);
  std::vector<Vector3<double>> coords{{0, 0, 0}, {0, 3, 0}};
  std::vector<double> distances;
  Mesh::extendFacePlaneDistances(coords, cutter, 0, distances, 0.0008);
  EXPECT_EQ(distances, (std::vector<double>{-1, 2}));
  Mesh::extendFacePlaneDistances(coords, cutter, 0, distances, 0.0008);
  EXPECT_EQ(distances, (std::vector<double>{-1, 2}));
  coords.emplace_back(5, 1.0004, 5);
  coords.emplace_back(5, 1.5, 5);
  coords[0].y = 7; // moved vertices are not looked at again
  Mesh::extendFacePlaneDistances(coords, cutter, 0, distances, 0.0008);
  EXPECT_EQ(distances, (std::vector<double>{-1, 2, 0, 0.5}));
}

} // namespace
