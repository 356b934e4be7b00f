//===- tests/util/materials/LegacyTexturesTest.cpp - Maps by slot number --===//
//
// Installs the built-in shader as the process defaults: its own executable.
//
//===----------------------------------------------------------------------===//
#include "util/LegacyTextures.h"

#include "core/materials/PlenwickShader.h"
#include "support/Thrown.h"
#include "util/RuntimeErrorST.h"
#include "util/SimpleTexture.h"

#include <gtest/gtest.h>

namespace {

using util::Material;

class LegacyTextures : public ::testing::Test {
protected:
  static void SetUpTestSuite() { vrd::definePlenwickShader(); }
  static uint64_t key(const wchar_t* name) { return util::Shader::getDefaultShader().getKeyIndex(name); }
};

// Test the slot table: texture key, element, transform key and uv set.
TEST_F(LegacyTextures, SlotTable) {
  struct Row {
    const wchar_t* name;
    const wchar_t* textureKey;
    uint64_t element;
    const wchar_t* transformKey;
  };
  const Row rows[] = {
      {L"colormap", L"diffuseMap", 0, L"colormapTrafo"},
      {L"bumpmap", L"bumpMap", 0, L"bumpmapTrafo"},
      {L"dirtmap", L"diffuseMap", 1, L"dirtmapTrafo"},
      {L"specularmap", L"specularMap", 0, L"specularmapTrafo"},
      {L"opacitymap", L"opacityMap", 0, L"opacitymapTrafo"},
      {L"normalmap", L"normalMap", 0, L"normalmapTrafo"},
      {L"emissivemap", L"emissiveMap", 0, L"emissivemapTrafo"},
      {L"occlusionmap", L"occlusionMap", 0, L"occlusionmapTrafo"},
      {L"roughnessmap", L"roughnessMap", 0, L"roughnessmapTrafo"},
      {L"metallicmap", L"metallicMap", 0, L"metallicmapTrafo"},
  };
  const Material material(util::Shader::getDefaultShader());
  const std::vector<uint64_t>& ids = Material::getKeyIds(material.getValues());
  for (size_t slot = 0; slot < 10; ++slot) {
    const util::LegacyTextureSlot& s = util::getLegacyTextureSlot(slot);
    EXPECT_EQ(std::wstring(s.name), rows[slot].name);
    EXPECT_EQ(ids[s.textureKey], key(rows[slot].textureKey)) << slot;
    EXPECT_EQ(s.element, rows[slot].element) << slot;
    EXPECT_EQ(ids[s.transformKey], key(rows[slot].transformKey)) << slot;
    EXPECT_EQ(s.uvSet, slot);
  }
}

// Test that a material without own maps answers the shader's default element
// for every slot, and that keys or elements nobody holds answer no map.
TEST_F(LegacyTextures, DefaultsAndMissingElements) {
  const Material material(util::Shader::getDefaultShader());
  for (size_t slot = 0; slot < 10; ++slot) {
    const util::LegacyTextureSlot& s = util::getLegacyTextureSlot(slot);
    const uint64_t id = Material::getKeyIds(material.getValues())[s.textureKey];
    EXPECT_EQ(util::getLegacyTexture(material, slot), material.getDefaults().findTextures(id)[s.element]) << slot;
    EXPECT_EQ(util::getLegacyTexture(material, slot), vrd::getBuiltinEmptyTexture()) << slot;
  }
  EXPECT_EQ(util::lookupMaterialTexture(material, key(L"diffuseMap"), 2), nullptr);
  EXPECT_EQ(util::lookupMaterialTexture(material, key(L"opacity"), 0), nullptr);
}

// Test writing slot 0 into a material without own diffuse maps: both default
// elements are copied first, so the dirt map keeps its texture and URI; slot
// 2 writes element 1.
TEST_F(LegacyTextures, SettingCopiesTheArrayFirst) {
  Material material(util::Shader::getDefaultShader());
  const uint64_t diffuse = key(L"diffuseMap");
  const std::wstring dirtUri = material.getDefaults().findStrings(diffuse)[1];
  const auto atlas = std::make_shared<util::SimpleTexture>(L"memory://a.raw", 1, 1, 1, new uint8_t[1]{7});
  util::setLegacyTexture(material, 0, atlas);
  uint64_t count = 0;
  ASSERT_NE(material.getValues().findTextures(diffuse, &count), nullptr);
  ASSERT_EQ(count, 2u);
  EXPECT_EQ(util::getLegacyTexture(material, 0), atlas);
  EXPECT_EQ(material.findStrings(diffuse)[0], L"<generated texture atlas>");
  EXPECT_EQ(util::getLegacyTexture(material, 2), vrd::getBuiltinEmptyTexture());
  EXPECT_EQ(material.findStrings(diffuse)[1], dirtUri);

  util::setLegacyTexture(material, 2, atlas);
  EXPECT_EQ(material.findTextures(diffuse)[1], atlas);
  EXPECT_EQ(material.findStrings(diffuse)[1], L"<generated texture atlas>");
}

// Test that slot 10 is refused by both operations.
TEST_F(LegacyTextures, UnknownSlot) {
  Material material(util::Shader::getDefaultShader());
  EXPECT_EQ("unknown legacy texture 10",
            vrdtest::thrownText<util::RuntimeErrorST>([&] { util::getLegacyTexture(material, 10); }));
  EXPECT_EQ("unknown legacy texture 10",
            vrdtest::thrownText<util::RuntimeErrorST>([&] { util::setLegacyTexture(material, 10, nullptr); }));
}

} // namespace
