//===- tests/codecs/vob/VOBMeshConversionTest.cpp - Meshes in Vue axes ----===//
#include "codecs/vob/VOBMeshConversion.h"
#include "codecs/vob/vxp/Operations.h"

#include "vrdx/Mesh.h"
#include "vrdx/MeshBuilder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class VOBMeshConversion : public ::testing::Test {
protected:
  void TearDown() override { vxp::VXPFreeAll(); }
};

/// Vertex (1, 2, 3) among three, normal (0, 0, 1) on each, uvs of set 0,
/// one triangle and one line face.
std::shared_ptr<vrdx::Mesh> triangleAndLine() {
  vrdx::MeshBuilder builder;
  builder.setName(L"m");
  builder.addVertexCoords(std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9});
  builder.addNormalCoords(std::vector<double>{0, 0, 1, 0, 0, 1, 0, 0, 1});
  builder.addUVCoords(0, std::vector<double>{0.25, 0.5, 1, 0, 0, 1});
  const uint32_t triangle = builder.addFace();
  const uint32_t line = builder.addFace();
  for (uint32_t v : {2u, 0u, 1u}) {
    builder.addFaceVertexIndex(triangle, v);
    builder.addFaceNormalIndex(triangle, v);
    builder.addFaceUVIndex(triangle, 0, v);
  }
  for (uint32_t v : {0u, 1u}) {
    builder.addFaceVertexIndex(line, v);
    builder.addFaceNormalIndex(line, v);
  }
  return builder.createSharedAndReset();
}

// Test the layout: Vue axes for positions and normals, uv set 0 per vertex,
// the triangle's indices in its own order, the line face left out, and one
// sub-mesh over everything.
TEST_F(VOBMeshConversion, LayoutInVueAxes) {
  const std::shared_ptr<vrdx::Mesh> mesh = triangleAndLine();
  for (const bool uvs : {true, false}) {
    SCOPED_TRACE(uvs);
    uint32_t faces = 99;
    const vxp::Handle handle = vob::convertMesh(*mesh, uvs, 4, faces);
    ASSERT_NE(nullptr, handle);
    EXPECT_EQ(1u, faces);
    const float* positions = vxp::VXPMeshGetPositions(handle);
    EXPECT_EQ((std::vector<float>{1, -3, 2, 4, -6, 5, 7, -9, 8}), std::vector<float>(positions, positions + 9));
    const float* normals = vxp::VXPMeshGetNormals(handle);
    EXPECT_EQ((std::vector<float>{0, -1, 0, 0, -1, 0, 0, -1, 0}), std::vector<float>(normals, normals + 9));
    const float* uv = vxp::VXPMeshGetUVCoords(handle);
    if (uvs) {
      ASSERT_NE(nullptr, uv);
      EXPECT_EQ((std::vector<float>{0.25f, 0.5f, 1, 0, 0, 1}), std::vector<float>(uv, uv + 6));
    } else {
      EXPECT_EQ(nullptr, uv);
    }
    const int32_t* indices = vxp::VXPMeshGetIndices(handle);
    EXPECT_EQ((std::vector<int32_t>{2, 0, 1}), std::vector<int32_t>(indices, indices + 3));
    // The sub-mesh range fits: a second one beyond three indices is refused.
    EXPECT_FALSE(vxp::VXPMeshAddSubMesh(handle, 0, 6, 0, 3, 4));
  }
}

} // namespace
