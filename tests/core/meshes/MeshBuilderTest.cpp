//===- tests/core/meshes/MeshBuilderTest.cpp - Mesh layout and life cycle --===//
#include "vrdx/MeshBuilder.h"

#include "MeshTestSupport.h"
#include "core/materials/MaterialObjectSupport.h"
#include "support/Thrown.h"
#include "vrdx/Material.h"
#include "vrdx/MaterialBuilder.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using vrdtest::addSquare;
using vrdtest::Indices;
using vrdtest::payloadOf;
using vrdtest::thrownText;

const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new vrdtest::BuiltinShaderEnvironment);

std::shared_ptr<vrdx::Material> namedMaterial(const std::wstring& name) {
  vrdx::MaterialBuilder builder;
  builder.name(name);
  return builder.createSharedAndReset();
}

// A square face with a square hole face inside, a far vertex no face uses,
// normals on the outer face only, uv set 0 on the outer face with its own
// region and uv set 1 on the hole only.
vrdx::MeshBuilder squareWithHole() {
  vrdx::MeshBuilder builder;
  builder.setName(L"square");
  addSquare(builder, 0, 0, 4, 4);
  addSquare(builder, 1, 1, 3, 3);
  const double far[3] = {100, 100, 100};
  builder.addVertexCoords(far);
  for (int i = 0; i < 4; ++i) {
    const double up[3] = {0, 1, 0};
    builder.addNormalCoords(up);
  }
  builder.addUVCoords(0, {0, 0, 0, 1, 1, 1, 1, 0});
  const double region[4] = {0.5, 0.5, 1, 1};
  EXPECT_EQ(1u, builder.addTextureRegionCoords(0, region));
  builder.addUVCoords(1, {0.25, 0.25, 0.25, 0.75, 0.75, 0.75, 0.75, 0.25});
  builder.addMaterial(namedMaterial(L"a"));
  const uint32_t outer = builder.addFace({0, 1, 2, 3}, {1}, 0, {0, 1, 2, 3}, {{0, 1, 2, 3}});
  builder.setFaceTextureRegionIndex(outer, 0, 1);
  const uint32_t hole = builder.addFace();
  builder.setFaceVertexIndices(hole, {4, 5, 6, 7});
  builder.setFaceUVIndices(hole, 1, {3, 2, 1, 0});
  return builder;
}

