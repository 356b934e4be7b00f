//===- tests/codecs/unreal/BaseMaterialConverterTest.cpp - Standard parents ===//
//
// Materials as instances of the standard opaque and translucent parents:
// parent choice, properties in order (facade objects and the written scene
// against hand-written documents), luminance filters and channel textures.
//
//===----------------------------------------------------------------------===//
#include "codecs/unreal/BaseMaterialConverter.h"

#include "ConverterFixture.h"

#include "codecs/common/TextureConversions.h"

#include "vrdx/URI.h"

#include <cstring>
#include <tuple>

namespace {

namespace fs = std::filesystem;
using PF = vrdx::Texture::PixelFormat;
using TexturePtr = std::shared_ptr<vrdx::Texture>;
using MaterialPtr = std::shared_ptr<vrdx::Material>;
using Property = vrdtest::InstanceProperty;
using vrdtest::properties;

const char* const DOCUMENT_START =
    R"~(<?xml version="1.0" encoding="UTF-8"?><DatasmithScene name="scene" label="" format="vrd-datasmith-scene" version="1" )~"
    R"~(enterpriseVersion="vrd-datasmith-scene 1" host="" productName="" productVersion="" vendor="">)~";
const wchar_t* const OPAQUE = L"/DatasmithContent/Materials/StdOpaque/M_StdOpaque_POM.M_StdOpaque_POM";
const wchar_t* const TRANSLUCENT = L"/DatasmithContent/Materials/StdTranslucent/M_StdTranslucent.M_StdTranslucent";
const wchar_t* const TINT = L"(R=1.000000,G=0.000000,B=0.212231,A=1.000000)";

class UnrealBaseMaterialTest : public vrdtest::ConverterTest {
protected:
  /// A material with diffuse colour (1, 0, 0.5), metallic 0.25, roughness
  /// 0.5, no emissive colour, then \p fill.
  MaterialPtr material(const std::function<void(vrdx::MaterialBuilder&)>& fill) {
    return vrdtest::makeMaterial([&](vrdx::MaterialBuilder& b) {
      b.diffuseColor({1.0, 0.0, 0.5});
      b.emissiveColor({0.0, 0.0, 0.0});
      b.setFloat(L"metallic", 0.25);
      b.setFloat(L"roughness", 0.5);
      fill(b);
    });
  }
  unreal::ds::TSharedRef<unreal::ds::IDatasmithMaterialInstanceElement> convert(const MaterialPtr& m,
                                                                               const wchar_t* name = L"MI_m") {
    auto element = mConverter->convert(m, {0}, name, false, 4);
    mScene->AddMaterial(element);
    auto instance = std::dynamic_pointer_cast<unreal::ds::IDatasmithMaterialInstanceElement>(element);
    EXPECT_TRUE(instance);
    return instance;
  }
  static std::vector<Property> commonProperties() {
    return {{L"TintColor", 1, TINT}, {L"MetallicAmount", 2, L"0.25"}, {L"RoughnessAmount", 2, L"0.5"},
            {L"NormalMapAmount", 2, L"1.0"}};
  }
};

// Test the translucent parent: opacity below 1 and no diffuse texture on the
// input, with no texture property even for a normal map; an opacity map
// without a diffuse map stays translucent though the merge gives it one.
TEST_F(UnrealBaseMaterialTest, Translucent) {
  VRD_REQUIRE_PYTHON_MODULE("lxml", "python3-lxml");
  const TexturePtr normal = fileTexture("bumps.png", PF::RGB8, {128, 128, 255});
  const TexturePtr alpha = fileTexture("alpha.png", PF::GREY8, {100});
  const auto glass = convert(material([&](vrdx::MaterialBuilder& b) {
                               b.setFloat(L"opacity", 0.5);
                               vrdtest::setMap(b, L"normalMap", normal);
                             }),
                             L"MI_glass");
  EXPECT_STREQ(TRANSLUCENT, glass->GetCustomMaterialPathName());
  EXPECT_EQ(0, glass->GetQuality());
  EXPECT_EQ(4, glass->GetMaterialType());
  auto expected = commonProperties();
  expected.emplace_back(L"OpacityAndRefraction", 1, L"(R=0.500000,G=1.520000,B=5.000000,A=1.000000)");
  EXPECT_EQ(expected, properties(*glass));

  const MaterialPtr veil = material([&](vrdx::MaterialBuilder& b) {
    b.setFloat(L"opacity", 0.5);
    vrdtest::setMap(b, L"opacityMap", alpha);
  });
  ASSERT_TRUE(unreal::firstValidTexture(unreal::mergeDiffuseAndOpacity(veil)->diffuseMap()));
  EXPECT_STREQ(TRANSLUCENT, convert(veil, L"MI_veil")->GetCustomMaterialPathName());
  EXPECT_EQ(0, mScene->GetTexturesCount());
  EXPECT_FALSE(fs::exists(mAssetsPath));

  const std::string instance = std::string(R"~(customMaterialPath="/DatasmithContent/Materials/StdTranslucent/M_StdTranslucent.M_StdTranslucent">
  <KeyValueProperty name="TintColor" label="" type="1" value="(R=1.000000,G=0.000000,B=0.212231,A=1.000000)"/>
  <KeyValueProperty name="MetallicAmount" label="" type="2" value="0.25"/>
  <KeyValueProperty name="RoughnessAmount" label="" type="2" value="0.5"/>
  <KeyValueProperty name="NormalMapAmount" label="" type="2" value="1.0"/>
  <KeyValueProperty name="OpacityAndRefraction" label="" type="1" value="(R=0.500000,G=1.520000,B=5.000000,A=1.000000)"/>
 </MaterialInstance>)~");
  EXPECT_EQ("same\n", compareScene(std::string(DOCUMENT_START) +
                                   R"~(<MaterialInstance name="MI_glass" label="" materialType="4" quality="0" )~" +
                                   instance +
                                   R"~(<MaterialInstance name="MI_veil" label="" materialType="4" quality="0" )~" +
                                   instance + "</DatasmithScene>"));
}

// Test the opaque parent with a diffuse texture (opacity below 1 too): the
// colour map, no refraction, no luminance for a black emissive colour.
TEST_F(UnrealBaseMaterialTest, OpaqueWithDiffuse) {
  VRD_REQUIRE_PYTHON_MODULE("lxml", "python3-lxml");
  const TexturePtr brick = fileTexture("brick.png", PF::RGB8, {200, 100, 50});
  const auto wall = convert(material([&](vrdx::MaterialBuilder& b) {
                              b.setFloat(L"opacity", 0.5);
                              vrdtest::setMap(b, L"diffuseMap", brick);
                            }),
                            L"MI_wall");
  EXPECT_STREQ(OPAQUE, wall->GetCustomMaterialPathName());
  auto expected = commonProperties();
  expected.emplace_back(L"ColorMap", 4, L"T_brick");
  EXPECT_EQ(expected, properties(*wall));
  EXPECT_EQ("same\n", compareScene(std::string(DOCUMENT_START) + R"~(
 <Texture name="T_brick" label="" file="ASSETS/brick.png" textureMode="0" firstFlag="false" secondFlag="false" colorSpace="0"/>
 <MaterialInstance name="MI_wall" label="" materialType="4" quality="0" customMaterialPath="/DatasmithContent/Materials/StdOpaque/M_StdOpaque_POM.M_StdOpaque_POM">
  <KeyValueProperty name="TintColor" label="" type="1" value="(R=1.000000,G=0.000000,B=0.212231,A=1.000000)"/>
  <KeyValueProperty name="MetallicAmount" label="" type="2" value="0.25"/>
  <KeyValueProperty name="RoughnessAmount" label="" type="2" value="0.5"/>
  <KeyValueProperty name="NormalMapAmount" label="" type="2" value="1.0"/>
  <KeyValueProperty name="ColorMap" label="" type="4" value="T_brick"/>
 </MaterialInstance>
</DatasmithScene>)~"));
}

// Test the luminance pair: none for black, the white default for white, a
// tinted copy scaled by the largest component, a grey map as it is, and an
// RGBA8 map whose alpha bytes stay; tinted bytes never leave [0, 255].
TEST_F(UnrealBaseMaterialTest, Luminance) {
  const TexturePtr grey = fileTexture("glow.png", PF::GREY8, {90});
  const TexturePtr rgba = fileTexture("neon.png", PF::RGBA8, {10, 200, 100, 77});
  const struct {
    const char* what;
    std::vector<double> color;
    TexturePtr map;
    const wchar_t* amount;   // null: no luminance properties
    std::vector<uint8_t> pixel; // of the filter texture; empty: the map itself
  } cases[] = {
      {"black", {0, 0, 0}, nullptr, nullptr, {}},
      {"white", {1, 1, 1}, nullptr, L"1.0", {255, 255, 255}},
      {"orange", {0.8, 0.4, 0}, nullptr, L"0.8", {255, 127, 0}},
      {"grey map", {0.5, 0.2, 0.1}, grey, L"1.0", {}},
      {"rgba map", {1, 0.5, 0}, rgba, L"1.0", {10, 100, 0, 77}},
      // Factors above 1 (255 x 2, 255 x 3) are clamped to a byte.
      {"negative", {-1, -2, -3}, nullptr, L"-1.0", {255, 255, 255}},
  };
  int n = 0;
  for (const auto& c : cases) {
    const auto instance = convert(
        material([&](vrdx::MaterialBuilder& b) {
          b.emissiveColor(c.color);
          if (c.map)
            vrdtest::setMap(b, L"emissiveMap", c.map);
        }),
        (L"MI_" + std::to_wstring(n++)).c_str());
    auto props = properties(*instance);
    ASSERT_GE(props.size(), 4u) << c.what;
    props.erase(props.begin(), props.begin() + 4);
    if (c.amount == nullptr) {
      EXPECT_TRUE(props.empty()) << c.what;
      continue;
    }
    ASSERT_EQ(2u, props.size()) << c.what;
    EXPECT_EQ(L"LuminanceFilterMap", std::get<0>(props[0])) << c.what;
    EXPECT_EQ(4, std::get<1>(props[0])) << c.what;
    EXPECT_EQ(Property(L"LuminanceAmount", 2, c.amount), props[1]) << c.what;
    const TexturePtr filter = textureOfElement(std::get<2>(props[0]));
    ASSERT_TRUE(filter) << c.what;
    if (c.pixel.empty()) {
      EXPECT_TRUE(*c.map == *filter) << c.what;
      continue;
    }
    if (c.map)
      EXPECT_EQ(c.map->getWidth(), filter->getWidth()) << c.what;
    else
      EXPECT_EQ(64u, filter->getWidth()) << c.what;
    const std::vector<uint8_t> bytes = vrdtest::bytesOf(filter);
    ASSERT_EQ(filter->getWidth() * filter->getHeight() * c.pixel.size(), bytes.size()) << c.what;
    for (std::size_t i = 0; i < bytes.size(); ++i)
      ASSERT_EQ(c.pixel[i % c.pixel.size()], bytes[i]) << c.what << " byte " << i;
  }
  // White reuses the default texture itself.
  EXPECT_TRUE(mTextureNames.count({0, unreal::defaultWhiteEmissiveTexture()}));
}

// Test the channel textures: green of the roughness map, blue of the
// metallic map, each only when its map exists, GREY8 and named by the
// texture-name query; a flat float map gives zeros.
TEST_F(UnrealBaseMaterialTest, ChannelTextures) {
  const TexturePtr rgb = fileTexture("rm.png", PF::RGB8, {10, 20, 30});
  float flat[4] = {0.7f, 0.7f, 0.7f, 0.7f};
  std::vector<uint8_t> flatBytes(sizeof flat);
  std::memcpy(flatBytes.data(), flat, sizeof flat);
  const TexturePtr floats = vrdtest::makeTexture(L"memory:/flat.raw", 2, 2, PF::FLOAT32, flatBytes);
  const struct {
    const char* what;
    TexturePtr roughness, metallic;
    std::vector<Property> names; // texture properties after the four
    uint8_t roughnessByte, metallicByte;
  } cases[] = {
      {"roughness", rgb, nullptr, {{L"RoughnessMap", 4, L""}}, 20, 0},
      {"metallic", nullptr, rgb, {{L"MetallicMap", 4, L""}}, 0, 30},
      {"both", rgb, rgb, {{L"MetallicMap", 4, L""}, {L"RoughnessMap", 4, L""}}, 20, 30},
      {"flat float metallic", nullptr, floats, {{L"MetallicMap", 4, L""}}, 0, 0},
  };
  for (const auto& c : cases) {
    const MaterialPtr m = material([&](vrdx::MaterialBuilder& b) {
      if (c.roughness)
        vrdtest::setMap(b, L"roughnessMap", c.roughness);
      if (c.metallic)
        vrdtest::setMap(b, L"metallicMap", c.metallic);
    });
    const auto [roughness, metallic] = unreal::extractChannelTextures(*m);
    EXPECT_EQ(bool(c.roughness), bool(roughness)) << c.what;
    EXPECT_EQ(bool(c.metallic), bool(metallic)) << c.what;
    for (const auto& [t, byte, name] : {std::make_tuple(roughness, c.roughnessByte, L"roughnessMap"),
                                        std::make_tuple(metallic, c.metallicByte, L"metallicMap")}) {
      if (!t)
        continue;
      EXPECT_EQ(PF::GREY8, t->getFormat()) << c.what;
      EXPECT_EQ(name, t->getURI()->getQueryValue(vrdx::URI::QUERY_TEXTURE_NAME)) << c.what;
      EXPECT_EQ(std::vector<uint8_t>(4, byte), vrdtest::bytesOf(t)) << c.what;
    }
    auto props = properties(*convert(m));
    props.erase(props.begin(), props.begin() + 4);
    ASSERT_EQ(c.names.size(), props.size()) << c.what;
    for (std::size_t i = 0; i < props.size(); ++i) {
      EXPECT_EQ(std::get<0>(c.names[i]), std::get<0>(props[i])) << c.what;
      const TexturePtr t = textureOfElement(std::get<2>(props[i]));
      ASSERT_TRUE(t) << c.what;
      EXPECT_EQ(PF::GREY8, t->getFormat()) << c.what;
    }
  }
}

// Test the default texture builder: 64 x 64 RGB8 of one colour on a ".raw"
// memory URI named by the query.
TEST_F(UnrealBaseMaterialTest, DefaultTexture) {
  const TexturePtr t = unreal::createDefaultTexture({1, 2, 3}, L"x");
  EXPECT_EQ(64u, t->getWidth());
  EXPECT_EQ(64u, t->getHeight());
  EXPECT_EQ(PF::RGB8, t->getFormat());
  EXPECT_EQ(L".raw", t->getURI()->getExtension());
  EXPECT_EQ(L"x", t->getURI()->getQueryValue(vrdx::URI::QUERY_TEXTURE_NAME));
  const std::vector<uint8_t> bytes = vrdtest::bytesOf(t);
  ASSERT_EQ(12288u, bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i)
    ASSERT_EQ(i % 3 + 1, bytes[i]);
  const TexturePtr& white = unreal::defaultWhiteEmissiveTexture();
  EXPECT_EQ(&white, &unreal::defaultWhiteEmissiveTexture());
  EXPECT_EQ(L"defaultEmissiveTex", white->getURI()->getQueryValue(vrdx::URI::QUERY_TEXTURE_NAME));
  EXPECT_EQ(std::vector<uint8_t>(12288, 255), vrdtest::bytesOf(white));
}

} // namespace
