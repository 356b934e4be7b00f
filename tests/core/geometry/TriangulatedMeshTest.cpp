//===- tests/core/geometry/TriangulatedMeshTest.cpp - Triangulated copies -===//
#include "vrdx/MeshUtils.h"

#include "core/materials/MaterialObjectSupport.h"
#include "vrdx/Mesh.h"
#include "vrdx/MeshBuilder.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using vrdx::MeshUtils::createTriangulatedMesh;

const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new vrdtest::BuiltinShaderEnvironment);

// Test that a mesh the repairs remove completely (every triangle has its
// three corners at one point) comes back itself, with a face map that maps
// each of its faces to itself; an empty pointer comes back too.
TEST(TriangulatedMeshTest, AMeshNothingIsLeftOfComesBackWithTheIdentityMap) {
  vrdx::MeshBuilder builder;
  builder.addVertexCoords({1, 1, 1, 1, 1, 1, 1, 1, 1, 5, 5, 5, 5, 5, 5, 5, 5, 5});
  builder.addFace({0, 1, 2}, {}, 0, {}, {});
  builder.addFace({3, 4, 5}, {}, 0, {}, {});
  const std::shared_ptr<vrdx::Mesh> collapsed = builder.createSharedAndReset();

  std::vector<uint32_t> faceMap{7, 7, 7};
  EXPECT_EQ(createTriangulatedMesh(collapsed, &faceMap), collapsed);
  EXPECT_EQ(faceMap, (std::vector<uint32_t>{0, 1}));
  EXPECT_EQ(createTriangulatedMesh(nullptr, &faceMap), nullptr);
  EXPECT_TRUE(faceMap.empty());
}

} // namespace