// Test that the flat arrays follow the layout: index arrays 0-3 and per set
// 4 + 2k / 5 + 2k, count and offset arrays 0-2 and 3 + k, the encircling
// faces and the box of the used vertices, written out by hand.
TEST(MeshBuilder, FlatArrayLayout) {
  const auto mesh = squareWithHole().createSharedAndReset();
  const vrdx::Mesh::Payload& p = payloadOf(*mesh);

  ASSERT_EQ(8u, p.mIndexArrays.size());
  EXPECT_EQ((Indices{0, 1, 2, 3, 4, 5, 6, 7}), p.mIndexArrays[0]);
  EXPECT_EQ((Indices{1}), p.mIndexArrays[1]);
  EXPECT_EQ((Indices{0, 0}), p.mIndexArrays[2]);
  EXPECT_EQ((Indices{0, 1, 2, 3}), p.mIndexArrays[3]);
  EXPECT_EQ((Indices{0, 1, 2, 3}), p.mIndexArrays[4]);
  EXPECT_EQ((Indices{1, 0}), p.mIndexArrays[5]);
  EXPECT_EQ((Indices{3, 2, 1, 0}), p.mIndexArrays[6]);
  EXPECT_EQ((Indices{0, 0}), p.mIndexArrays[7]);

  ASSERT_EQ(5u, p.mCountArrays.size());
  EXPECT_EQ((Indices{4, 4}), p.mCountArrays[0]);
  EXPECT_EQ((Indices{1, 0}), p.mCountArrays[1]);
  EXPECT_EQ((Indices{4, 0}), p.mCountArrays[2]);
  EXPECT_EQ((Indices{4, 0}), p.mCountArrays[3]);
  EXPECT_EQ((Indices{0, 4}), p.mCountArrays[4]);

  ASSERT_EQ(5u, p.mOffsetArrays.size());
  EXPECT_EQ((Indices{0, 4}), p.mOffsetArrays[0]);
  EXPECT_EQ((Indices{0, 1}), p.mOffsetArrays[1]);
  EXPECT_EQ((Indices{0, 4}), p.mOffsetArrays[2]);
  EXPECT_EQ((Indices{0, 4}), p.mOffsetArrays[3]);
  EXPECT_EQ((Indices{0, 0}), p.mOffsetArrays[4]);

  EXPECT_EQ((std::vector<int32_t>{-1, 0}), p.mEncirclingFaces);
  EXPECT_EQ((std::vector<double>{0, 0, 0}), mesh->getBoundingBox().getMin());
  EXPECT_EQ((std::vector<double>{4, 0, 4}), mesh->getBoundingBox().getMax());

  EXPECT_EQ(L"square", mesh->getName());
  EXPECT_EQ(2u, mesh->getFaceCount());
  EXPECT_EQ(1u, mesh->getHolesCount());
  EXPECT_EQ(1u, mesh->getFaceHolesCount(0));
  ASSERT_NE(nullptr, mesh->getFaceHolesIndices(0));
  EXPECT_EQ(1u, mesh->getFaceHolesIndices(0)[0]);
  EXPECT_EQ(nullptr, mesh->getFaceHolesIndices(1));
  EXPECT_EQ(-1, mesh->getFaceEncirclingFace(0));
  EXPECT_EQ(0, mesh->getFaceEncirclingFace(1));
  EXPECT_EQ(4u, mesh->getFaceVertexIndices(1)[0]);
  EXPECT_EQ(2u, mesh->getFaceUVIndices(1, 1)[1]);
  EXPECT_EQ(1u, mesh->getFaceTextureRegionIndex(0, 0));
  EXPECT_EQ((std::vector<double>{0, 0, 1, 1, 0.5, 0.5, 1, 1}), mesh->getTextureRegions(0));
  EXPECT_EQ((std::vector<double>{0, 0, 1, 1}), mesh->getTextureRegions(1));
}

// Test that uv sets are made up to the one named, each with the whole
// texture as region 0, and that faces without a region use region 0.
TEST(MeshBuilder, UVSetsStartWithTheDefaultRegion) {
  vrdx::MeshBuilder builder;
  const double uv[2] = {0.5, 0.25};
  EXPECT_EQ(0u, builder.addUVCoords(2, uv));
  const double region[4] = {0, 0, 0.5, 0.5};
  EXPECT_EQ(1u, builder.addTextureRegionCoords(2, region));
  builder.addUVCoords(0, {0, 0, 1, 0, 1, 1});
  addSquare(builder, 0, 0, 1, 1);
  const uint32_t face = builder.addFace();
  for (uint32_t v : {0u, 1u, 2u}) {
    builder.addFaceVertexIndex(face, v);
    builder.addFaceUVIndex(face, 0, v);
  }
  const auto mesh = builder.createShared();
  ASSERT_EQ(3u, mesh->getUVSetsCount());
  for (uint32_t s = 0; s < 3; ++s)
    EXPECT_EQ((std::vector<double>{0, 0, 1, 1}),
              std::vector<double>(mesh->getTextureRegions(s).begin(), mesh->getTextureRegions(s).begin() + 4));
  EXPECT_TRUE(mesh->getUVCoords(1).empty());
  EXPECT_EQ((std::vector<double>{0.5, 0.25}), mesh->getUVCoords(2));
  EXPECT_EQ(0u, mesh->getFaceTextureRegionIndex(0, 0));
  EXPECT_EQ(nullptr, mesh->getFaceUVIndices(0, 1));
  EXPECT_EQ(3u, mesh->getFaceUVCount(0, 0));
}

