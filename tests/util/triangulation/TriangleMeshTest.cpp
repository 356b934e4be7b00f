//===- tests/util/triangulation/TriangleMeshTest.cpp - Index mode ---------===//
#include "util/TriangleMesh.h"
#include "util/Triangulator.h"

#include "TriangulationFixtures.h"
#include "support/MeshChecks.h"

#include <gtest/gtest.h>

namespace {

using util::IndexList;
using util::kNoIndex;
using util::Mesh;
using util::MeshFace;
using util::TriangleMesh;
using util::Triangulator;
using vrdtest::Points;

std::unique_ptr<TriangleMesh> indexMode(Triangulator& triangulator, const Mesh& mesh, int32_t mode) {
  return triangulator.triangulateToTriangleMesh(mesh, std::make_unique<Points>(mesh.mVertexCoords), mode);
}

// Test a quad in the three modes: two triangles over its own four
// positions; mode 1 adds its four edges smaller index first in key order;
// mode 2 adds (a, b, b) per line.
TEST(TriangleMesh, QuadInEveryMode) {
  Triangulator triangulator;
  const Mesh quad = vrdtest::faceWithHoles(vrdtest::square(0, 0, 2, 1), {});
  std::unique_ptr<TriangleMesh> plain = indexMode(triangulator, quad, 0);
  EXPECT_EQ(*plain->mPositions, quad.mVertexCoords);
  ASSERT_EQ(plain->mIndices->size(), 6u);
  double area = 0;
  for (size_t t = 0; t < 6; t += 3)
    area += vrdtest::triangleArea((*plain->mPositions)[(*plain->mIndices)[t]],
                                  (*plain->mPositions)[(*plain->mIndices)[t + 1]],
                                  (*plain->mPositions)[(*plain->mIndices)[t + 2]]);
  EXPECT_DOUBLE_EQ(area, 2.0);
  EXPECT_EQ(plain->mEdges, nullptr);
  EXPECT_EQ(plain->mNormals, nullptr);
  EXPECT_EQ(plain->mUVs, nullptr);

  std::unique_ptr<TriangleMesh> withEdges = indexMode(triangulator, quad, 1);
  ASSERT_NE(withEdges->mEdges, nullptr);
  EXPECT_EQ(*withEdges->mEdges, (IndexList{0, 1, 1, 2, 0, 3, 2, 3}));
  EXPECT_EQ(*withEdges->mIndices, *plain->mIndices);

  Mesh lines("lines", quad.mVertexCoords, std::vector<MeshFace>{MeshFace(0, 2, {0, 0, 1}), MeshFace(3, 1, {0, 0, 1})},
             std::vector<MeshFace>{}, util::Material(util::Shader::getDefaultShader()));
  lines.mFaces = quad.mFaces;
  std::unique_ptr<TriangleMesh> withLines = indexMode(triangulator, lines, 2);
  ASSERT_EQ(withLines->mIndices->size(), 12u);
  EXPECT_EQ(IndexList(withLines->mIndices->begin() + 6, withLines->mIndices->end()), (IndexList{0, 2, 2, 3, 1, 1}));
  EXPECT_EQ(withLines->mEdges, nullptr);
}

// Test that a face of two corners gives no triangle but its edge, and that
// triangles are taken as they are and holes cut out.
TEST(TriangleMesh, TwoCornerFacesTrianglesAndHoles) {
  Triangulator triangulator;
  Mesh mesh("mixed", Points{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 0}},
            std::vector<MeshFace>{MeshFace(IndexList{0, 1, 2}), MeshFace(IndexList{2, 3})});
  mesh.updateFaceNormals();
  std::unique_ptr<TriangleMesh> result = indexMode(triangulator, mesh, 1);
  EXPECT_EQ(*result->mIndices, (IndexList{0, 1, 2}));
  EXPECT_EQ(*result->mEdges, (IndexList{0, 1, 0, 2, 1, 2, 2, 3}));

  const Mesh ring = vrdtest::faceWithHoles(vrdtest::square(0, 0, 4, 4), {vrdtest::square(1, 1, 3, 3)});
  std::unique_ptr<TriangleMesh> cut = indexMode(triangulator, ring, 0);
  EXPECT_EQ(cut->mIndices->size(), 24u);
  EXPECT_EQ(cut->mPositions->size(), 8u);
  double area = 0;
  for (size_t t = 0; t < cut->mIndices->size(); t += 3)
    area += vrdtest::triangleArea((*cut->mPositions)[(*cut->mIndices)[t]], (*cut->mPositions)[(*cut->mIndices)[t + 1]],
                                  (*cut->mPositions)[(*cut->mIndices)[t + 2]]);
  EXPECT_NEAR(area, 12.0, 1e-12);
}

// Test that contours that cross add their new vertices behind the given
// positions.
TEST(TriangleMesh, CrossingVerticesAreAppended) {
  Triangulator triangulator;
  Mesh bowTie = vrdtest::faceWithHoles(Points{{0, 0, 0}, {2, 2, 0}, {2, 0, 0}, {0, 2, 0}}, {});
  bowTie.mFaces[0].mNormal = {0, 0, 1};
  std::unique_ptr<TriangleMesh> result = indexMode(triangulator, bowTie, 0);
  ASSERT_EQ(result->mPositions->size(), 5u);
  EXPECT_EQ((*result->mPositions)[4], util::Vector3<double>(1, 1, 0));
  EXPECT_EQ(result->mIndices->size(), 6u);
}

// Test the box: computed from the positions on first request, the same
// object afterwards.
TEST(TriangleMesh, BoundingBoxComputedOnce) {
  Triangulator triangulator;
  const Mesh mesh = vrdtest::faceWithHoles(Points{{-1, 2, 3}, {4, -5, 3}, {0, 0, 7}}, {});
  std::unique_ptr<TriangleMesh> result = indexMode(triangulator, mesh, 0);
  const util::BoundingBox* box = result->getBoundingBox();
  EXPECT_EQ(*box, (util::BoundingBox{-1, -5, 3, 4, 2, 7}));
  EXPECT_EQ(result->getBoundingBox(), box);
  const util::TriangleMesh empty(nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_GT((*empty.getBoundingBox())[0], (*empty.getBoundingBox())[3]);
}

} // namespace
