//===- tests/codecs/usd/USDTextureOutputTest.cpp - Textures of a run, delivered and packed ===//
#include "StartedCoreTmpDir.h"
#include "RecordingOutputCallbacks.h"

#include "codecs/usd/USDEncoderState.h"

#include "codecs/common/TestTextures.h"
#include "support/PythonOracle.h"

#include "vrd/AttributeMapBuilder.h"
#include "vrdx/VRDUtils.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <string>
#include <vector>

namespace {

using PF = vrdx::Texture::PixelFormat;
using Map = vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap>;

Map optionsOf(const wchar_t* fileType) {
  const vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder> builder(vrd::AttributeMapBuilder::create());
  builder->setString(L"baseName", L"city");
  builder->setString(L"fileType", fileType);
  return Map(builder->createAttributeMapAndReset());
}

std::string narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// A run with the core started and the fake texture encoders, TMPDIR fresh.
class USDTextureOutput : public usdtest::StartedCoreTmpDir {};

} // namespace

// Test USDC output with one layer, one prototype and one texture of 8 KiB delivered through a 4 KiB chunk: the
// host gets root, materials, prototype, layer and texture in this order, the texture last under
// "city/assets/textures/" with content type 3, in writes of 4, 4 and 0 KiB.
TEST_F(USDTextureOutput, TexturesArriveLastInChunks) {
  usdtest::RecordingOutputCallbacks callbacks;
  usd::USDEncoderState state(&callbacks);
  state.readOptions(*optionsOf(L"USDC"));
  state.setStreamChunkSize(4096);
  state.defineRootPrim();
  state.getMaterialsStage();
  state.getPrototypeLayer(vrdx::EncodePreparator::FinalizedInstance());
  state.getLayerStage(0);
  const auto wall = vrdtest::makeUniformTexture(L"file:/tex/wall.png", 64, 32, PF::RGBA8, {1, 2, 3, 4});
  const std::wstring name = state.exportTexture(wall);
  EXPECT_EQ(name, state.getTextureFileName(wall));
  state.finishOutput(*optionsOf(L"USDC"));

  const std::vector<std::string> names = {"city/city.usdc", "city/assets/materials.usdc", "city/assets/generated.usdc",
                                          "city/layers/unknown.usdc", "city/assets/textures/" + narrow(name)};
  const vrd::ContentType types[] = {vrd::CT_GEOMETRY, vrd::CT_MATERIAL, vrd::CT_GEOMETRY, vrd::CT_GEOMETRY,
                                    vrd::CT_TEXTURE};
  ASSERT_EQ(names.size(), callbacks.outputs.size());
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(names[i], narrow(callbacks.outputs[i].name));
    EXPECT_EQ(types[i], callbacks.outputs[i].contentType);
  }
  EXPECT_EQ((std::vector<size_t>{4096, 4096, 0}), callbacks.outputs[4].writes);
}

// Test that a USDZ package holds only layers and PNG or JPEG images: a TIFF-sourced texture is written as PNG, a
// JPEG one keeps its format; entries are the layers and "assets/textures/<name>".
TEST_F(USDTextureOutput, PackagesHoldOnlyPngAndJpeg) {
  VRD_REQUIRE_PYTHON();
  usdtest::RecordingOutputCallbacks callbacks;
  usd::USDEncoderState state(&callbacks);
  state.readOptions(*optionsOf(L"USDZ"));
  state.defineRootPrim();
  state.getMaterialsStage();
  const std::wstring tiff =
      state.exportTexture(vrdtest::makeUniformTexture(L"file:/tex/wall.tif", 2, 2, PF::RGB8, {1, 2, 3}));
  const std::wstring jpeg =
      state.exportTexture(vrdtest::makeUniformTexture(L"file:/tex/brick.jpg", 2, 2, PF::RGB8, {4, 5, 6}));
  EXPECT_EQ(L".png", tiff.substr(tiff.size() - 4));
  EXPECT_EQ(L".jpg", jpeg.substr(jpeg.size() - 4));
  state.finishOutput(*optionsOf(L"USDZ"));

  ASSERT_EQ(1u, callbacks.outputs.size());
  const std::string package = (tmp() / "delivered.usdz").string();
  std::ofstream(package, std::ios::binary) << callbacks.outputs[0].bytes;
  const std::pair<int, std::string> run = usdtest::runOracleScript(VRD_USDZ_CHECK_SCRIPT, {package});
  ASSERT_EQ(0, run.first) << run.second;
  const nlohmann::json read = nlohmann::json::parse(run.second);
  EXPECT_TRUE(read["testzip"].is_null());
  std::vector<std::string> entries;
  for (const nlohmann::json& entry : read["entries"]) {
    entries.push_back(entry["name"].get<std::string>());
    const std::string extension = entries.back().substr(entries.back().rfind('.'));
    EXPECT_TRUE(extension == ".usdc" || extension == ".usda" || extension == ".png" || extension == ".jpg" ||
                extension == ".jpeg")
        << entries.back();
  }
  ASSERT_EQ(4u, entries.size());
  EXPECT_EQ("city.usdc", entries[0]);
  EXPECT_EQ("assets/materials.usdc", entries[1]);
  EXPECT_EQ(2u, std::count(entries.begin() + 2, entries.end(), "assets/textures/" + narrow(tiff)) +
                    std::count(entries.begin() + 2, entries.end(), "assets/textures/" + narrow(jpeg)));
}