// Test the indices the adding operations return.
TEST(MeshBuilder, AddingReturnsTheNewIndex) {
  vrdx::MeshBuilder builder;
  const double xyz[3] = {1, 2, 3};
  const double uv[2] = {0, 1};
  const double region[4] = {0, 0, 1, 1};
  builder.addVertexCoords({0, 0, 0, 1, 1, 1});
  EXPECT_EQ(2u, builder.addVertexCoords(xyz));
  EXPECT_EQ(0u, builder.addNormalCoords(xyz));
  EXPECT_EQ(1u, builder.addNormalCoords(xyz));
  EXPECT_EQ(0u, builder.addUVCoords(0, uv));
  EXPECT_EQ(1u, builder.addTextureRegionCoords(0, region));
  EXPECT_EQ(0u, builder.addFace());
  EXPECT_EQ(1u, builder.addFace({0}, {}, 0, {}, {}));
  const uint32_t vertex = 0;
  EXPECT_EQ(2u, builder.addFace(&vertex, 1, nullptr, 0, 0, nullptr, 0, {}, {}));
  EXPECT_EQ(0u, builder.addMaterial(namedMaterial(L"a")));
  EXPECT_EQ(1u, builder.addMaterial(namedMaterial(L"b")));
}

// Test that a uv-set index past the mesh's sets is refused by every accessor
// that takes one, with the bare text.
TEST(MeshBuilder, IllegalUVSet) {
  vrdx::MeshBuilder builder;
  builder.addUVCoords(0, {0, 0});
  addSquare(builder, 0, 0, 1, 1);
  builder.addFace({0, 1, 2}, {}, 0, {}, {});
  const auto mesh = builder.createShared();
  ASSERT_EQ(1u, mesh->getUVSetsCount());
  EXPECT_EQ("illegal uvset", thrownText<std::range_error>([&] { mesh->getUVCoords(1); }));
  EXPECT_EQ("illegal uvset", thrownText<std::range_error>([&] { mesh->getTextureRegions(1); }));
  EXPECT_EQ("illegal uvset", thrownText<std::range_error>([&] { mesh->getFaceUVCounts(1); }));
  EXPECT_EQ("illegal uvset", thrownText<std::range_error>([&] { mesh->getFaceUVIndices(0, 1); }));
  EXPECT_EQ("illegal uvset", thrownText<std::range_error>([&] { mesh->getFaceTextureRegionIndex(0, 7); }));
}

// Test that the per-face operations refuse a face that was never added, and
// the pointer form of addFace uv lists whose two halves differ in length.
TEST(MeshBuilder, RefusesUnknownFacesAndUnevenUVLists) {
  vrdx::MeshBuilder builder;
  builder.addFace();
  EXPECT_EQ("illegal face index", thrownText<std::out_of_range>([&] { builder.addFaceVertexIndex(1, 0); }));
  EXPECT_EQ("illegal face index", thrownText<std::out_of_range>([&] { builder.setFaceUVIndices(5, 0, {}); }));
  EXPECT_EQ("illegal face index", thrownText<std::out_of_range>([&] { builder.setFaceTextureRegionIndex(1, 0, 0); }));
  const uint32_t uvs[3] = {0, 1, 2};
  EXPECT_EQ("uv index and count lists differ in length", thrownText<std::invalid_argument>([&] {
              builder.addFace(uvs, 3, nullptr, 0, 0, nullptr, 0, {uvs, uvs}, {3});
            }));
}

// Test the meshes of a builder that received nothing: a faceless mesh with an
// empty box from createShared, a violation from createSharedAndReset.
TEST(MeshBuilder, EmptyBuilder) {
  vrdx::MeshBuilder builder;
  const auto mesh = builder.createShared();
  EXPECT_EQ(0u, mesh->getFaceCount());
  EXPECT_EQ(0u, mesh->getUVSetsCount());
  EXPECT_FALSE(mesh->getBoundingBox().isModified());
  EXPECT_EQ("VRDX mesh violation: mesh must contain one face at least",
            thrownText<std::range_error>([&] { builder.createSharedAndReset(); }));

  builder.addVertexCoords({1, 2, 3});
  EXPECT_THROW(builder.createSharedAndReset(), std::range_error);
  EXPECT_FALSE(builder.isEmpty());
}

