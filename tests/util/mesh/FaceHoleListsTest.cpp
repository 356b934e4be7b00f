//===- tests/util/mesh/FaceHoleListsTest.cpp - Hole lists, material groups ===//
#include "util/FaceHoleMap.h"
#include "util/Mesh.h"
#include "util/Shader.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

constexpr uint32_t kEnd = util::kNoIndex;

// Test reading a hole list into the map and writing it back: a group
// without holes makes no entry and disappears.
TEST(FaceHoleLists, ReadAndWriteBack) {
  const util::FaceHoleMap map(util::IndexList{3, 5, 6, kEnd, 7, kEnd});
  ASSERT_EQ(1u, map.mHolesOf.size());
  EXPECT_EQ((util::IndexList{5, 6}), map.mHolesOf.at(3));
  for (uint32_t face : {5u, 6u})
    EXPECT_TRUE(map.isHole(face)) << face;
  for (uint32_t face : {3u, 7u, 4u})
    EXPECT_FALSE(map.isHole(face)) << face;
  EXPECT_EQ(nullptr, map.getHoles(7));
  util::IndexList out{1, 2};
  util::FaceHoleMap::writeHoleList(map.mHolesOf, out);
  EXPECT_EQ((util::IndexList{3, 5, 6, kEnd}), out);
}

// Test the material of a face with runs starting at faces 0, 4 and 9, with
// one entry, and with none.
TEST(FaceHoleLists, FindFaceGroup) {
  util::Mesh mesh("m");
  mesh.mFaces.resize(13);
  std::vector<util::Material> materials;
  for (const wchar_t* name : {L"first", L"second", L"third"}) {
    materials.emplace_back(util::Shader::getDefaultShader());
    materials.back().name(name);
  }
  mesh.mMaterial.name(L"own");
  EXPECT_EQ(mesh.mMaterial, mesh.findFaceGroup(5));
  mesh.mMaterials = {materials[1]};
  mesh.mMaterialStarts = {3};
  EXPECT_EQ(materials[1], mesh.findFaceGroup(0));
  mesh.mMaterials = materials;
  mesh.mMaterialStarts = {0, 4, 9};
  const std::pair<uint32_t, int> cases[] = {{0, 0}, {3, 0}, {4, 1}, {8, 1}, {9, 2}, {12, 2}};
  for (const auto& [face, material] : cases)
    EXPECT_EQ(materials[material], mesh.findFaceGroup(face)) << face;
}

} // namespace
