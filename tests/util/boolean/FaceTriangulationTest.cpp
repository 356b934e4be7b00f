//===- tests/util/boolean/FaceTriangulationTest.cpp - Face triangles ------===//
#include "util/boolean/BoolMesh.h"

#include "BooleanRecordFixtures.h"
#include "support/MeshFixtures.h"
#include "util/Mesh.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using util::BooleanIntersectionPoint;
using util::BoolMesh;
using util::IndexList;
using util::Vector3;
using vrdtest::pointAt;
using vrdtest::segment;

// Twice the signed area of a face's first three corners about +z.
double signedArea2(const BoolMesh& bm, uint32_t face) {
  const IndexList& c = bm.mFaces[face].mCorners;
  const Vector3<double>& a = bm.mVertices[c[0]].mPosition;
  return (bm.mVertices[c[1]].mPosition - a).cross(bm.mVertices[c[2]].mPosition - a).z;
}

// Test that a convex quadrilateral becomes two triangles: the first keeps
// the face record, the second is a new face right after it in the face
// order (before the next source face), and the first triangle starts with
// the face's first side.
TEST(FaceTriangulation, QuadrilateralGivesTwoTriangles) {
  BoolMesh bm(vrdtest::meshOf({{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}, {5, 0, 0}, {7, 0, 0}, {7, 1, 0}, {5, 1, 0}},
                              {{0, 1, 2, 3}, {4, 5, 6, 7}}),
              0);
  for (BoolMesh::Face& f : bm.mFaces)
    f.mCandidate = true;
  ASSERT_TRUE(bm.triangulateFaces(true, true));
  ASSERT_EQ(bm.mFaces.size(), 4u);
  EXPECT_EQ(bm.mFaceOrder, (IndexList{0, 2, 1, 3}));
  for (uint32_t f = 0; f < 4; ++f) {
    EXPECT_EQ(bm.mFaces[f].mCorners.size(), 3u);
    EXPECT_GT(signedArea2(bm, f), 0.0);
    EXPECT_EQ(bm.mFaces[f].mNormal, Vector3<double>(0, 0, 1));
    EXPECT_TRUE(bm.mFaces[f].mCandidate);
    EXPECT_EQ(bm.mFaces[f].mEdges.size(), 3u);
  }
  EXPECT_EQ(bm.mFaces[0].mCorners[0], 0u);
  EXPECT_EQ(bm.mFaces[0].mCorners[1], 1u);
  // Four sides with one face each and one diagonal with two, per quad.
  ASSERT_EQ(bm.mEdges.size(), 10u);
  for (const BoolMesh::Edge& e : bm.mEdges)
    EXPECT_EQ(e.mFaces.size(), e.mSource ? 1u : 2u);
}

// Test that a face whose normal points along -z gets its triangles with
// the other winding, so each keeps the face's orientation, and that the
// normals are recomputed on request.
TEST(FaceTriangulation, NegativeAxisFlipsTriangles) {
  BoolMesh bm(vrdtest::meshOf({{0, 0, 0}, {0, 1, 0}, {1, 1.5, 0}, {2, 1, 0}, {2, 0, 0}}, {{0, 1, 2, 3, 4}}), 0);
  bm.mFaces[0].mCandidate = true;
  ASSERT_EQ(bm.mFaces[0].mNormal, Vector3<double>(0, 0, -1));
  ASSERT_TRUE(bm.triangulateFaces(true, false));
  ASSERT_EQ(bm.mFaces.size(), 3u);
  for (uint32_t f = 0; f < 3; ++f) {
    EXPECT_LT(signedArea2(bm, f), 0.0);
    EXPECT_EQ(bm.mFaces[f].mNormal, Vector3<double>(0, 0, -1));
  }
}

// Test that no triangle of a face with a hole lies in the hole, and the
// triangles cover the face less the hole.
TEST(FaceTriangulation, HoleStaysEmpty) {
  BoolMesh bm(vrdtest::meshOf({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {1, 1, 0}, {1, 3, 0}, {3, 3, 0}, {3, 1, 0}},
                              {{0, 1, 2, 3}, {4, 5, 6, 7}}, {0, 1, util::kNoIndex}),
              0);
  // Holed faces are triangulated even when only marked ones are asked for.
  ASSERT_TRUE(bm.triangulateFaces(false, true));
  double area = 0;
  for (uint32_t f = 0; f < bm.mFaces.size(); ++f) {
    EXPECT_FALSE(bm.mFaces[f].mHasHoles);
    area += signedArea2(bm, f) / 2;
    Vector3<double> centroid;
    for (uint32_t v : bm.mFaces[f].mCorners)
      centroid += bm.mVertices[v].mPosition * (1.0 / 3);
    EXPECT_FALSE(centroid.x > 1e6 && centroid.x < 3e6 && centroid.y > 1e6 && centroid.y < 3e6) << "in the hole";
  }
  EXPECT_EQ(bm.mFaces.size(), 8u);
  EXPECT_DOUBLE_EQ(area, 12e12);
}