// Test that createSharedAndReset leaves a reusable empty builder, and that a
// failed one keeps its data with the material repair.
TEST(MeshBuilder, CreateSharedAndResetEmptiesTheBuilder) {
  vrdx::MeshBuilder builder = squareWithHole();
  builder.createSharedAndReset();
  EXPECT_TRUE(builder.isEmpty());
  builder.addVertexCoords({0, 0, 0});
  builder.addFace({0, 0, 1}, {}, 0, {}, {});
  std::wstring messages;
  EXPECT_THROW(builder.createSharedAndReset(&messages), std::range_error);
  EXPECT_EQ(L"VRDX mesh cleanup: mesh has no material, adding default material", messages);
  builder.setFaceVertexIndices(0, {0, 0, 0});
  const auto mesh = builder.createSharedAndReset(&messages);
  EXPECT_EQ(1u, mesh->getMaterials().size());
  EXPECT_EQ(L"VRDX mesh cleanup: mesh has no material, adding default material", messages);
}

bool sameArrays(const vrdx::Mesh& a, const vrdx::Mesh& b) {
  const vrdx::Mesh::Payload& p = payloadOf(a);
  const vrdx::Mesh::Payload& q = payloadOf(b);
  return p.mName == q.mName && p.mCoordArrays == q.mCoordArrays && p.mIndexArrays == q.mIndexArrays &&
         p.mCountArrays == q.mCountArrays && p.mOffsetArrays == q.mOffsetArrays &&
         p.mEncirclingFaces == q.mEncirclingFaces && p.mMaterials == q.mMaterials &&
         p.mBoundingBox.getMinMax() == q.mBoundingBox.getMinMax();
}

// Test that copies are deep and self-assignment is harmless.
TEST(MeshBuilder, CopiesAreDeep) {
  vrdx::MeshBuilder original = squareWithHole();
  vrdx::MeshBuilder copy(original);
  vrdx::MeshBuilder assigned;
  assigned = original;
  const vrdx::MeshBuilder& same = assigned;
  assigned = same;
  copy.setName(L"changed");
  copy.setFaceMaterialIndex(1, 5);
  assigned.addFace();
  const auto mesh = original.createShared();
  EXPECT_EQ(L"square", mesh->getName());
  EXPECT_EQ(0u, mesh->getFaceMaterialIndex(1));
  EXPECT_EQ(2u, mesh->getFaceCount());
  EXPECT_TRUE(sameArrays(*mesh, *vrdx::MeshBuilder(original).createShared()));

  vrdx::MeshBuilder none;
  vrdx::MeshBuilder noneCopy(none, {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1});
  EXPECT_TRUE(noneCopy.isEmpty());
}

// Test that a builder made from a mesh rebuilds the same arrays, except the
// region of a face without uvs in a set, which becomes 0; and that a matrix
// moves the coordinates and normalises the normals.
TEST(MeshBuilder, BuilderFromMesh) {
  vrdx::MeshBuilder builder = squareWithHole();
  builder.setFaceTextureRegionIndex(1, 0, 1);
  const auto mesh = builder.createShared();
  EXPECT_EQ(1u, mesh->getFaceTextureRegionIndex(1, 0));
  const auto again = vrdx::MeshBuilder(*mesh).createShared();
  EXPECT_EQ(0u, again->getFaceTextureRegionIndex(1, 0));
  builder.setFaceTextureRegionIndex(1, 0, 0);
  EXPECT_TRUE(sameArrays(*builder.createShared(), *again));

  const std::vector<double> scaleAndMove = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 10, 0, 0, 1};
  const auto moved = vrdx::MeshBuilder(*mesh, scaleAndMove).createShared();
  EXPECT_EQ((std::vector<double>{10, 0, 0}), moved->getBoundingBox().getMin());
  EXPECT_EQ((std::vector<double>{18, 0, 16}), moved->getBoundingBox().getMax());
  EXPECT_EQ((std::vector<double>{0, 1, 0}),
            std::vector<double>(moved->getVertexNormalsCoords().begin(), moved->getVertexNormalsCoords().begin() + 3));
  EXPECT_EQ(mesh->getFaceVertexCounts(), moved->getFaceVertexCounts());
}

