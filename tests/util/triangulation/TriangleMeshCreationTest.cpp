//===- tests/util/triangulation/TriangleMeshCreationTest.cpp - Test meshes ===//
#include "support/MeshFixtures.h"
#include "util/TriangleMesh.h"
#include "util/Triangulator.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using V = util::Vector3<double>;

// Test that a box gives its 12 triangles over a copy of its 8 coordinates,
// leaves the source alone, and that the point test over the triangle mesh
// answers as the list form and as the box itself.
TEST(CreateTriangleMesh, BoxForThePointTest) {
  util::Mesh box = vrdtest::boxMesh(V(-1, 0, 2), V(1, 3, 2.5));
  const std::vector<V> coordsBefore = box.mVertexCoords;
  const size_t facesBefore = box.mFaces.size();
  util::Triangulator triangulator;
  const std::unique_ptr<util::TriangleMesh> mesh = util::createTriangleMesh(triangulator, box, 0);
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->mIndices->size(), 36u);
  EXPECT_EQ(*mesh->mPositions, coordsBefore);
  EXPECT_NE(mesh->mPositions->data(), box.mVertexCoords.data());
  EXPECT_EQ(mesh->mEdges, nullptr);
  EXPECT_EQ(box.mVertexCoords, coordsBefore);
  EXPECT_EQ(box.mFaces.size(), facesBefore);

  std::mt19937_64 rng(1113);
  std::uniform_real_distribution<double> x(-2, 2), y(-1, 4), z(1.5, 3);
  int inside = 0;
  for (int i = 0; i < 500; ++i) {
    const V p(x(rng), y(rng), z(rng));
    const bool expected = p.x > -1 && p.x < 1 && p.y > 0 && p.y < 3 && p.z > 2 && p.z < 2.5;
    const bool viaMesh = util::isPointInsideMesh(p, *mesh);
    EXPECT_EQ(viaMesh, util::isPointInsideMesh(p, *mesh->mPositions, *mesh->mIndices));
    EXPECT_EQ(viaMesh, expected) << i;
    inside += expected;
  }
  EXPECT_GT(inside, 10);
}

} // namespace
