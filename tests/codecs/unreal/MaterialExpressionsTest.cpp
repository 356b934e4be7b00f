//===- tests/codecs/unreal/MaterialExpressionsTest.cpp - Expression pieces -===//
//
// The expression building blocks as the element lists them: creation order,
// kinds, names, paths, values and every input's source, for the transform
// graph, the UV switches and the single constants; the default textures.
//
//===----------------------------------------------------------------------===//
#include "codecs/unreal/MaterialExpressions.h"
#include "codecs/unreal/MaterialUtilities.h"

#include "ConverterFixture.h"
#include "ExpressionListing.h"

#include "vrdx/URI.h"

#include <sstream>

namespace {

using PF = vrdx::Texture::PixelFormat;
using unreal::ds::EDatasmithMaterialExpressionType;
using unreal::ds::IDatasmithUEPbrMaterialElement;
using vrdtest::describe;
using vrdtest::describeFrom;
using vrdtest::transformGraph;

class UnrealExpressionsTest : public vrdtest::ConverterTest {
protected:
  unreal::PbrMaterialRef mMaterial = unreal::ds::FDatasmithSceneFactory::CreateUEPbrMaterial(L"M_test");
};

// Test the transform graph step by step: creation order, the three function
// paths, the constants (rotation in turns) and every input's source and
// output; the identity and a short array build the whole graph too.
TEST_F(UnrealExpressionsTest, TransformedUV) {
  const struct {
    std::vector<double> transform;
    std::vector<std::wstring> values; // su, sv, tu, tv, rw as stored
  } cases[] = {
      {{2, 3, 0.5, 0.25, 90}, {L"2", L"3", L"0.5", L"0.25", L"0.25"}},
      {{1, 1, 0, 0, 0}, {L"1", L"1", L"0", L"0", L"0"}},
      {{2}, {L"2", L"1", L"0", L"0", L"0"}},
      {{}, {L"1", L"1", L"0", L"0", L"0"}},
  };
  for (const auto& c : cases) {
    const auto m = unreal::ds::FDatasmithSceneFactory::CreateUEPbrMaterial(L"M");
    auto* coordinates = unreal::addTextureCoordinate(m, 0);
    auto* result = unreal::buildTransformedUV(m, coordinates, L"ColorMap", c.transform);
    ASSERT_EQ(20, m->GetExpressionsCount());
    EXPECT_EQ(m->GetExpression(19), result);
    EXPECT_EQ(L"TextureCoordinate|||0|", describe(*m, 0)) << c.transform.size();
    EXPECT_EQ(transformGraph(1, 0, L"ColorMap", c.values), describeFrom(*m, 1)) << c.transform.size();
  }
}

// Test the colour map's switch: channel 0 unless channel 1 exists and the
// colour texture is not the diffuse map's first entry.
TEST_F(UnrealExpressionsTest, DiffuseUV) {
  const auto material = vrdtest::makeMaterial(
      [](vrdx::MaterialBuilder& b) { b.setFloatArray(L"colormapTrafo", {2, 3, 0.5, 0.25, 90}); });
  const struct {
    unreal::ChannelSet channels;
    bool colorMapFirst;
    const wchar_t* used;
  } cases[] = {
      {{0}, false, L"true"}, {{0}, true, L"true"},    {{0, 2}, false, L"true"},
      {{0, 1}, false, L"false"}, {{0, 1}, true, L"true"}, {{1}, false, L"false"},
  };
  for (const auto& c : cases) {
    const auto m = unreal::ds::FDatasmithSceneFactory::CreateUEPbrMaterial(L"M");
    auto* result = unreal::buildDiffuseUV(m, *material, c.colorMapFirst, c.channels);
    std::vector<std::wstring> expected = {L"TextureCoordinate|||0|", L"TextureCoordinate|||1|",
                                          L"ConstantBool|DiffuseMapUVUsed||" + std::wstring(c.used) + L"|",
                                          L"Generic||StaticSwitch||0.0,1.0,2.0"};
    const auto graph = transformGraph(4, 3, L"ColorMap", {L"2", L"3", L"0.5", L"0.25", L"0.25"});
    expected.insert(expected.end(), graph.begin(), graph.end());
    EXPECT_EQ(expected, describeFrom(*m, 0)) << c.used;
    EXPECT_EQ(m->GetExpression(m->GetExpressionsCount() - 1), result);
  }
}

// Test the five maps' switches: own channel, boolean name and prefix, true
// only when the channel set holds the map's channel.
TEST_F(UnrealExpressionsTest, MapUV) {
  const struct {
    unreal::UVMap map;
    int channel;
    const wchar_t* boolName;
    const wchar_t* prefix;
  } rows[] = {
      {unreal::UVMap::Normal, 2, L"CustomNormalMapUVUsed", L"NormalMap"},
      {unreal::UVMap::Opacity, 3, L"CustomOpacityMapUVUsed", L"OpacityMap"},
      {unreal::UVMap::Emissive, 4, L"CustomEmissiveMapUVUsed", L"EmissiveMap"},
      {unreal::UVMap::Roughness, 6, L"CustomRoughnessMapUVUsed", L"RoughnessMap"},
      {unreal::UVMap::Metallic, 7, L"CustomMetallicMapUVUsed", L"MetallicMap"},
  };
  for (const auto& r : rows)
    for (const bool present : {false, true}) {
      const unreal::ChannelSet channels = present ? unreal::ChannelSet{0, r.channel} : unreal::ChannelSet{0};
      const auto m = unreal::ds::FDatasmithSceneFactory::CreateUEPbrMaterial(L"M");
      unreal::buildMapUV(m, r.map, channels, {1, 1, 0, 0, 0});
      std::vector<std::wstring> expected = {
          L"TextureCoordinate|||" + std::to_wstring(r.channel) + L"|",
          L"ConstantBool|" + std::wstring(r.boolName) + L"||" + (present ? L"true" : L"false") + L"|",
          L"TextureCoordinate|||0|", L"Generic||StaticSwitch||0.0,2.0,1.0"};
      const auto graph = transformGraph(4, 3, r.prefix, {L"1", L"1", L"0", L"0", L"0"});
      expected.insert(expected.end(), graph.begin(), graph.end());
      EXPECT_EQ(expected, describeFrom(*m, 0)) << r.channel << present;
    }
}

// Test the single constants and the texture sampler: the colour's table
// entries (clamped) with alpha 1, a scalar in single precision, a named
// boolean, and a sampler naming its texture element.
TEST_F(UnrealExpressionsTest, Constants) {
  const auto& table = unreal::ds::FLinearColor::sRGBToLinearTable;
  auto* colour = unreal::addColorParameter(mMaterial, {1.0, 0.5, 0.0}, L"Tint");
  EXPECT_EQ(EDatasmithMaterialExpressionType::ConstantColor, colour->GetExpressionType());
  EXPECT_STREQ(L"Tint", colour->GetName());
  EXPECT_EQ(table[255], colour->GetColor().R);
  EXPECT_EQ(table[127], colour->GetColor().G);
  EXPECT_EQ(table[0], colour->GetColor().B);
  EXPECT_EQ(1.0f, colour->GetColor().A);
  auto* bright = unreal::addColorParameter(mMaterial, {1.5, -0.1, 0.2}, L"");
  EXPECT_EQ(table[255], bright->GetColor().R);
  EXPECT_EQ(table[0], bright->GetColor().G);
  EXPECT_EQ(table[51], bright->GetColor().B);
  EXPECT_THROW(unreal::addColorParameter(mMaterial, {1.0}, L""), std::invalid_argument);

  auto* scalar = unreal::addScalarParameter(mMaterial, 0.1, L"Amount");
  EXPECT_EQ(EDatasmithMaterialExpressionType::ConstantScalar, scalar->GetExpressionType());
  EXPECT_EQ(0.1f, scalar->GetScalar());
  EXPECT_STREQ(L"Amount", scalar->GetName());
  auto* flag = unreal::addBoolParameter(mMaterial, true, L"Flag");
  EXPECT_EQ(L"ConstantBool|Flag||true|", describe(*mMaterial, mMaterial->GetExpressionIndex(flag)));
  auto* coordinate = unreal::addTextureCoordinate(mMaterial, 5);
  EXPECT_EQ(5, coordinate->GetCoordinateIndex());

  const std::filesystem::path source = mRoot.path() / "brick.png";
  std::ofstream(source) << "png";
  const auto file = vrdtest::makeUniformTexture(L"file:" + util::toUTF16FromOSNarrow(source.string()), 2, 2,
                                                PF::RGB8, {1, 2, 3});
  auto* sampler = unreal::addTextureExpression(*mConverter, mMaterial, file, L"NormalMap", 0, 1);
  EXPECT_EQ(EDatasmithMaterialExpressionType::Texture, sampler->GetExpressionType());
  EXPECT_STREQ(L"NormalMap", sampler->GetName());
  EXPECT_STREQ(L"T_brick", sampler->GetTexturePathName());
  ASSERT_EQ(1, mScene->GetTexturesCount());
  EXPECT_EQ(3, mScene->GetTexture(0)->GetTextureMode());
  EXPECT_TRUE(mScene->GetTexture(0)->GetFirstFlagSetting());
  EXPECT_EQ(1u, mTextureNames.size());
}

// Test the four default textures: size, format, bytes and name; the black
// emissive default is not the base materials' white one.
TEST_F(UnrealExpressionsTest, DefaultTextures) {
  const struct {
    const std::shared_ptr<vrdx::Texture>& texture;
    const wchar_t* name;
    PF format;
    std::vector<uint8_t> pixel;
  } cases[] = {
      {unreal::defaultDiffuseTexture(), L"defaultDiffuseTex", PF::RGBA8, {255, 255, 255, 255}},
      {unreal::defaultNormalTexture(), L"defaultNormalTex", PF::RGB8, {128, 128, 255}},
      {unreal::defaultMetallicRoughnessTexture(), L"defaultMetallicRoughnessTex", PF::RGB8, {0, 255, 255}},
      {unreal::defaultEmissiveTexture(), L"defaultEmissiveTex", PF::RGB8, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    const auto& t = c.texture;
    EXPECT_EQ(64u, t->getWidth());
    EXPECT_EQ(64u, t->getHeight());
    EXPECT_EQ(c.format, t->getFormat());
    EXPECT_EQ(L".raw", t->getURI()->getExtension());
    EXPECT_EQ(c.name, t->getURI()->getQueryValue(vrdx::URI::QUERY_TEXTURE_NAME));
    const std::vector<uint8_t> bytes = vrdtest::bytesOf(t);
    ASSERT_EQ(64u * 64u * c.pixel.size(), bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i)
      ASSERT_EQ(c.pixel[i % c.pixel.size()], bytes[i]) << util::toUTF8FromUTF16(c.name) << " byte " << i;
    EXPECT_EQ(&t, &c.texture);
  }
  EXPECT_EQ(&unreal::defaultDiffuseTexture(), &unreal::makeColorTexture(L"defaultDiffuseTex", {255, 255, 255, 255}));
  EXPECT_NE(unreal::defaultEmissiveTexture(), unreal::defaultWhiteEmissiveTexture());
  EXPECT_FALSE(*unreal::defaultEmissiveTexture() == *unreal::defaultWhiteEmissiveTexture());
  // Both under one name become two texture elements.
  const std::wstring black = mConverter->exportTexture(unreal::defaultEmissiveTexture(), L"EmissiveMap", 0, 0);
  const std::wstring white = mConverter->exportTexture(unreal::defaultWhiteEmissiveTexture(), L"EmissiveMap", 0, 0);
  EXPECT_NE(black, white);
  EXPECT_EQ(2, mScene->GetTexturesCount());
}

} // namespace