// Test that both transforming copies take normals through the inverse
// transposed matrix and normalise them: (1, 1, 0) under the scale (2, 3, 4)
// becomes (1/2, 1/3, 0) normalised.
TEST(MeshBuilder, TransformedCopiesNormaliseNormals) {
  vrdx::MeshBuilder builder;
  builder.addVertexCoords({0, 0, 0, 1, 0, 0, 0, 1, 0});
  builder.addNormalCoords({1, 1, 0});
  builder.addFace({0, 1, 2}, {}, 0, {0, 0, 0}, {});
  const std::vector<double> scale = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1};
  const double length = std::sqrt(0.25 + 1.0 / 9.0);
  const std::vector<double> expected = {0.5 / length, (1.0 / 3.0) / length, 0};
  const auto fromMesh = vrdx::MeshBuilder(*builder.createShared(), scale).createShared();
  const auto fromBuilder = vrdx::MeshBuilder(builder, scale).createShared();
  for (const auto& mesh : {fromMesh, fromBuilder}) {
    ASSERT_EQ(3u, mesh->getVertexNormalsCoords().size());
    for (size_t i = 0; i < 3; ++i)
      EXPECT_NEAR(expected[i], mesh->getVertexNormalsCoords()[i], 1e-12);
    EXPECT_EQ((std::vector<double>{0, 0, 0, 2, 0, 0, 0, 3, 0}), mesh->getVertexCoords());
  }
}

// Test what makes a builder non-empty: a name, coordinates, uv set 0 (even
// only its default region), a face, a material.
TEST(MeshBuilder, IsEmpty) {
  struct Row {
    const char* what;
    void (*fill)(vrdx::MeshBuilder&);
    bool empty;
  };
  const Row rows[] = {
      {"new", [](vrdx::MeshBuilder&) {}, true},
      {"reset materials only", [](vrdx::MeshBuilder& b) { b.resetMaterials(); }, true},
      {"empty name", [](vrdx::MeshBuilder& b) { b.setName(L""); }, true},
      {"name", [](vrdx::MeshBuilder& b) { b.setName(L"n"); }, false},
      {"vertex",
       [](vrdx::MeshBuilder& b) {
         b.addVertexCoords({0, 0, 0});
       },
       false},
      {"normal",
       [](vrdx::MeshBuilder& b) {
         b.addNormalCoords({0, 1, 0});
       },
       false},
      {"uv set 0 by region", [](vrdx::MeshBuilder& b) { b.addTextureRegionCoords(0, std::vector<double>{}); }, false},
      {"uv set 2", [](vrdx::MeshBuilder& b) { b.addUVCoords(2, std::vector<double>{}); }, false},
      {"face on a payload", [](vrdx::MeshBuilder& b) { b.setName(L""), b.addFace(); }, false},
      {"face alone", [](vrdx::MeshBuilder& b) { b.addFace(); }, true},
      {"material", [](vrdx::MeshBuilder& b) { b.addMaterial(nullptr); }, false},
  };
  for (const Row& row : rows) {
    vrdx::MeshBuilder builder;
    row.fill(builder);
    EXPECT_EQ(row.empty, builder.isEmpty()) << row.what;
  }
}

// Test that the memory estimate grows with the arrays and counts wide name
// characters at their size.
TEST(MeshBuilder, UsedMemory) {
  vrdx::MeshBuilder small = squareWithHole();
  vrdx::MeshBuilder large = squareWithHole();
  large.addVertexCoords(std::vector<double>(3000, 1.0));
  EXPECT_GE(large.createShared()->getUsedMem(), small.createShared()->getUsedMem() + 24000);

  vrdx::MeshBuilder named = squareWithHole();
  named.setName(std::wstring(1000, L'n'));
  EXPECT_EQ(small.createShared()->getUsedMem() + (1000 - 6) * sizeof(wchar_t), named.createShared()->getUsedMem());
}

} // namespace
