//===- tests/util/mesh/MeshTest.cpp - The mesh data model -----------------===//
#include "util/Mesh.h"

#include "support/MeshChecks.h"

#include <gtest/gtest.h>

namespace {

using util::IndexList;
using util::Mesh;
using util::MeshFace;
using V = util::Vector3<double>;
using UV = util::Vector2<double>;

const std::vector<V> kSquare{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};

std::vector<std::vector<UV>> uvSets(size_t count) {
  std::vector<std::vector<UV>> sets(count);
  for (size_t k = 0; k < count; ++k)
    sets[k].emplace_back(double(k), 0.5);
  return sets;
}

// Test that every constructor ends with exactly ten uv sets: fewer given are
// padded with empty sets, more are cut.
TEST(Mesh, EveryConstructorHasTenUVSets) {
  const util::Material material(util::Shader::getDefaultShader());
  const std::vector<MeshFace> faces{MeshFace(IndexList{0, 1, 2, 3})};
  const std::vector<MeshFace> lines{MeshFace(0, 1, V(0, 0, 1))};
  const std::vector<MeshFace> points{MeshFace(2, V(0, 0, 1))};
  const IndexList holes{0, util::kNoIndex};
  const Mesh meshes[] = {
      Mesh("a"),
      Mesh("b", material),
      Mesh("c", kSquare, faces),
      Mesh("d", kSquare, faces, material),
      Mesh("e", kSquare, kSquare, faces),
      Mesh("f", kSquare, lines, points, material),
      Mesh("g", kSquare, {}, uvSets(3), faces, material),
      Mesh("h", kSquare, {}, uvSets(12), faces, material, holes),
      Mesh("i", kSquare, faces, holes),
      Mesh("j", kSquare, faces[0]),
  };
  for (const Mesh& mesh : meshes) {
    EXPECT_EQ(mesh.mUVSets.size(), 10u) << mesh.mName;
    EXPECT_TRUE(vrdtest::checkMeshInvariants(mesh)) << mesh.mName;
    const Mesh copy(mesh);
    EXPECT_EQ(copy.mUVSets.size(), 10u) << mesh.mName;
  }
  // 3 given sets: the last 7 empty; 12 given: the first 10 kept.
  EXPECT_EQ(meshes[6].mUVSets[2], (std::vector<UV>{{2, 0.5}}));
  EXPECT_TRUE(meshes[6].mUVSets[3].empty());
  EXPECT_EQ(meshes[7].mUVSets[9], (std::vector<UV>{{9, 0.5}}));
  EXPECT_EQ(meshes[7].mHoles, holes);
  EXPECT_EQ(meshes[5].mLines.size(), 1u);
  EXPECT_EQ(meshes[5].mPoints.size(), 1u);
  EXPECT_TRUE(meshes[5].mFaces.empty());
  EXPECT_EQ(meshes[9].mFaces.size(), 1u);
  EXPECT_EQ(meshes[4].mVertexNormals.size(), 4u);
}

// Test the hole list's reading: the faces after each group's outer face are
// holes, the outer faces are not.
TEST(Mesh, HoleListGroups) {
  std::vector<MeshFace> faces(5, MeshFace(IndexList{0, 1, 2}));
  const Mesh mesh("holes", kSquare, faces, IndexList{0, 1, 2, util::kNoIndex, 3, 4, util::kNoIndex});
  EXPECT_EQ(vrdtest::listedHoleFaces(mesh), (std::set<uint32_t>{1, 2, 4}));
  EXPECT_TRUE(vrdtest::checkMeshInvariants(mesh));
  const Mesh none("none", kSquare, faces, IndexList{0, util::kNoIndex});
  EXPECT_TRUE(vrdtest::listedHoleFaces(none).empty());
}

// Test the material run look-up.
TEST(Mesh, FaceMaterialIndex) {
  Mesh mesh("runs");
  EXPECT_EQ(mesh.faceMaterialIndex(5), 0u); // no list: the mesh material
  mesh.mMaterials = {mesh.mMaterial, mesh.mMaterial};
  mesh.mMaterialStarts = {0, 3};
  const uint32_t expected[] = {0, 0, 0, 1, 1, 1};
  for (uint32_t f = 0; f < 6; ++f)
    EXPECT_EQ(mesh.faceMaterialIndex(f), expected[f]) << f;
  mesh.mMaterialStarts = {2, 3}; // a first start above the face gives 0
  EXPECT_EQ(mesh.faceMaterialIndex(1), 0u);
  EXPECT_EQ(mesh.faceMaterialIndex(2), 0u);
  EXPECT_EQ(mesh.faceMaterialIndex(7), 1u);
}

// Test that copies and assignments never take lazy data, and that an
// assignment drops the target's.
TEST(Mesh, CopiesStartWithoutLazyData) {
  Mesh source("source", kSquare, {MeshFace(IndexList{0, 1, 2, 3})});
  source.mLazy.mBoundingBox.reset(new util::BoundingBox{0, 0, 0, 1, 1, 0});
  source.mLazy.mEdgeMap.reset(new util::EdgeUseMap{{1, 1}});
  source.mLazy.mClosedKnown = 1;
  source.mLazy.mOcclusionKeys.reset(new std::array<uint64_t, 5>{});

  const Mesh copy(source);
  EXPECT_FALSE(copy.mLazy.mBoundingBox);
  EXPECT_FALSE(copy.mLazy.mEdgeMap);
  EXPECT_FALSE(copy.mLazy.mOcclusionKeys);
  EXPECT_EQ(copy.mLazy.mClosedKnown, 0);
  EXPECT_EQ(copy.mVertexCoords, source.mVertexCoords);
  EXPECT_EQ(vrdtest::renderCorners(copy), vrdtest::renderCorners(source));

  Mesh target("target");
  target.mLazy.mBoundingBox.reset(new util::BoundingBox{});
  target.mLazy.mClosedKnown = 1;
  target.mLazy.mClosed = 1;
  target = source;
  EXPECT_FALSE(target.mLazy.mBoundingBox);
  EXPECT_EQ(target.mLazy.mClosedKnown, 0);
  EXPECT_EQ(target.mLazy.mClosed, 1); // the answer is kept, only marked unknown
  EXPECT_EQ(target.mName, "source");
  EXPECT_EQ(vrdtest::renderCorners(target), vrdtest::renderCorners(source));
  EXPECT_TRUE(source.mLazy.mBoundingBox); // the source keeps its own

  Mesh moved(std::move(target));
  EXPECT_EQ(moved.mVertexCoords, kSquare);
  EXPECT_EQ(target.mUVSets.size(), 10u);
  EXPECT_TRUE(vrdtest::checkMeshInvariants(target));
}

// Test that the invariant checker finds a broken mesh.
TEST(Mesh, InvariantCheckerFindsViolations) {
  const MeshFace quad(IndexList{0, 1, 2, 3});
  struct Row {
    const char* what;
    void (*breakIt)(Mesh&);
  } rows[] = {
      {"invariant 1", [](Mesh& m) { m.mFaces[0].mVertexIndices[2] = 4; }},
      {"invariant 2",
       [](Mesh& m) {
         m.mFaces[0].mNormalIndices = {0, 0, 0, 0};
       }},
      {"invariant 3", [](Mesh& m) { m.mFaces[0].mIndexLayers.fillLayer(0, 4, 0); }},
      {"invariant 3", [](Mesh& m) { m.mFaces[0].mTagSet = 0; }},
      {"invariant 4", [](Mesh& m) { m.mUVSets.pop_back(); }},
      {"invariant 5", [](Mesh& m) { m.mMaterials.push_back(m.mMaterial); }},
      {"invariant 6",
       [](Mesh& m) {
         m.mHoles = {0, 1};
       }},
      {"invariant 7",
       [](Mesh& m) {
         m.mVertexLayers = {{1, 2}};
       }},
      {"invariant 8", [](Mesh& m) { m.mLazy.mBoundingBox.reset(new util::BoundingBox{}); }},
      {"invariant 8", [](Mesh& m) { m.mLazy.mEdgeMap.reset(new util::EdgeUseMap{}); }},
  };
  for (const Row& row : rows) {
    Mesh mesh("broken", kSquare, {quad});
    ASSERT_TRUE(vrdtest::checkMeshInvariants(mesh));
    row.breakIt(mesh);
    const ::testing::AssertionResult result = vrdtest::checkMeshInvariants(mesh);
    EXPECT_FALSE(result) << row.what;
    EXPECT_NE(std::string(result.message()).find(row.what), std::string::npos) << result.message();
  }
}

// Test the face frames through the mesh and the strict plane distances.
TEST(Mesh, FaceFramesAndPlaneDistances) {
  Mesh mesh("frame", kSquare, {MeshFace(IndexList{0, 1, 2, 3})});
  mesh.mFaces[0].mNormal = V(0, 0, 1);
  util::Matrix<double> frame;
  Mesh::computeFaceFrame(frame, mesh, 0);
  EXPECT_EQ(V(frame.at(0, 0), frame.at(0, 1), frame.at(0, 2)), V(1, 0, 0));
  Mesh::computeFaceFrameAtCorner(frame, mesh, 0, -1);
  EXPECT_EQ(V(frame.at(0, 0), frame.at(0, 1), frame.at(0, 2)), V(0, -1, 0));

  std::vector<double> distances{7};
  Mesh::computePlaneDistances({{0, 0, 1e-9}, {0, 0, 1e-6}, {0, 0, -2}, {0, 0, 2e-6}}, {0, 0, 1, -1e-6}, distances,
                              1e-6);
  // |1e-9 - 1e-6| < 1e-6 gives 0; exactly 0 stays 0; a magnitude of 1e-6 is kept.
  EXPECT_EQ(distances, (std::vector<double>{0, 0, -2 - 1e-6, 2e-6 - 1e-6}));
}

} // namespace
