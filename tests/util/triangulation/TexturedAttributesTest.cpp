//===- tests/util/triangulation/TexturedAttributesTest.cpp ----------------===//
//
// Installs the built-in shader as the process defaults (material key ids are
// resolved once per process): its own executable.
//
//===----------------------------------------------------------------------===//
#include "util/LegacyTextures.h"
#include "util/Triangulator.h"

#include "TriangulationFixtures.h"
#include "core/materials/PlenwickShader.h"
#include "util/SimpleTexture.h"

#include <gtest/gtest.h>

namespace {

using util::IndexList;
using util::Material;
using util::Mesh;
using util::MeshFace;
using util::TriangleMesh;
using util::Triangulator;
using util::Vector2;
using util::Vector3;
using vrdtest::Points;

class TexturedAttributes : public ::testing::Test {
protected:
  static void SetUpTestSuite() { vrd::definePlenwickShader(); }

  static std::shared_ptr<const util::Texture> texture(const wchar_t* name) {
    return std::make_shared<util::SimpleTexture>(name, 1, 1, 1, new uint8_t[1]{7});
  }
  static Material materialWithSlot(size_t slot, const std::shared_ptr<const util::Texture>& map) {
    Material material(util::Shader::getDefaultShader());
    util::setLegacyTexture(material, slot, map);
    return material;
  }
  /// Positions, normals and every carried uv vector have one entry per
  /// output vertex.
  static void expectParallel(const TriangleMesh& mesh) {
    const size_t n = mesh.mPositions->size();
    EXPECT_EQ(mesh.mNormals->size(), n);
    for (const auto& uvs : *mesh.mUVs)
      EXPECT_TRUE(!uvs || uvs->size() == n);
    for (uint32_t i : *mesh.mIndices)
      EXPECT_LT(i, n);
  }
};

// Test the flag of every uv set: set only by a valid texture of its own map.
TEST_F(TexturedAttributes, TexturedUVSetsTable) {
  std::vector<int32_t> flags{5};
  Material(util::Shader::getDefaultShader()).getTexturedUVSets(flags);
  EXPECT_EQ(flags, std::vector<int32_t>(10, 0));
  const std::shared_ptr<const util::Texture> invalid[] = {
      std::make_shared<util::SimpleTexture>(), std::make_shared<util::SimpleTexture>(L"", 1, 1, 1, new uint8_t[1]{7})};
  for (size_t slot = 0; slot < 10; ++slot) {
    SCOPED_TRACE(slot);
    materialWithSlot(slot, texture(L"memory://map.raw")).getTexturedUVSets(flags);
    std::vector<int32_t> expected(10, 0);
    expected[slot] = 1;
    EXPECT_EQ(flags, expected);
    for (const auto& map : invalid) {
      materialWithSlot(slot, map).getTexturedUVSets(flags);
      EXPECT_EQ(flags, std::vector<int32_t>(10, 0));
    }
  }
}

// Test the normals of faces without normal indices: the face's own normal,
// negated for a hole, so that a ring's vertices all face one way; and that
// every output vertex belongs to one corner.
TEST_F(TexturedAttributes, NormalsOfFacesAndHolesWithoutNormalIndices) {
  Triangulator triangulator;
  const Mesh ring = vrdtest::faceWithHoles(vrdtest::square(0, 0, 4, 4), {vrdtest::square(1, 1, 3, 3)});
  std::unique_ptr<TriangleMesh> result =
      triangulator.triangulateWithAttributes(ring, Material(util::Shader::getDefaultShader()), 0xFFFFFFFFu);
  ASSERT_EQ(result->mPositions->size(), 8u);
  EXPECT_EQ(result->mIndices->size(), 24u);
  EXPECT_EQ(result->mUVs->size(), 10u);
  for (const auto& uvs : *result->mUVs)
    EXPECT_EQ(uvs, nullptr);
  for (const Vector3<double>& n : *result->mNormals)
    EXPECT_EQ(n, Vector3<double>(0, 0, 1));
  expectParallel(*result);
}

// Test the uvs: a textured set the mesh lacks takes set 0's coordinates,
// faces without set 0 append (0, 0) there, and at most maxUVSets sets come.
TEST_F(TexturedAttributes, TexturedSetFallsBackToSetZero) {
  Mesh mesh("two", Points{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {2, 1, 0}},
            std::vector<MeshFace>{MeshFace(IndexList{0, 1, 2, 3}), MeshFace(IndexList{1, 4, 5, 2})});
  mesh.updateFaceNormals();
  mesh.mFaces[0].mIndexLayers.addLayer(0, 4);
  for (uint32_t c = 0; c < 4; ++c) {
    mesh.mUVSets[0].emplace_back(0.5 * c, 0.25);
    mesh.mFaces[0].mIndexLayers.at(0, c) = c;
  }
  const Material emissive = materialWithSlot(6, texture(L"memory://glow.raw"));
  Triangulator triangulator;
  std::unique_ptr<TriangleMesh> result = triangulator.triangulateWithAttributes(mesh, emissive, 0xFFFFFFFFu);
  expectParallel(*result);
  ASSERT_NE((*result->mUVs)[0], nullptr);
  ASSERT_NE((*result->mUVs)[6], nullptr);
  for (size_t k : {1, 2, 3, 4, 5, 7, 8, 9})
    EXPECT_EQ((*result->mUVs)[k], nullptr) << k;
  const auto& set6 = *(*result->mUVs)[6];
  for (uint32_t c = 0; c < 4; ++c)
    EXPECT_EQ(set6[c], Vector2<double>(0.5 * c, 0.25));
  for (uint32_t c = 4; c < 8; ++c) {
    EXPECT_EQ(set6[c], Vector2<double>(0, 0));
    EXPECT_EQ((*(*result->mUVs)[0])[c], Vector2<double>(0, 0));
  }
  EXPECT_EQ(triangulator.triangulateWithAttributes(mesh, emissive, 3)->mUVs->size(), 3u);
}

// Test the edge list on the output vertices: a vertex shared by two faces
// gets two output vertices and the edges name the one made last; faces of
// two corners only give the single triangle (e0, e1, e0).
TEST_F(TexturedAttributes, EdgesNameTheLastOutputVertex) {
  const Material plain(util::Shader::getDefaultShader());
  Mesh mesh("two", Points{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}},
            std::vector<MeshFace>{MeshFace(IndexList{0, 1, 2}), MeshFace(IndexList{1, 3, 2})});
  mesh.updateFaceNormals();
  Triangulator triangulator;
  std::unique_ptr<TriangleMesh> result = triangulator.triangulateWithAttributes(mesh, plain, 10);
  EXPECT_EQ(result->mPositions->size(), 6u);
  EXPECT_EQ(*result->mIndices, (IndexList{0, 1, 2, 3, 4, 5}));
  // Edges (0,1) (0,2) (1,2) (1,3) (2,3) in key order; vertex 1 is output 3, 2 is 5.
  EXPECT_EQ(*result->mEdges, (IndexList{0, 3, 0, 5, 3, 5, 3, 4, 5, 4}));

