//===- tests/codecs/unreal/MaterialConverterTest.cpp - Shared converter helpers
//
// Blend modes, the first valid texture, the merge of diffuse and opacity
// textures (pixels against a numpy rebuild), map transforms and the float
// and tint properties.
//
//===----------------------------------------------------------------------===//
#include "codecs/unreal/MaterialConverter.h"

#include "ConverterFixture.h"

#include "vrdx/URI.h"

#include <cmath>
#include <limits>
#include <sstream>

namespace {

using PF = vrdx::Texture::PixelFormat;
using TexturePtr = std::shared_ptr<vrdx::Texture>;
using MaterialPtr = std::shared_ptr<vrdx::Material>;

// Adds nothing to the shared fixture and only gives these tests a suite name; the blend-mode text
// and property tests use plain TEST because they need no fixture state.
class MaterialConverterTest : public vrdtest::ConverterTest {};

// Each byte is seed + 37x + 91y + 53j modulo 256, so a swapped row, column or channel shows up in
// a pixel comparison. With seed 1, pixel (1, 2) and channel 2 the sum is 1 + 37 + 182 + 106 = 326,
// stored as 70.
TexturePtr pattern(const std::wstring& uri, uint32_t w, uint32_t h, PF format, uint8_t seed) {
  const uint32_t bpp = vrdx::Texture::getBytesPerPixel(format);
  return vrdtest::makePatternTexture(uri, w, h, format, [=](uint32_t x, uint32_t y) {
    std::vector<uint8_t> p;
    for (uint32_t j = 0; j < bpp; ++j)
      p.push_back(static_cast<uint8_t>(seed + 37 * x + 91 * y + 53 * j));
    return p;
  });
}

// The name travels in the texture's URI query, not in its path, so this is where the merge's
// combined name is read back.
std::wstring textureName(const TexturePtr& t) {
  return t->getURI()->getQueryValue(vrdx::URI::QUERY_TEXTURE_NAME);
}

// Writes the pixels as a numpy expression of shape (height, width, channels). The -1 lets numpy
// work out the channels: a 4x3 RGB8 texture has 36 bytes and becomes (3, 4, 3), and a grey one
// keeps a last axis of length 1, which the merge script relies on.
std::string pythonBytes(const TexturePtr& t) {
  std::ostringstream out;
  out << "np.array([";
  // The cast to int matters: a uint8_t would be streamed as a character, not as a number.
  for (uint8_t b : vrdtest::bytesOf(t))
    out << int(b) << ",";
  out << "], dtype=np.uint8).reshape(" << t->getHeight() << ", " << t->getWidth() << ", -1)";
  return out.str();
}

// Test the blend-mode texts: exact and case-sensitive, 4 for anything else.
TEST(UnrealBlendModes, FromString) {
  const std::pair<std::optional<std::wstring>, int> cases[] = {
      {std::nullopt, 4}, {L"opaque", 0}, {L"mask", 1}, {L"blend", 2}, {L"Blend", 4}, {L"x", 4}, {L"", 4},
  };
  // The message tests the optional first, because dereferencing the nullopt case would be
  // undefined.
  for (const auto& [text, mode] : cases)
    EXPECT_EQ(mode, unreal::blendModeFromString(text)) << (text ? util::toUTF8FromUTF16(*text) : "none");
}

// Test that a set request wins, then the material's own mode, then what its
// opacity shows.
TEST_F(MaterialConverterTest, ResolveBlendMode) {
  // Opacity 0.5 alone resolves to 2, so a result of 1 can only come from the mode text.
  const MaterialPtr halfMask = vrdtest::makeMaterial([](vrdx::MaterialBuilder& b) {
    b.setFloat(L"opacity", 0.5);
    b.setString(L"opacityMap.mode", L"mask");
  });
  const MaterialPtr half = vrdtest::makeMaterial([](vrdx::MaterialBuilder& b) { b.setFloat(L"opacity", 0.5); });
  const MaterialPtr opaque = vrdtest::makeMaterial([](vrdx::MaterialBuilder&) {});
  // Requests 1 and 0 both contradict the 2 that opacity 0.5 would give, and request 2 contradicts
  // the 0 of the opaque material.
  EXPECT_EQ(1, unreal::resolveBlendMode(*half, 1));
  EXPECT_EQ(0, unreal::resolveBlendMode(*half, 0));
  EXPECT_EQ(2, unreal::resolveBlendMode(*opaque, 2));
  // From here 4 means that nothing was requested, the same value blendModeFromString gives for a
  // missing text.
  EXPECT_EQ(1, unreal::resolveBlendMode(*halfMask, 4));
  EXPECT_EQ(2, unreal::resolveBlendMode(*half, 4));
  EXPECT_EQ(0, unreal::resolveBlendMode(*opaque, 4));
  // A mode set on the material is its own, even the default text.
  const MaterialPtr explicitBlend =
      vrdtest::makeMaterial([](vrdx::MaterialBuilder& b) { b.setString(L"opacityMap.mode", L"blend"); });
  // The opacity is untouched here, which alone would resolve to 0 as for the opaque material
  // above.
  EXPECT_EQ(2, unreal::resolveBlendMode(*explicitBlend, 4));
  const MaterialPtr opaqueMode =
      vrdtest::makeMaterial([](vrdx::MaterialBuilder& b) {
        // The reverse conflict: the opacity asks for 2, the mode text for 0, and the text wins.
        b.setFloat(L"opacity", 0.5);
        b.setString(L"opacityMap.mode", L"opaque");
      });
  EXPECT_EQ(0, unreal::resolveBlendMode(*opaqueMode, 4));
}

TEST_F(MaterialConverterTest, FirstValidTexture) {
  // Both textures hold the same pixel, but the shared pointers are compared by address, so
  // returning the wrong one still fails.
  const TexturePtr valid = vrdtest::makeUniformTexture(L"file:/tex/a.png", 1, 1, PF::RGB8, {1, 2, 3});
  const TexturePtr fallback = vrdtest::makeUniformTexture(L"file:/tex/f.png", 1, 1, PF::RGB8, {1, 2, 3});
  // The index is the position in the list passed in, with null and invalid entries counted; -1
  // says that the fallback was used.
  EXPECT_EQ(std::make_pair(1, valid), unreal::firstValidTexture({vrdtest::invalidTexture(), valid}, fallback));
  EXPECT_EQ(std::make_pair(2, valid), unreal::firstValidTexture({nullptr, vrdtest::invalidTexture(), valid}, fallback));
  EXPECT_EQ(std::make_pair(-1, fallback), unreal::firstValidTexture({}, fallback));
  EXPECT_EQ(std::make_pair(-1, fallback), unreal::firstValidTexture({vrdtest::invalidTexture()}, fallback));
  // Without a fallback argument only the texture comes back, and null when no entry is valid.
  EXPECT_EQ(valid, unreal::firstValidTexture({vrdtest::invalidTexture(), valid}));
  EXPECT_EQ(nullptr, unreal::firstValidTexture({vrdtest::invalidTexture()}));
}

// Test when the merge keeps the material, the combined texture's name, size
// and maps, and its pixels: RGB from the diffuse (grey replicated), alpha
// from the opacity texture, or the diffuse's own alpha without one.
TEST_F(MaterialConverterTest, MergeDiffuseAndOpacity) {
  VRD_REQUIRE_PYTHON_MODULE("numpy", "python3-numpy");
  // The seeds differ so that a channel taken from the wrong source is noticed, and 4x3 is not
  // square so that swapped dimensions are too.
  const TexturePtr rgb = pattern(L"file:/tex/brick.png", 4, 3, PF::RGB8, 1);
  const TexturePtr rgba = pattern(L"file:/tex/glass.png", 4, 3, PF::RGBA8, 2);
  const TexturePtr grey = pattern(L"file:/tex/stone.png", 4, 3, PF::GREY8, 3);
  const TexturePtr alpha = pattern(L"file:/tex/alpha.png", 4, 3, PF::GREY8, 4);
  // Against the 4x3 diffuse this makes each source larger in one dimension; the result takes the
  // larger of both, 8x3.
  const TexturePtr wideAlpha = vrdtest::makeUniformTexture(L"file:/tex/wide.png", 8, 2, PF::GREY8, {77});
  const TexturePtr flatRgb = vrdtest::makeUniformTexture(L"file:/tex/flat.png", 4, 3, PF::RGB8, {10, 20, 30});
  const struct {
    const char* what;
    TexturePtr diffuse;
    TexturePtr opacity;
    bool same;              // the material itself comes back
    const wchar_t* name;    // of the combined texture
    uint32_t width, height; // of the combined texture
  } cases[] = {
      {"nothing", nullptr, nullptr, true, L"", 0, 0},
      {"rgb alone", rgb, nullptr, true, L"", 0, 0},
      {"invalid diffuse, no opacity", vrdtest::invalidTexture(), nullptr, true, L"", 0, 0},
      {"rgba alone", rgba, nullptr, false, L"glass", 4, 3},
      {"opacity alone", nullptr, alpha, false, L"alpha", 4, 3},
      {"rgba is its opacity", rgba, rgba, true, L"", 0, 0},
      {"rgb and opacity", rgb, alpha, false, L"brick_alpha", 4, 3},
      {"rgba and another opacity", rgba, alpha, false, L"glass_alpha", 4, 3},
      {"grey alone", grey, nullptr, false, L"stone", 4, 3},
      {"grey and opacity", grey, alpha, false, L"stone_alpha", 4, 3},
      {"sizes differ", flatRgb, wideAlpha, false, L"flat_wide", 8, 3},
  };
  // The cases only append to this script, which runs once at the end; "bad" collects the names of
  // those whose pixels differ.
  std::string script = "import numpy as np\nbad = []\n";
  for (const auto& c : cases) {
    const MaterialPtr m = vrdtest::makeMaterial([&](vrdx::MaterialBuilder& b) {
      b.setFloat(L"opacity", 0.75);
      if (c.diffuse)
        vrdtest::setMap(b, L"diffuseMap", c.diffuse);
      if (c.opacity)
        vrdtest::setMap(b, L"opacityMap", c.opacity);
    });
    const MaterialPtr merged = unreal::mergeDiffuseAndOpacity(m);
    // The case with neither texture ends here, so the code below may dereference the diffuse
    // whenever there is no opacity texture.
    if (c.same) {
      EXPECT_EQ(m, merged) << c.what;
      continue;
    }
    ASSERT_NE(m, merged) << c.what;
    // The merge replaces maps only; the other values must carry over to the new material.
    EXPECT_EQ(0.75, merged->opacity()) << c.what;
    const TexturePtr combined = unreal::firstValidTexture(merged->diffuseMap());
    ASSERT_TRUE(combined) << c.what;
    // Nothing gives an alpha to a grey diffuse alone: the combiner's RGB8.
    const bool alpha = c.opacity || c.diffuse->getFormat() == PF::RGBA8;
    EXPECT_EQ(alpha ? PF::RGBA8 : PF::RGB8, combined->getFormat()) << c.what;
    EXPECT_EQ(c.name, textureName(combined)) << c.what;
    EXPECT_EQ(c.width, combined->getWidth()) << c.what;
    EXPECT_EQ(c.height, combined->getHeight()) << c.what;
    // With an opacity texture the combined one fills both map slots; without one the opacity slot
    // stays without a valid texture.
    if (c.opacity) {
      const TexturePtr opacity = unreal::firstValidTexture(merged->opacityMap());
      EXPECT_TRUE(opacity && *opacity == *combined) << c.what;
    } else
      EXPECT_EQ(nullptr, unreal::firstValidTexture(merged->opacityMap())) << c.what;
    const TexturePtr& first = c.diffuse ? c.diffuse : c.opacity;
    // Resampled pixels depend on the filter, so the numpy comparison is skipped and only the first
    // pixel is checked.
    if (c.width != first->getWidth() || c.height != first->getHeight()) {
      // Resized uniform sources stay uniform.
      EXPECT_EQ((std::vector<uint8_t>{10, 20, 30, 77}),
                std::vector<uint8_t>(combined->getBuffer(), combined->getBuffer() + 4))
          << c.what;
      continue;
    }
    script += "r = " + pythonBytes(combined) + "\n";
    // Without a diffuse texture the colour is white.
    script += std::string("d = ") + (c.diffuse ? pythonBytes(c.diffuse) : "np.full(r.shape[:2] + (3,), 255, np.uint8)") +
              "\n";
    // Without an opacity texture "o" is the diffuse itself, whose last channel is its own alpha if
    // it is RGBA8. For grey alone the result has three channels and "o" goes unused.
    script += std::string("o = ") + (c.opacity ? pythonBytes(c.opacity) : "d") + "\n";
    // The slice -1: takes the last channel, grey or alpha alike, and keeps the axis that
    // concatenate needs. A result of another shape also counts as unequal.
    script += "rgb = d[:, :, :3] if d.shape[2] >= 3 else np.repeat(d, 3, axis=2)\n"
              "want = np.concatenate([rgb, o[:, :, -1:]], axis=2) if r.shape[2] == 4 else rgb\n"
              "if not np.array_equal(want, r): bad.append('" +
              std::string(c.what) + "')\n";
  }
  EXPECT_EQ("[]\n", vrdtest::runPython(script + "print(bad)\n"));
}

// Test the transform key: the map name in ASCII lower case and "Trafo".
TEST_F(MaterialConverterTest, TextureTrafo) {
  // All five numbers must come back in order and unconverted, the rotation still 90.
  const std::vector<double> t{2, 3, 0.5, 0.25, 90};
  const MaterialPtr m = vrdtest::makeMaterial([&](vrdx::MaterialBuilder& b) {
    b.setFloatArray(L"colormapTrafo", t);
    b.setFloatArray(L"normalmapTrafo", {1, 1, 0, 0, 45});
  });
  EXPECT_EQ(t, unreal::getTextureTrafo(*m, L"ColorMap"));
  EXPECT_EQ(t, unreal::getTextureTrafo(*m, L"COLORMAP"));
  EXPECT_EQ((std::vector<double>{1, 1, 0, 0, 45}), unreal::getTextureTrafo(*m, L"NormalMap"));
  // An unknown map name throws instead of returning an empty array or an identity transform.
  EXPECT_THROW(unreal::getTextureTrafo(*m, L"ColourMap"), std::invalid_argument);
}

// Test the float property's number text and the tint colour's table entries:
// components are clamped, never wrapped, and NaN reads entry 0.
TEST(UnrealMaterialProperties, FloatAndTint) {
  // The text is the short "0.3", not the longer expansion of the stored double, and a whole number
  // keeps its ".0".
  const auto f = unreal::makeFloatProperty(L"MetallicAmount", 0.3);
  EXPECT_STREQ(L"MetallicAmount", f->GetName());
  EXPECT_EQ(unreal::ds::EDatasmithKeyValuePropertyType::Float, f->GetPropertyType());
  EXPECT_STREQ(L"0.3", f->GetValue());
  EXPECT_STREQ(L"1.0", unreal::makeFloatProperty(L"x", 1.0)->GetValue());

  const auto& table = unreal::ds::FLinearColor::sRGBToLinearTable;
  // Builds the expected text from table entries; the alpha is fixed at 1.
  const auto text = [&](int r, int g, int b) {
    return unreal::ds::FString::PrintfImpl("(R=%f,G=%f,B=%f,A=%f)", table[r], table[g], table[b], 1.0).wide();
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // A component times 255 is truncated to an index: 0.5 gives 127.5 and entry 127, 0.999 gives
  // 254.745 and entry 254. The first row spells its numbers out, so the check does not rest on the
  // table alone. A fourth component, here 7.0, is ignored. The huge and infinite values need the
  // clamp before the conversion to an integer, which would otherwise be undefined.
  const struct {
    std::vector<double> color;
    std::wstring expected;
  } cases[] = {
      {{1, 0, 0.5}, L"(R=1.000000,G=0.000000,B=0.212231,A=1.000000)"},
      {{1, 0, 0.5}, text(255, 0, 127)},
      {{1.5, -0.1, nan}, text(255, 0, 0)},
      {{0.2, 0.999, 2.0, 7.0}, text(51, 254, 255)},
      {{-1e300, 1e300, std::numeric_limits<double>::infinity()}, text(0, 255, 255)},
  };
  for (const auto& c : cases) {
    const auto p = unreal::makeTintColorProperty(c.color);
    EXPECT_STREQ(L"TintColor", p->GetName());
    EXPECT_EQ(unreal::ds::EDatasmithKeyValuePropertyType::Color, p->GetPropertyType());
    EXPECT_EQ(c.expected, p->GetValue());
  }
  // Fewer than three components is an error, although extra ones are accepted.
  EXPECT_THROW(unreal::makeTintColorProperty({1, 1}), std::invalid_argument);
}

} // namespace
