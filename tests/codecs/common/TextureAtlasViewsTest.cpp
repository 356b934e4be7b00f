//===- tests/codecs/common/TextureAtlasViewsTest.cpp ----------------------===//
#include "AtlasTestMaterials.h"
#include "TestTextures.h"
#include "support/TestLocales.h"

#include "codecs/common/TextureAtlasViews.h"

#include <gtest/gtest.h>

#include <locale>

using namespace common::TextureAtlas;
using vrdtest::bytesOf;
using vrdtest::makeMaterial;
using vrdtest::makeUniformTexture;
using vrdtest::setMap;
using vrdx::Texture;

namespace {

// The tests build a material with makeMaterial, turn it into texture views with
// createMaterialViews and check size, format, name, default flag and pixels of the view in a given
// slot; the cut test wraps an identity view instead. A view answers in two ways, by pixel()
// without rendering and by getTexture() as a whole buffer. firstPixel reads the first way, and
// expectRenderedAsPixels holds the second against it.
class TextureAtlasViewsTest : public vrdtest::StartedCoreTest {};

// Goes through pixel(), so it works without rendering the view. The result is as long as the
// view's format is wide, 3 entries for RGB8 and 4 for RGBA8, so comparing it with a literal also
// catches a wrong channel count.
std::vector<uint8_t> firstPixel(const TextureViewPtr& view) {
  std::vector<uint8_t> p;
  for (uint8_t c = 0; c < Texture::getBytesPerPixel(view->format()); ++c)
    p.push_back(view->pixel(0, 0, c));
  return p;
}

// Every pixel of the rendered texture equals the view's own pixel answer.
void expectRenderedAsPixels(const TextureViewPtr& view) {
  const auto texture = view->getTexture();
  // The sizes must agree before the loop below indexes the buffer with the view's width and
  // height. An ASSERT here leaves this helper only; the calling test carries on with its next
  // line.
  ASSERT_EQ(view->width(), texture->getWidth());
  ASSERT_EQ(view->height(), texture->getHeight());
  // The stride comes from the view's format, not the texture's. The index (x + y * width) * b also
  // takes the rows to be packed without padding.
  const uint32_t b = Texture::getBytesPerPixel(view->format());
  const uint8_t* bytes = texture->getBuffer();
  for (uint32_t y = 0; y < view->height(); ++y)
    for (uint32_t x = 0; x < view->width(); ++x)
      for (uint8_t c = 0; c < b; ++c)
        ASSERT_EQ(bytes[(x + y * view->width()) * b + c], view->pixel(x, y, c)) << x << "," << y << "," << int(c);
}

TEST_F(TextureAtlasViewsTest, MaterialWithoutTexturesGetsConstantViewsPerShader) {
  struct Case {
    std::wstring shader; // empty: the built-in default shader
    // Expected first pixels of the ROUGHNESS_METALLIC and EMISSIVE views, in that order.
    std::vector<uint8_t> channel1, channel2;
    std::wstring name1;
  };
  // The builder gets the same factors for each row, but only the exact name PlenwickPBRShader uses
  // roughness and metallic: 0.5 * 255 = 127.5 is cut to 127. The name with an added X behaves like
  // the default shader and keeps 255, so a prefix match would fail here.
  const Case cases[] = {
      {L"", {255, 255, 0}, {0, 0, 0}, L"<DEFAULT>"},
      {L"PlenwickPBRShaderX", {255, 255, 0}, {0, 0, 0}, L"<DEFAULT>"},
      {L"PlenwickPBRShader", {255, 127, 0}, {0, 0, 0}, L"<DEFAULT>;0.500000*<DEFAULT>;0.000000*<DEFAULT>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.shader.begin(), c.shader.end()));
    const auto material = makeMaterial([&](vrdx::MaterialBuilder& b) {
      // An empty name must skip the call, so that the material keeps the shader it has by default.
      if (!c.shader.empty())
        b.shader(c.shader);
      b.roughness(0.5);
      b.metallic(0.0);
      b.emissiveColor({0.0, 0.0, 0.0});
    });
    const MaterialViews views = createMaterialViews(material);
    const TextureViewPtr& diffuse = views[DIFFUSE_OPACITY];
    EXPECT_EQ(32u, diffuse->width());
    EXPECT_EQ(32u, diffuse->height());
    EXPECT_TRUE(diffuse->isDefault());
    EXPECT_EQ(Texture::RGB8, diffuse->format());
    // The name has one part for the diffuse and one for the opacity input, joined by a semicolon,
    // even when both are missing.
    EXPECT_EQ(L"<DEFAULT>;<DEFAULT>", diffuse->name());
    EXPECT_EQ((std::vector<uint8_t>{255, 255, 255}), firstPixel(diffuse));
    // 127, 127, 255 encodes a normal that points straight out of the surface, so a missing normal
    // map leaves the shading flat.
    EXPECT_EQ((std::vector<uint8_t>{127, 127, 255}), firstPixel(views[NORMAL]));
    EXPECT_TRUE(views[NORMAL]->isDefault());
    for (size_t ch : {size_t(ROUGHNESS_METALLIC), size_t(EMISSIVE)}) {
      EXPECT_TRUE(views[ch]->isDefault());
      EXPECT_EQ(32u, views[ch]->width());
    }
    EXPECT_EQ(c.channel1, firstPixel(views[ROUGHNESS_METALLIC]));
    EXPECT_EQ(c.channel2, firstPixel(views[EMISSIVE]));
    EXPECT_EQ(c.name1, views[ROUGHNESS_METALLIC]->name());
    // Constant views must render as well: getTexture has to fill all 32 x 32 pixels with the value
    // pixel() gives.
    for (const auto& view : views)
      expectRenderedAsPixels(view);
  }
}

TEST_F(TextureAtlasViewsTest, RoughnessNameIgnoresTheGlobalLocale) {
  VRD_LOAD_TEST_LOCALE(german, "de_DE.UTF-8");
  // German writes a decimal comma, so a factor formatted through the global locale would read
  // 0,500000 and the same material would get another name on another machine.
  const vrdtest::ScopedGlobalLocale scoped(*german);
  const auto material = makeMaterial([](vrdx::MaterialBuilder& b) {
    b.shader(L"PlenwickPBRShader");
    b.roughness(0.5);
    b.metallic(0.0);
  });
  EXPECT_EQ(L"<DEFAULT>;0.500000*<DEFAULT>;0.000000*<DEFAULT>",
            createMaterialViews(material)[ROUGHNESS_METALLIC]->name());
}

TEST_F(TextureAtlasViewsTest, DiffuseAndOpacityCombine) {
  const auto diffuse =
      vrdtest::makePatternTexture(L"memory://1/diffuse.png", 512, 256, Texture::RGB8, vrdtest::coordinatePixel);
  // Opacity: left half 0, right half 200 (nearest-neighbour upscaling keeps halves).
  const auto opacity =
      vrdtest::makePatternTexture(L"memory://1/opacity.png", 128, 128, Texture::RGB8, [](uint32_t x, uint32_t) {
        // Enlarging 128 to 512 columns maps output x to source x / 4, so column 255 reads source
        // 63 (value 0) and column 256 reads source 64 (value 200).
        const uint8_t v = x < 64 ? 0 : 200;
        // Three equal channels make the luminance equal to v, so the expected alpha doesn't depend
        // on the luminance weights.
        return std::vector<uint8_t>{v, v, v};
      });
  const auto material = makeMaterial([&](vrdx::MaterialBuilder& b) {
    setMap(b, L"diffuseMap", diffuse);
    setMap(b, L"opacityMap", opacity);
  });
  // The pointer is taken by value because the MaterialViews it comes from is a temporary that ends
  // with this statement.
  const TextureViewPtr view = createMaterialViews(material)[DIFFUSE_OPACITY];
  EXPECT_EQ(512u, view->width());
  EXPECT_EQ(256u, view->height());
  EXPECT_FALSE(view->isDefault());
  EXPECT_EQ(Texture::RGBA8, view->format());
  // Each part is the path of the texture's URI; the scheme and the authority "1" don't appear.
  EXPECT_EQ(L"/diffuse.png;/opacity.png", view->name());
  const auto texture = view->getTexture();
  ASSERT_EQ(512u, texture->getWidth());
  ASSERT_EQ(256u, texture->getHeight());
  ASSERT_EQ(Texture::RGBA8, texture->getFormat());
  // The columns lie at both ends and on both sides of the opacity edge between 255 and 256.
  for (uint32_t x : {0u, 100u, 255u, 256u, 511u}) {
    // The pattern stores the column as a byte, so it wraps: 256 gives 0 and 511 gives 255.
    EXPECT_EQ(uint8_t(x), view->pixel(x, 3, 0));
    EXPECT_EQ(3, view->pixel(x, 3, 1));
    EXPECT_EQ(x < 256 ? 0 : 200, view->pixel(x, 3, 3)) << x;
  }
}

TEST_F(TextureAtlasViewsTest, DiffuseAloneIsUsedAsItIsOrWithoutAlpha) {
  const auto rgb = makeUniformTexture(L"memory://1/rgb.png", 8, 4, Texture::RGB8, {1, 2, 3});
  const auto rgba = makeUniformTexture(L"memory://1/rgba.png", 8, 4, Texture::RGBA8, {1, 2, 3, 4});
  const auto grey = makeUniformTexture(L"memory://1/grey.png", 8, 4, Texture::GREY8, {9});

  const auto rgbMaterial = makeMaterial([&](auto& b) { setMap(b, L"diffuseMap", rgb); });
  const auto rgbView = createMaterialViews(rgbMaterial);
  EXPECT_EQ(rgbMaterial->diffuseMap()[0], rgbView[DIFFUSE_OPACITY]->getTexture()); // the very object
  // The pixels aren't copied either; the view hands out the buffer that rgb was built on.
  EXPECT_EQ(rgb->getBuffer(), rgbView[DIFFUSE_OPACITY]->getTexture()->getBuffer());

  const auto rgbaView = createMaterialViews(makeMaterial([&](auto& b) { setMap(b, L"diffuseMap", rgba); }));
  // Without an opacity map the diffuse's own alpha is not taken as opacity, so the view is RGB8
  // and the 4 in the fourth channel disappears.
  EXPECT_EQ(Texture::RGB8, rgbaView[DIFFUSE_OPACITY]->format());
  const auto dropped = rgbaView[DIFFUSE_OPACITY]->getTexture();
  EXPECT_NE(rgba, dropped);
  EXPECT_EQ(Texture::RGB8, dropped->getFormat());
  // 8 * 4 pixels of three bytes are 96 bytes, against 128 in the RGBA8 source.
  EXPECT_EQ(std::vector<uint8_t>(8 * 4, 0).size() * 3, bytesOf(dropped).size());
  EXPECT_EQ(1, dropped->getBuffer()[0]);
  EXPECT_EQ(3, dropped->getBuffer()[2]);

  // A GREY8 opacity and normal map are not usable: constant views instead.
  const auto greyViews = createMaterialViews(makeMaterial([&](auto& b) {
    setMap(b, L"diffuseMap", rgb);
    setMap(b, L"opacityMap", grey);
    setMap(b, L"normalMap", grey);
  }));
  EXPECT_EQ(Texture::RGB8, greyViews[DIFFUSE_OPACITY]->format());
  // The opacity part reads <DEFAULT> although a map was set, and the usable diffuse keeps its own
  // name.
  EXPECT_EQ(L"/rgb.png;<DEFAULT>", greyViews[DIFFUSE_OPACITY]->name());
  EXPECT_TRUE(greyViews[NORMAL]->isDefault());
}

TEST_F(TextureAtlasViewsTest, CutViewShowsItsPartOfTheInnerView) {
  const auto inner = createIdentityView(
      vrdtest::makePatternTexture(L"memory://1/cut.png", 64, 32, Texture::RGB8, vrdtest::coordinatePixel));
  // The bounds are left, right, top, bottom with the right and bottom ones excluded: 48 - 16 and
  // 32 - 0 give 32 x 32.
  const TextureViewPtr cut = createCutView(inner, 16, 48, 0, 32);
  EXPECT_EQ(32u, cut->width());
  EXPECT_EQ(32u, cut->height());
  // The scale is the inner size over the cut size, 64 / 32 and 32 / 32. The offset is the cut's
  // start as a fraction of the inner size, 16 / 64 = 0.25.
  EXPECT_DOUBLE_EQ(2.0, cut->scaleU());
  EXPECT_DOUBLE_EQ(1.0, cut->scaleV());
  EXPECT_DOUBLE_EQ(0.25, cut->offsetU());
  EXPECT_DOUBLE_EQ(0.0, cut->offsetV());
  EXPECT_EQ(L"/cut.png", cut->name());
  EXPECT_FALSE(cut->isDefault());
  EXPECT_EQ(vrdtest::coordinatePixel(16, 0), firstPixel(cut));
  expectRenderedAsPixels(cut);
  const auto rendered = cut->getTexture();
  // Pixel (31, 31) of the cut is pixel (47, 31) of the inner view. Its index (31 + 31 * 32) * 3 +
  // 2 = 3071 is the last byte of the rendered buffer, so a short or shifted copy shows up here.
  EXPECT_EQ(vrdtest::coordinatePixel(47, 31)[2], rendered->getBuffer()[(31 + 31 * 32) * 3 + 2]);
}

TEST_F(TextureAtlasViewsTest, EmissiveAndRoughnessFactorsRoundAndSaturate) {
  const auto white = makeUniformTexture(L"memory://1/white.png", 4, 4, Texture::RGB8, {255, 255, 255});
  struct Case {
    std::vector<double> emissive;
    bool emissiveMap;
    double roughness, metallic;
    std::vector<uint8_t> emissivePixel, ormPixel;
    bool emissiveDefault;
  };
  // Emissive rounds and roughness truncates: 0.5 * 255 = 127.5 gives 128 in the first and 127 in
  // the second. In row two 1.2 and 2.0 go over the range and stop at 255, and -0.5 stops at 0
  // instead of wrapping.
  const Case cases[] = {
      {{0.5, 0.25, 1.0}, false, 0.5, 0.0, {128, 64, 255}, {255, 127, 0}, true},
      {{1.2, 1.0, -0.5}, true, 2.0, 1.0, {255, 255, 0}, {255, 255, 255}, false},
  };
  for (const Case& c : cases) {
    const auto material = makeMaterial([&](vrdx::MaterialBuilder& b) {
      b.shader(L"PlenwickPBRShader");
      b.emissiveColor(c.emissive);
      if (c.emissiveMap)
        setMap(b, L"emissiveMap", white);
      b.roughness(c.roughness);
      b.metallic(c.metallic);
    });
    const MaterialViews views = createMaterialViews(material);
    EXPECT_EQ(c.emissivePixel, firstPixel(views[EMISSIVE]));
    // The flag tells whether a map is present, not whether the colour is neutral: row one is
    // tinted 128, 64, 255 and still counts as default.
    EXPECT_EQ(c.emissiveDefault, views[EMISSIVE]->isDefault());
    // Unlike the roughness and metallic parts, the emissive name carries no factor.
    EXPECT_EQ(c.emissiveDefault ? L"<DEFAULT>" : L"/white.png", views[EMISSIVE]->name());
    EXPECT_EQ(c.ormPixel, firstPixel(views[ROUGHNESS_METALLIC]));
    EXPECT_TRUE(views[ROUGHNESS_METALLIC]->isDefault());
    expectRenderedAsPixels(views[EMISSIVE]);
  }
}

TEST_F(TextureAtlasViewsTest, RoughnessMapsAreCombinedAtTheLargestSize) {
  // Only green is set here, and only red in the occlusion map, so a channel read from the wrong
  // place would give 0.
  const auto rough = makeUniformTexture(L"memory://1/rough.png", 16, 8, Texture::RGB8, {0, 200, 0});
  const auto occlusion = makeUniformTexture(L"memory://1/occ.png", 4, 4, Texture::RGB8, {90, 0, 0});
  const auto material = makeMaterial([&](vrdx::MaterialBuilder& b) {
    b.shader(L"PlenwickPBRShader");
    setMap(b, L"roughnessMap", rough);
    setMap(b, L"occlusionMap", occlusion);
    b.roughness(0.5);
    b.metallic(1.0);
  });
  const TextureViewPtr view = createMaterialViews(material)[ROUGHNESS_METALLIC];
  EXPECT_FALSE(view->isDefault());
  EXPECT_EQ(16u, view->width());
  EXPECT_EQ(8u, view->height());
  // The order is occlusion, roughness, metallic. Occlusion has no factor, and the absent metallic
  // map still has its factor written out.
  EXPECT_EQ(L"/occ.png;0.500000*/rough.png;1.000000*<DEFAULT>", view->name());
  // Occlusion passes through as 90, roughness is 200 * 0.5 = 100, and metallic without a map is
  // the factor alone, 1.0 giving 255.
  EXPECT_EQ((std::vector<uint8_t>{90, 100, 255}), firstPixel(view));
  // The far corner shows that the 4 x 4 occlusion map is stretched over the whole 16 x 8 view.
  EXPECT_EQ(90, view->pixel(15, 7, 0));
}

} // namespace
