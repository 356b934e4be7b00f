//===- tests/core/shapeops/InsertEndToEndTest.cpp - Insertion through vrd::generate ===//
//
// The rules of tests/data/srb/Insert.java over the 4 x 6 footprint: an OBJ
// box of 1 x 2 x 3 from the resolve map, textured with an RGBA image; a
// sized cylinder primitive; a key the resolve map lacks; the box laid along
// the footprint's unit uv cells, and a uv set that does not exist. The codecs
// plug-in decodes the asset and the images and writes the OBJ file with its
// material library; libassimp reads the OBJ back.
//
//===----------------------------------------------------------------------===//
#include "FootprintGeneration.h"

#include "support/BuildTree.h"
#include "support/TestFiles.h"
#include "support/TinyPng.h"

#include "util/StringConversion.h"

#include "vrd/Init.h"
#include "vrdx/VRDUtils.h"

#include <assimp/Importer.hpp>
#include <assimp/mesh.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {

/// min x, y, z, max x, y, z.
using Box = std::array<double, 6>;

std::string pngOf(int channels) {
  return vrdtest::tinyPng(channels);
}

// Texture coordinates too: the encoder names a map only for meshes that
// have them.
const std::string kBox = "v 0 0 0\nv 1 0 0\nv 1 2 0\nv 0 2 0\nv 0 0 3\nv 1 0 3\nv 1 2 3\nv 0 2 3\n"
                         "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
                         "f 1/1 4/2 3/3 2/4\nf 5/1 6/2 7/3 8/4\nf 1/1 2/2 6/3 5/4\nf 4/1 8/2 7/3 3/4\n"
                         "f 1/1 5/2 8/3 4/4\nf 2/1 3/2 7/3 6/4\n";

class InsertEndToEnd : public ::testing::Test {
protected:
  void SetUp() override {
    vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
    mRuntime = vrdtest::initWithPlugins(status);
    ASSERT_EQ(vrd::STATUS_OK, status);
    mRule = vrdtest::readFile(std::string(VRD_TEST_SOURCE_DIR) + "/data/srb/Insert.srb");
    ASSERT_FALSE(mRule.empty());
  }

  std::map<std::wstring, std::string> generate(const wchar_t* rule) {
    vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
    auto blocks = vrdtest::generateFootprint(mRule, L"bin/Insert.srb", rule, 0,
                                             {L"com.ostrell.vrd.codecs.OBJEncoder", L"com.ostrell.vrd.core.SRLErrorEncoder"},
                                             status, {{L"assets/box.obj", L".obj", &kBox},
                                                      {L"assets/rgba.png", L".png", &mRgba},
                                                      {L"assets/rgb.png", L".png", &mRgb}});
    EXPECT_EQ(vrd::STATUS_OK, status);
    return blocks;
  }

  /// The box libassimp reads from the OBJ block of \p blocks, written into
  /// a folder of its own with the other blocks.
  Box objBox(const std::map<std::wstring, std::string>& blocks, const std::string& name) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("vrd-insert-" + name + "-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(folder);
    std::filesystem::path obj;
    for (const auto& block : blocks) {
      const std::filesystem::path file = folder / std::filesystem::path(block.first).filename();
      std::ofstream(file, std::ios::binary) << block.second;
      if (file.extension() == ".obj")
        obj = file;
    }
    Box box{DBL_MAX, DBL_MAX, DBL_MAX, -DBL_MAX, -DBL_MAX, -DBL_MAX};
    EXPECT_FALSE(obj.empty()) << "no .obj block";
    Assimp::Importer importer;
    const aiScene* scene = obj.empty() ? nullptr : importer.ReadFile(obj.string(), 0);
    EXPECT_NE(nullptr, scene) << importer.GetErrorString();
    for (unsigned m = 0; scene != nullptr && m < scene->mNumMeshes; ++m)
      for (unsigned k = 0; k < scene->mMeshes[m]->mNumVertices; ++k) {
        const aiVector3D& p = scene->mMeshes[m]->mVertices[k];
        const double v[3] = {p.x, p.y, p.z};
        for (int a = 0; a < 3; ++a) {
          box[a] = std::min(box[a], v[a]);
          box[a + 3] = std::max(box[a + 3], v[a]);
        }
      }
    std::filesystem::remove_all(folder);
    return box;
  }

  static std::string blockEndingWith(const std::map<std::wstring, std::string>& blocks, const std::wstring& end) {
    for (const auto& block : blocks)
      if (block.first.size() >= end.size() && block.first.compare(block.first.size() - end.size(), end.size(), end) == 0)
        return block.second;
    return {};
  }

