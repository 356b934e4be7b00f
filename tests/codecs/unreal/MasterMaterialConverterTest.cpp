//===- tests/codecs/unreal/MasterMaterialConverterTest.cpp - Shaders' own parents ===//
//
// Materials of other shaders as instances of a parent named after the
// shader: the whole property list in order, "IsPbr" by the input's shader,
// clamped colours, the opacity source, transforms a shader lacks, the atlas
// path's direct textures, and the written scene against a hand-written
// document.
//
//===----------------------------------------------------------------------===//
#include "codecs/unreal/MasterMaterialConverter.h"

#include "ConverterFixture.h"

#include "codecs/common/TextureConversions.h"

#include "vrdx/ShaderBuilder.h"

#include <tuple>

namespace {

using PF = vrdx::Texture::PixelFormat;
using TexturePtr = std::shared_ptr<vrdx::Texture>;
using MaterialPtr = std::shared_ptr<vrdx::Material>;
using Entry = vrdtest::InstanceProperty;
using vrdtest::properties;

const wchar_t* const ORANGE = L"(R=1.000000,G=0.212231,B=0.000000,A=1.000000)";
const wchar_t* const RED = L"(R=1.000000,G=0.000000,B=0.000000,A=1.000000)";
const wchar_t* const BLACK = L"(R=0.000000,G=0.000000,B=0.000000,A=1.000000)";

class UnrealMasterMaterialTest : public vrdtest::ConverterTest {
protected:
  void SetUp() override {
    vrdtest::ConverterTest::SetUp();
    mMaster = std::make_unique<unreal::UnrealMasterMaterialConverter>(mScene, &mTextureNames, assetsText(),
                                                                      mPreparator, mElementSpace, mFileSpace);
  }
  /// Shader "MyShader", opacity 0.5, reflectivity 0.25, bump 2, shininess
  /// 10, metallic 0.75, roughness 0.125, diffuse (1, 0.5, 0), specular
  /// (1.5, 0, 0) (clamped, not wrapped), ambient and emissive black, then
  /// \p fill.
  static MaterialPtr material(const std::function<void(vrdx::MaterialBuilder&)>& fill = {}) {
    return vrdtest::makeMaterial([&](vrdx::MaterialBuilder& b) {
      b.shader(L"MyShader");
      b.setFloat(L"opacity", 0.5);
      b.setFloat(L"reflectivity", 0.25);
      b.setFloat(L"bumpValue", 2.0);
      b.setFloat(L"shininess", 10.0);
      b.setFloat(L"metallic", 0.75);
      b.setFloat(L"roughness", 0.125);
      b.diffuseColor({1.0, 0.5, 0.0});
      b.specularColor({1.5, 0.0, 0.0});
      b.ambientColor({0.0, 0.0, 0.0});
      b.emissiveColor({0.0, 0.0, 0.0});
      if (fill)
        fill(b);
    });
  }
  unreal::ds::TSharedRef<unreal::ds::IDatasmithMaterialInstanceElement> convert(const MaterialPtr& m, bool hasAtlas,
                                                                               const wchar_t* name = L"MI_m") {
    auto element = mMaster->convert(m, {0, 1}, name, hasAtlas, 2);
    auto instance = std::dynamic_pointer_cast<unreal::ds::IDatasmithMaterialInstanceElement>(element);
    EXPECT_TRUE(instance);
    return instance;
  }
  /// The scalar "OpacitySource" of \p instance.
  static std::wstring opacitySource(const unreal::ds::IDatasmithMaterialInstanceElement& instance) {
    for (const auto& [name, type, value] : properties(instance))
      if (name == L"OpacitySource")
        return value;
    return L"missing";
  }
  /// The ten amounts, thirty transform components of \p transforms (one
  /// row of five texts per map, in map order), the opacity source and the
  /// four colours.
  static std::vector<Entry> scalarsAndColors(const wchar_t* isPbr, const std::vector<std::vector<std::wstring>>& t,
                                             const wchar_t* source) {
    std::vector<Entry> list = {
        {L"Opacity", 2, L"0.5"},          {L"Reflectivity", 2, L"0.25"},   {L"BumpValue", 2, L"2.0"},
        {L"Shininess", 2, L"10.0"},       {L"IsPbr", 2, isPbr},            {L"Metallic", 2, L"0.75"},
        {L"Roughness", 2, L"0.125"},      {L"OcclusionMapChannel", 2, L"0.0"},
        {L"RoughnessMapChannel", 2, L"1.0"}, {L"MetallicMapChannel", 2, L"2.0"},
    };
    const wchar_t* const maps[] = {L"ColorMap", L"OpacityMap", L"MetallicMap", L"RoughnessMap", L"EmissiveMap",
                                   L"NormalMap"};
    const wchar_t* const suffixes[] = {L"SU", L"SV", L"TU", L"TV", L"RW"};
    for (std::size_t m = 0; m < 6; ++m)
      for (std::size_t s = 0; s < 5; ++s)
        list.emplace_back(std::wstring(maps[m]) + suffixes[s], 2, t[m][s]);
    list.emplace_back(L"OpacitySource", 2, source);
    list.emplace_back(L"Color", 1, ORANGE);
    list.emplace_back(L"Specular", 1, RED);
    list.emplace_back(L"Ambient", 1, BLACK);
    list.emplace_back(L"EmissiveColor", 1, BLACK);
    return list;
  }
  std::unique_ptr<unreal::UnrealMasterMaterialConverter> mMaster;
};

const std::vector<std::wstring> IDENTITY_ROW = {L"1.0", L"1.0", L"0.0", L"0.0", L"0.0"};
const std::vector<std::vector<std::wstring>> DEFAULT_TRANSFORMS(6, IDENTITY_ROW);

// Test the whole property list of a material with textures in every slot
// the master knows (one invalid): amounts, transforms as given (rotation in
// degrees), the opacity source, colours, then the textures that exist in
// their fixed order; the parent is the shader.
TEST_F(UnrealMasterMaterialTest, PropertyOrder) {
  const TexturePtr brick = fileTexture("brick.png", PF::RGBA8, {200, 100, 50, 128});
  const TexturePtr bumps = fileTexture("bumps.png", PF::RGB8, {128, 128, 255});
  const TexturePtr shine = fileTexture("shine.png", PF::GREY8, {77});
  const MaterialPtr m = material([&](vrdx::MaterialBuilder& b) {
    vrdtest::setMap(b, L"diffuseMap", brick);
    vrdtest::setMap(b, L"opacityMap", brick);
    vrdtest::setMap(b, L"bumpMap", bumps);
    vrdtest::setMap(b, L"normalMap", bumps);
    vrdtest::setMap(b, L"specularMap", shine);
    vrdtest::setMap(b, L"metallicMap", shine);
    vrdtest::setMap(b, L"roughnessMap", vrdtest::invalidTexture());
    vrdtest::setMap(b, L"occlusionMap", shine);
    vrdtest::setMap(b, L"emissiveMap", brick);
    b.setFloatArray(L"colormapTrafo", {2, 3, 0.5, 0.25, 90});
    b.setFloatArray(L"normalmapTrafo", {1, 1, 0, 0, 45});
  });
  const auto instance = convert(m, false);
  EXPECT_STREQ(L"MI_m", instance->GetName());
  EXPECT_STREQ(L"MyShader", instance->GetCustomMaterialPathName());
  EXPECT_EQ(0, instance->GetQuality());
  EXPECT_EQ(4, instance->GetMaterialType());

  auto transforms = DEFAULT_TRANSFORMS;
  transforms[0] = {L"2.0", L"3.0", L"0.5", L"0.25", L"90.0"};
  transforms[5] = {L"1.0", L"1.0", L"0.0", L"0.0", L"45.0"};
  auto expected = scalarsAndColors(L"0.0", transforms, L"1.0");
  // The RGBA8 diffuse that is its own opacity map is not merged: colour,
  // opacity and emissive share one element.
  for (const auto& [key, element] :
       {std::make_pair(L"ColorMap", L"T_brick"), std::make_pair(L"BumpMap", L"T_bumps"),
        std::make_pair(L"NormalMap", L"T_bumps_1"), std::make_pair(L"SpecularMap", L"T_shine"),
        std::make_pair(L"OpacityMap", L"T_brick"), std::make_pair(L"MetallicMap", L"T_shine"),
        std::make_pair(L"OcclusionMap", L"T_shine"), std::make_pair(L"EmissiveMap", L"T_brick")})
    expected.emplace_back(key, 4, element);
  const auto actual = properties(*instance);
  ASSERT_EQ(expected.size(), actual.size());
  for (std::size_t i = 0; i < actual.size(); ++i)
    EXPECT_EQ(expected[i], actual[i]) << i;
  EXPECT_EQ(4, mScene->GetTexturesCount());
  EXPECT_EQ(4u, mTextureNames.size());
}

// Test "IsPbr" from the input material's shader and the parent from the
// working one, and colours clamped at the table's ends.
TEST_F(UnrealMasterMaterialTest, ShaderAndColours) {
  const auto custom = convert(material(), false);
  EXPECT_EQ(scalarsAndColors(L"0.0", DEFAULT_TRANSFORMS, L"0.0"), properties(*custom));

  const auto pbr = convert(material([](vrdx::MaterialBuilder& b) { b.shader(L"PlenwickPBRShader"); }), false);
  EXPECT_STREQ(L"PlenwickPBRShader", pbr->GetCustomMaterialPathName());
  EXPECT_EQ(scalarsAndColors(L"1.0", DEFAULT_TRANSFORMS, L"0.0"), properties(*pbr));
  for (const auto* shader : {L"PlenwickShader", L"plenwickpbrshader"})
    EXPECT_EQ(Entry(L"IsPbr", 2, L"0.0"),
              properties(*convert(material([&](vrdx::MaterialBuilder& b) { b.shader(shader); }), false))[4]);

  // Wrapping would take 1.5 to entry 126 and -0.5 to entry 129.
  const auto bright = convert(material([](vrdx::MaterialBuilder& b) { b.ambientColor({1.5, -0.5, 2.0}); }), false);
  EXPECT_EQ(Entry(L"Ambient", 1, L"(R=1.000000,G=0.000000,B=1.000000,A=1.000000)"), properties(*bright)[43]);
  EXPECT_EQ(0, mScene->GetTexturesCount());
}

// Test the opacity source: RGBA8 is 1, RGB8 and GREY8 0 as given in an
// atlas; without atlas the merge makes every opacity texture RGBA8; none is
// 0. In an atlas every texture is a new element, the cache untouched.
TEST_F(UnrealMasterMaterialTest, OpacitySourceAndAtlas) {
  const struct {
    PF format;
    std::vector<uint8_t> pixel;
    const wchar_t* atlas;
    const wchar_t* merged;
  } cases[] = {
      {PF::RGBA8, {1, 2, 3, 4}, L"1.0", L"1.0"},
      {PF::RGB8, {1, 2, 3}, L"0.0", L"1.0"},
      {PF::GREY8, {9}, L"0.0", L"1.0"},
  };
  int n = 0;
  for (const auto& c : cases) {
    const TexturePtr alpha = fileTexture("alpha" + std::to_string(n++) + ".png", c.format, c.pixel);
    const MaterialPtr m = material([&](vrdx::MaterialBuilder& b) { vrdtest::setMap(b, L"opacityMap", alpha); });
    const int before = mScene->GetTexturesCount();
    const std::size_t cached = mTextureNames.size();
    const auto atlas = convert(m, true);
    EXPECT_EQ(c.atlas, opacitySource(*atlas)) << n;
    const Entry last = properties(*atlas).back();
    EXPECT_EQ(L"OpacityMap", std::get<0>(last)) << n;
    EXPECT_EQ(L"T_alpha" + std::to_wstring(n - 1), std::get<2>(last)) << n;
    EXPECT_EQ(before + 1, mScene->GetTexturesCount()) << n;
    EXPECT_EQ(cached, mTextureNames.size()) << n;
    // Asked again: another element for the same texture.
    EXPECT_NE(std::get<2>(last), std::get<2>(properties(*convert(m, true)).back())) << n;
    EXPECT_EQ(before + 2, mScene->GetTexturesCount()) << n;

    EXPECT_EQ(c.merged, opacitySource(*convert(m, false))) << n;
  }
  EXPECT_EQ(L"0.0", opacitySource(*convert(material(), false)));
}

// Test a shader of its own that sets one transform: the others read the
// identity (1, 1, 0, 0, 0), which also stands in for a transform key a
// shader lacks instead of components of an empty array.
TEST_F(UnrealMasterMaterialTest, MissingTransforms) {
  vrdx::ShaderBuilder shaderBuilder;
  shaderBuilder.setName(L"Sparse");
  shaderBuilder.addKey(L"colormapTrafo", vrdx::Shader::KT_FLOAT, 5);
  vrdx::MaterialBuilder builder(shaderBuilder.createShared());
  builder.setFloatArray(L"colormapTrafo", {4, 5, 0.5, 0.25, 30});
  const MaterialPtr m = builder.createShared();
  const auto instance = convert(m, false);
  EXPECT_STREQ(L"Sparse", instance->GetCustomMaterialPathName());
  const auto list = properties(*instance);
  ASSERT_GE(list.size(), 40u);
  std::vector<std::wstring> values;
  for (std::size_t i = 10; i < 40; ++i)
    values.push_back(std::get<2>(list[i]));
  std::vector<std::wstring> expected = {L"4.0", L"5.0", L"0.5", L"0.25", L"30.0"};
  for (int map = 1; map < 6; ++map)
    expected.insert(expected.end(), IDENTITY_ROW.begin(), IDENTITY_ROW.end());
  EXPECT_EQ(expected, values);
}

// Test the written scene of an instance with a memory colour texture
// against a hand-written document; the texture file exists and decodes.
TEST_F(UnrealMasterMaterialTest, Scene) {
  VRD_REQUIRE_PYTHON_MODULE("lxml", "python3-lxml");
  VRD_REQUIRE_PYTHON_MODULE("PIL", "python3-pil");
  std::unique_ptr<uint8_t[]> bytes(new uint8_t[2 * 1 * 3]{200, 100, 50, 1, 2, 3});
  const TexturePtr wall = common::createRawTexture(bytes, 2, 1, PF::RGB8, L"wall");
  mScene->AddMaterial(convert(material([&](vrdx::MaterialBuilder& b) { vrdtest::setMap(b, L"diffuseMap", wall); }),
                              false, L"MI_wall"));
  std::string document =
      R"~(<?xml version="1.0" encoding="UTF-8"?><DatasmithScene name="scene" label="" format="vrd-datasmith-scene" version="1" enterpriseVersion="vrd-datasmith-scene 1" host="" productName="" productVersion="" vendor="">
 <Texture name="T_wall" label="" file="ASSETS/wall.jpg" textureMode="0" firstFlag="false" secondFlag="false" colorSpace="0"/>
 <MaterialInstance name="MI_wall" label="" materialType="4" quality="0" customMaterialPath="MyShader">)~";
  auto entries = scalarsAndColors(L"0.0", DEFAULT_TRANSFORMS, L"0.0");
  entries.emplace_back(L"ColorMap", 4, L"T_wall");
  for (const auto& [name, type, value] : entries)
    document += "\n  <KeyValueProperty name=\"" + util::toUTF8FromUTF16(name) + "\" label=\"\" type=\"" +
                std::to_string(type) + "\" value=\"" + util::toUTF8FromUTF16(value) + "\"/>";
  document += "\n </MaterialInstance>\n</DatasmithScene>";
  EXPECT_EQ("same\n", compareScene(document));
  const std::string file = util::toOSNarrowFromUTF16(mScene->GetTexture(0)->GetFile());
  EXPECT_EQ("2 1 RGB\n", vrdtest::runPython("from PIL import Image\nim = Image.open('" + file +
                                             "')\nprint(im.width, im.height, im.mode)\n"));
}

} // namespace
