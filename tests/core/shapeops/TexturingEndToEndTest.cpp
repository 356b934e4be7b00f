//===- tests/core/shapeops/TexturingEndToEndTest.cpp - uv and colour through vrd::generate ===//
//
// The rule of tests/data/srb/Texturing.java projects the 4 x 6 footprint's
// scope xz plane with tiles of 2 x 3 and colours it "#ff8000"; the codecs
// plug-in's OBJ encoder writes the leaf with its material library, and
// libassimp reads both back from a folder.
//
//===----------------------------------------------------------------------===//
#include "FootprintGeneration.h"

#include "support/BuildTree.h"
#include "support/TestFiles.h"

#include "util/StringConversion.h"

#include "vrd/Init.h"
#include "vrdx/VRDUtils.h"

#include <assimp/Importer.hpp>
#include <assimp/material.h>
#include <assimp/mesh.h>
#include <assimp/scene.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

class TexturingEndToEnd : public ::testing::Test {
protected:
  void SetUp() override {
    vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
    mRuntime = vrdtest::initWithPlugins(status);
    ASSERT_EQ(vrd::STATUS_OK, status);
    mRule = vrdtest::readFile(std::string(VRD_TEST_SOURCE_DIR) + "/data/srb/Texturing.srb");
    ASSERT_FALSE(mRule.empty());
  }

  vrdx::VRDUtils::ObjectPtr<const vrd::Object> mRuntime;
  std::string mRule;
};

// Test the coordinates and the colour libassimp reads: the scope's box
// starts at the footprint's corner (0, 0, 0), so every corner (x, 0, z)
// has uv (x / 2, z / 3) within the encoder's uv precision, and the diffuse
// colour is (1, 128 / 255, 0).
TEST_F(TexturingEndToEnd, UVAndColourInTheObjFiles) {
  vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
  const auto blocks = vrdtest::generateFootprint(mRule, L"bin/Texturing.srb", L"Default$Lot", 0,
                                                 {L"com.ostrell.vrd.codecs.OBJEncoder"}, status);
  EXPECT_EQ(vrd::STATUS_OK, status);
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() /
      ("vrd-texturing-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  std::filesystem::create_directories(folder);
  std::filesystem::path obj;
  for (const auto& block : blocks) {
    const std::filesystem::path file = folder / std::filesystem::path(block.first).filename();
    std::ofstream(file, std::ios::binary) << block.second;
    if (file.extension() == ".obj")
      obj = file;
  }
  ASSERT_FALSE(obj.empty()) << "no .obj block";

  Assimp::Importer importer;
  const aiScene* scene = importer.ReadFile(obj.string(), 0);
  ASSERT_NE(nullptr, scene) << importer.GetErrorString();
  size_t corners = 0;
  for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
    const aiMesh& mesh = *scene->mMeshes[m];
    ASSERT_TRUE(mesh.HasTextureCoords(0));
    for (unsigned k = 0; k < mesh.mNumVertices; ++k, ++corners) {
      const aiVector3D& p = mesh.mVertices[k];
      const aiVector3D& uv = mesh.mTextureCoords[0][k];
      EXPECT_NEAR(p.x / 2, uv.x, 5e-7 + 1e-6) << k;
      EXPECT_NEAR(p.z / 3, uv.y, 5e-7 + 1e-6) << k;
    }
    aiColor3D diffuse;
    ASSERT_EQ(aiReturn_SUCCESS, scene->mMaterials[mesh.mMaterialIndex]->Get(AI_MATKEY_COLOR_DIFFUSE, diffuse));
    EXPECT_NEAR(1.0, diffuse.r, 1e-6);
    EXPECT_NEAR(0.501961, diffuse.g, 1e-6);
    EXPECT_NEAR(0.0, diffuse.b, 1e-6);
  }
  EXPECT_EQ(4u, corners);
  std::filesystem::remove_all(folder);
}

} // namespace