  Mesh segments("segments", Points{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}},
                std::vector<MeshFace>{MeshFace(IndexList{1, 2}), MeshFace(IndexList{0, 1})});
  result = triangulator.triangulateWithAttributes(segments, plain, 10);
  EXPECT_TRUE(result->mPositions->empty());
  EXPECT_EQ(*result->mEdges, (IndexList{0, 0, 0, 0}));
  EXPECT_EQ(*result->mIndices, (IndexList{0, 0, 0}));
}

// Test a crossing in attribute mode: the new vertex gets a normal and uvs
// like every other output vertex.
TEST_F(TexturedAttributes, CrossingVertexGetsAttributes) {
  Mesh bowTie = vrdtest::faceWithHoles(Points{{0, 0, 0}, {2, 2, 0}, {2, 0, 0}, {0, 2, 0}}, {});
  MeshFace& face = bowTie.mFaces[0];
  face.mNormal = {0, 0, 1};
  face.mIndexLayers.addLayer(0, 4);
  for (uint32_t c = 0; c < 4; ++c) {
    bowTie.mUVSets[0].emplace_back(bowTie.mVertexCoords[c].x, bowTie.mVertexCoords[c].y);
    face.mIndexLayers.at(0, c) = c;
  }
  Triangulator triangulator;
  std::unique_ptr<TriangleMesh> result =
      triangulator.triangulateWithAttributes(bowTie, Material(util::Shader::getDefaultShader()), 10);
  expectParallel(*result);
  ASSERT_EQ(result->mPositions->size(), 5u);
  EXPECT_EQ((*result->mNormals)[4], Vector3<double>(0, 0, 1));
  const Vector2<double> uv = (*(*result->mUVs)[0])[4];
  EXPECT_NEAR(uv.x, 1.0, 1e-6);
  EXPECT_NEAR(uv.y, 1.0, 1e-6);
}

} // namespace
