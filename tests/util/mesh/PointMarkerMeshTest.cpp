//===- tests/util/mesh/PointMarkerMeshTest.cpp - The shared point marker --===//
#include "util/mesh/PointMarkerMesh.h"

#include "support/MeshChecks.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using util::Mesh;
using V = util::Vector3<double>;

// Test that the marker is one shared, closed, outward sphere of 16 quads and
// 16 triangles in the unit cube.
TEST(PointMarkerMesh, SharedClosedOutwardSphere) {
  const std::shared_ptr<const Mesh>& marker = util::getPointMarkerMesh();
  ASSERT_TRUE(marker);
  EXPECT_EQ(util::getPointMarkerMesh().get(), marker.get());
  const Mesh& mesh = *marker;
  EXPECT_EQ(mesh.mName, "Sphere");
  EXPECT_EQ(mesh.mVertexCoords.size(), 26u);
  EXPECT_EQ(mesh.mVertexNormals.size(), 26u);
  ASSERT_EQ(mesh.mFaces.size(), 32u);
  for (size_t f = 0; f < 32; ++f)
    EXPECT_EQ(mesh.mFaces[f].getCornerCount(), f < 16 ? 4u : 3u) << f;
  vrdtest::checkMeshInvariants(mesh);
  EXPECT_TRUE(mesh.isClosedSurface());
  EXPECT_GT(mesh.getVolume(), 0.0);
  const util::BoundingBox& box = *mesh.getBoundingBox();
  EXPECT_EQ(box, (util::BoundingBox{0, 0, 0, 1, 1, 1}));

  const V centre(0.5, 0.5, 0.5);
  for (size_t f = 0; f < mesh.mFaces.size(); ++f) {
    const util::MeshFace& face = mesh.mFaces[f];
    V centroid;
    for (uint32_t v : face.mVertexIndices)
      centroid += mesh.mVertexCoords[v];
    centroid *= 1.0 / face.getCornerCount();
    EXPECT_GT((centroid - centre).dot(face.mNormal), 0.0) << "face " << f;
    // Each corner's normal points the way its vertex lies from the centre
    // (this is what pairs vertex 17 with normal 18 and 18 with 17).
    for (uint32_t c = 0; c < face.getCornerCount(); ++c) {
      V out = mesh.mVertexCoords[face.mVertexIndices[c]] - centre;
      out.normalize();
      EXPECT_GT(out.dot(mesh.mVertexNormals[face.mNormalIndices[c]]), 0.99) << "face " << f << " corner " << c;
    }
  }
}

// Test that the negative zeros of the normal table keep their sign bit.
TEST(PointMarkerMesh, NegativeZerosKeepTheirSign) {
  const Mesh& mesh = *util::getPointMarkerMesh();
  struct Row {
    size_t normal; // one-based, as in the table
    bool x, y, z;  // the components stored as -0
  } rows[] = {{11, true, false, false}, {12, true, true, false},  {14, false, true, false},
              {15, false, false, true}, {16, false, false, true}, {22, true, false, false},
              {24, false, false, true}, {25, true, false, false}, {26, true, false, false}};
  size_t negativeZeros = 0;
  for (const V& n : mesh.mVertexNormals)
    for (double c : {n.x, n.y, n.z})
      negativeZeros += (c == 0.0 && std::signbit(c)) ? 1 : 0;
  EXPECT_EQ(negativeZeros, 10u);
  for (const Row& row : rows) {
    const V& n = mesh.mVertexNormals[row.normal - 1];
    EXPECT_EQ(std::signbit(n.x) && n.x == 0.0, row.x) << row.normal;
    EXPECT_EQ(std::signbit(n.y) && n.y == 0.0, row.y) << row.normal;
    EXPECT_EQ(std::signbit(n.z) && n.z == 0.0, row.z) << row.normal;
  }
}

} // namespace