  vrdx::VRDUtils::ObjectPtr<const vrd::Object> mRuntime;
  std::string mRule;
  const std::string mRgba = pngOf(4);
  const std::string mRgb = pngOf(3);
};

void expectBox(const Box& actual, const Box& expected, double tolerance) {
  for (int k = 0; k < 6; ++k)
    EXPECT_NEAR(actual[k], expected[k], tolerance) << "bound " << k;
}

// Test Lot: the box stretched over the footprint, its height completed from
// its proportions (2 times the mean of 4 / 1 and 6 / 3), and the material
// library naming the RGBA image as colour and opacity map.
TEST_F(InsertEndToEnd, AssetStretchedOverTheFootprintWithItsTexture) {
  const auto blocks = generate(L"Default$Lot");
  expectBox(objBox(blocks, "lot"), {0, 0, 0, 4, 6, 6}, 1e-6);
  const std::string mtl = blockEndingWith(blocks, L".mtl");
  ASSERT_FALSE(mtl.empty()) << "no material library";
  // The encoder writes the texture under a name of its own; both maps name
  // that one file, which it writes beside the library.
  const auto mapOf = [&mtl](const std::string& key) {
    const size_t at = mtl.find("\n" + key + " ");
    if (at == std::string::npos)
      return std::string();
    const size_t start = at + key.size() + 2;
    return mtl.substr(start, mtl.find_first_of("\r\n", start) - start);
  };
  const std::string colour = mapOf("map_Kd");
  ASSERT_FALSE(colour.empty()) << mtl;
  EXPECT_EQ(mapOf("map_d"), colour) << mtl;
  EXPECT_FALSE(blockEndingWith(blocks, util::toUTF16FromUTF8(colour)).empty()) << colour;
}

// Test Cyl: the 16-sided cylinder of radius 1 and height 3 stands centred
// on the footprint, as wide as the 16-gon is across (2 cos(pi / 16));
// the encoder writes three decimals.
TEST_F(InsertEndToEnd, SizedCylinderCentredOnTheFootprint) {
  const double half = std::cos(M_PI / 16);
  expectBox(objBox(generate(L"Default$Cyl"), "cyl"), {2 - half, 0, 3 - half, 2 + half, 3, 3 + half}, 1e-3);
}

// Test Missing: the unknown asset is inserted and the host hears of the
// missing key once.
TEST_F(InsertEndToEnd, MissingAssetIsTheUnknownAssetWithOneAssetError) {
  const auto blocks = generate(L"Default$Missing");
  const Box box = objBox(blocks, "missing");
  EXPECT_LT(box[0], box[3]) << "some geometry";
  ASSERT_EQ(1u, blocks.count(L"SRLError.txt"));
  const std::string log = blocks.at(L"SRLError.txt");
  size_t count = 0;
  for (size_t at = log.find("AssetError"); at != std::string::npos; at = log.find("AssetError", at + 1))
    ++count;
  EXPECT_EQ(count, 1u) << log;
  EXPECT_NE(log.find("nothing.obj"), std::string::npos) << log;
}

// Test AlongUV: the box, normalised to its box, fills each unit uv cell of
// the 4 x 6 footprint and rises by the height 0.5, so the result covers the
// footprint; the error block stays empty.
TEST_F(InsertEndToEnd, AlongUVCoversTheFootprint) {
  const auto blocks = generate(L"Default$AlongUV");
  expectBox(objBox(blocks, "alonguv"), {0, 0, 0, 4, 0.5, 6}, 1e-3);
  ASSERT_EQ(1u, blocks.count(L"SRLError.txt"));
  EXPECT_EQ(blocks.at(L"SRLError.txt").find("insertAlongUV"), std::string::npos) << blocks.at(L"SRLError.txt");
}

// Test BadUVSet: uv set 10 is refused with a warning of the rule, and the
// footprint is written as it was.
TEST_F(InsertEndToEnd, AlongUVRefusesUVSetTen) {
  const auto blocks = generate(L"Default$BadUVSet");
  expectBox(objBox(blocks, "baduvset"), {0, 0, 0, 4, 0, 6}, 1e-3);
  ASSERT_EQ(1u, blocks.count(L"SRLError.txt"));
  EXPECT_NE(blocks.at(L"SRLError.txt").find("insertAlongUV operation: Illegal uvset 10! Keeping original geometry."),
            std::string::npos)
      << blocks.at(L"SRLError.txt");
}

} // namespace