// Test that with onlyMarked a quadrilateral that is neither a candidate
// nor holed stays whole, and that a candidate face of three corners whose
// corners are collinear (the triangulation would fail on it) is never
// triangulated.
TEST(FaceTriangulation, OnlyMarkedAndThreeCornerFacesStay) {
  BoolMesh bm(vrdtest::meshOf({{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}, {5, 0, 0}, {6, 0, 0}, {7, 0, 0}},
                              {{0, 1, 2, 3}, {4, 5, 6}}),
              0);
  bm.mFaces[1].mCandidate = true;
  ASSERT_TRUE(bm.triangulateFaces(false, true));
  EXPECT_EQ(bm.mFaces.size(), 2u);
  EXPECT_EQ(bm.mFaces[0].mCorners, (IndexList{0, 1, 2, 3}));
  EXPECT_EQ(bm.mFaces[1].mCorners, (IndexList{4, 5, 6}));
  EXPECT_EQ(bm.mFaceOrder, (IndexList{0, 1}));
  ASSERT_TRUE(bm.triangulateFaces(false, false));
  EXPECT_EQ(bm.mFaces.size(), 3u);
  EXPECT_EQ(bm.mFaceOrder, (IndexList{0, 2, 1}));
}

// Test that constraint edges that cross make the triangulation fail.
TEST(FaceTriangulation, CrossingConstraintsFail) {
  BoolMesh bm(vrdtest::meshOf({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}}, {{0, 1, 2, 3}}), 0);
  bm.mFaces[0].mCandidate = true;
  std::vector<BooleanIntersectionPoint> points{pointAt({1e6, 1e6, 0}), pointAt({3e6, 3e6, 0}), pointAt({1e6, 3e6, 0}),
                                               pointAt({3e6, 1e6, 0})};
  for (uint32_t p = 0; p < 4; ++p)
    bm.attachPoint(util::kBooleanFace, 0, p);
  EXPECT_FALSE(bm.insertIntersections(points, {segment(0, 1), segment(2, 3)}));
}

// Test that two corners at one projected position make the triangulation
// fail.
TEST(FaceTriangulation, CornersAtOneProjectedPositionFail) {
  BoolMesh bm(vrdtest::meshOf({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {2, 2, 0.5}, {2, 2, 0}, {0, 4, 0}},
                              {{0, 1, 2, 3, 5}, {0, 4, 5}}),
              0);
  // Face 0 passes over (2, 2) at z = 0.5; give it vertex 4's position in
  // the projection as a second corner.
  bm.mFaces[0].mCorners = {0, 1, 2, 3, 4, 5};
  bm.mFaces[0].mCandidate = true;
  std::vector<uint32_t> positionMap(bm.mVertices.size());
  std::vector<BoolMesh::Triangle> triangles;
  EXPECT_FALSE(bm.triangulateFace(0, triangles, positionMap));
  EXPECT_TRUE(triangles.empty());
  EXPECT_FALSE(bm.triangulateFaces(false, true));
}

// Test that a constraint edge no triangle uses (a curve inside the hole)
// leaves an edge without faces, which fails.
TEST(FaceTriangulation, EdgeWithoutFaceFails) {
  BoolMesh bm(vrdtest::meshOf({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {1, 1, 0}, {1, 3, 0}, {3, 3, 0}, {3, 1, 0}},
                              {{0, 1, 2, 3}, {4, 5, 6, 7}}, {0, 1, util::kNoIndex}),
              0);
  std::vector<BooleanIntersectionPoint> points{pointAt({1.5e6, 1.5e6, 0}), pointAt({2.5e6, 2.5e6, 0})};
  bm.attachPoint(util::kBooleanFace, 0, 0);
  bm.attachPoint(util::kBooleanFace, 0, 1);
  EXPECT_FALSE(bm.insertIntersections(points, {segment(0, 1)}));
}

} // namespace
