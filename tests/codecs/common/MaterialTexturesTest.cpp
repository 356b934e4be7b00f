//===- tests/codecs/common/MaterialTexturesTest.cpp - Textures of a material ===//
//
// The enumerator and the opacity mode over materials made by the core's
// material builder, with small hand-made textures.
//
//===----------------------------------------------------------------------===//
#include "codecs/common/MaterialTextures.h"

#include "TestTextures.h"

#include "vrdx/Material.h"
#include "vrdx/MaterialBuilder.h"
#include "vrdx/URI.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using PF = vrdx::Texture::PixelFormat;
using TexturePtr = std::shared_ptr<vrdx::Texture>;

// Checks which textures of a material are visited, how texture bytes are turned into values
// between 0 and 1, and how an opacity mode is chosen from them. Small helpers build textures with
// known pixels, and tables pair each one with its expected result. The opacity tests build on each
// other: the accessor gives single values, the texture analysis counts them, and the material test
// adds the opacity and mode text that are looked at before the texture. Tests that build materials
// use the started-core fixture, while those that work on textures or URIs alone do not.
TexturePtr validTexture(const std::wstring& name) {
  return vrdtest::makeUniformTexture(L"file:/tex/" + name, 1, 1, PF::RGB8, {1, 2, 3});
}

// Has good pixels but a URI that does not parse, so it is the URI that makes it invalid.
TexturePtr invalidTexture() {
  return vrdtest::makeTexture(L"::not a uri::", 1, 1, PF::RGB8, {1, 2, 3});
}

// Materials need the core's built-in shader, installed at start-up.
class MaterialTexturesTest : public vrdtest::StartedCoreTest {};

// One step of the enumeration, copied out so that whole sequences can be compared with ==.
struct Visit {
  int kind;
  int index;
  std::wstring uri;
  bool operator==(const Visit& o) const { return kind == o.kind && index == o.index && uri == o.uri; }
};

// Walks the enumerator to its end and returns the steps in order. next() has to be called before
// the first read, since it both moves to a texture and tells whether there is one.
std::vector<Visit> enumerate(const std::shared_ptr<vrdx::Material>& material, int mask) {
  std::vector<Visit> visits;
  common::MaterialTextureEnumerator e(material, mask);
  while (e.next())
    visits.push_back({e.getKind(), e.getIndex(), e.getTexture()->getURI()->wstring()});
  EXPECT_FALSE(e.next()); // stays at the end
  EXPECT_FALSE(e.next());
  return visits;
}

// Test the enumeration order, the mask, skipped invalid textures counted in
// the index, and the texture-coordinate sets.
TEST_F(MaterialTexturesTest, Enumerator) {
  vrdx::MaterialBuilder builder;
  // The invalid texture takes index 0, so dirt.png must be reported with index 1 and not be
  // renumbered.
  builder.setTextureArray(L"diffuseMap", {invalidTexture(), validTexture(L"dirt.png")}, {L"bad", L"dirt.png"});
  builder.setTextureArray(L"metallicMap", {validTexture(L"metal.png")}, {L"metal.png"});
  builder.setTextureArray(L"bumpMap", {validTexture(L"bump.png")}, {L"bump.png"});
  builder.setTextureArray(L"opacityMap", {nullptr}, {L""});
  const auto material = builder.createShared();

  EXPECT_TRUE(enumerate(material, 0).empty());
  // Bit n of the mask selects kind n: 0x002 is bit 1, so kind 1 alone is visited.
  EXPECT_EQ((std::vector<Visit>{{1, 1, L"file:/tex/dirt.png"}}), enumerate(material, 0x002));
  // With all bits set the order is by rising kind, not the order in which the arrays were given to
  // the builder: bumpMap was set third and comes first.
  EXPECT_EQ((std::vector<Visit>{
                {0, 0, L"file:/tex/bump.png"}, {1, 1, L"file:/tex/dirt.png"}, {8, 0, L"file:/tex/metal.png"}}),
            enumerate(material, -1));
  // 0x100 is bit 8 and finds metal.png. 0x008 is bit 3, a kind without a valid texture here, and
  // adds nothing.
  EXPECT_EQ((std::vector<Visit>{{8, 0, L"file:/tex/metal.png"}}), enumerate(material, 0x100 | 0x008));

  // Each triple is kind, index and expected set. Kind 1 is the one whose index matters in these
  // rows: index 0 gives 0, index 1 gives 2 and index 2 gives 0 again. Kinds outside the known
  // ones, 9 and -1, fall back to 0.
  const int uvSets[][3] = {{0, 0, 1}, {1, 0, 0}, {1, 1, 2}, {1, 2, 0}, {2, 0, 5}, {3, 0, 4}, {4, 0, 3},
                           {5, 0, 6}, {6, 0, 7}, {7, 0, 8}, {8, 0, 9}, {9, 0, 0}, {-1, 0, 0}};
  for (const auto& u : uvSets)
    EXPECT_EQ(u[2], common::getUVSetIndex(u[0], static_cast<size_t>(u[1]))) << u[0] << " " << u[1];

  // One valid entry is enough, wherever it stands. Null entries are allowed and count as not
  // valid.
  EXPECT_TRUE(common::hasValidTexture({nullptr, invalidTexture(), validTexture(L"a.png")}));
  EXPECT_FALSE(common::hasValidTexture({nullptr, invalidTexture()}));
  EXPECT_FALSE(common::hasValidTexture({}));
}

// Builds a texture one pixel high from runs of (length, alpha). {{97, 255}, {3, 0}} gives 97
// opaque and 3 transparent pixels, so with 100 pixels in all a run length is also its percentage.
// The colour bytes are the same everywhere and must not affect the result.
TexturePtr rgbaWithAlphas(const std::vector<std::pair<int, uint8_t>>& runs) {
  std::vector<uint8_t> bytes;
  uint32_t count = 0;
  for (const auto& [n, alpha] : runs)
    for (int i = 0; i < n; ++i, ++count)
      bytes.insert(bytes.end(), {9, 9, 9, alpha});
  return vrdtest::makeTexture(L"memory:/alpha", count, 1, PF::RGBA8, bytes);
}

// Stores the values as raw bytes, four per pixel, in one row. The copy is skipped for an empty
// list, because memcpy must not be given a null pointer even for zero bytes.
TexturePtr floats(const std::vector<float>& values) {
  std::vector<uint8_t> bytes(values.size() * 4);
  if (!values.empty())
    std::memcpy(bytes.data(), values.data(), bytes.size());
  return vrdtest::makeTexture(L"memory:/f", static_cast<uint32_t>(values.size()), 1, PF::FLOAT32, bytes);
}

// Test the opacity analysis of a texture's pixels: 2 % decides, partial
// pixels first, zero pixels blend, a flat float texture is all partial.
TEST(MaterialTextures, OpacityModeFromTexture) {
  // The share is taken of all pixels: 2 of 100 transparent already gives "mask", while 1 of 100
  // stays "opaque". Float maps are stretched to their own range first, so {0, 0.5, 1, 1} has one
  // partial pixel in four and blends, while {0, 1, 1, 1} has a zero and no partial pixel and
  // masks.
  const struct {
    const char* what;
    TexturePtr texture;
    const wchar_t* mode;
  } cases[] = {
      {"3 % transparent", rgbaWithAlphas({{97, 255}, {3, 0}}), L"mask"},
      {"3 % partial", rgbaWithAlphas({{97, 255}, {3, 128}}), L"blend"},
      {"1 % transparent", rgbaWithAlphas({{99, 255}, {1, 0}}), L"opaque"},
      {"2 % transparent", rgbaWithAlphas({{98, 255}, {2, 0}}), L"mask"},
      {"no pixels", vrdtest::makeTexture(L"memory:/e", 0, 0, PF::RGBA8, {}), L"blend"},
      // A constant float map has no range: every pixel reads 0.
      {"flat floats", floats({0.25f, 0.25f, 0.25f}), L"mask"},
      {"nan floats", floats({NAN, NAN, NAN, NAN}), L"mask"},
      {"float range", floats({0.0f, 0.5f, 1.0f, 1.0f}), L"blend"},
      {"float extremes", floats({0.0f, 1.0f, 1.0f, 1.0f}), L"mask"},
      {"grey16 white", vrdtest::makeUniformTexture(L"memory:/g", 10, 10, PF::GREY16, {0xFF, 0xFF}), L"opaque"},
      {"grey8 black", vrdtest::makeUniformTexture(L"memory:/g", 10, 10, PF::GREY8, {0}), L"mask"},
      {"rgb8 red channel", vrdtest::makeUniformTexture(L"memory:/c", 10, 10, PF::RGB8, {255, 0, 0}), L"opaque"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.mode, common::getOpacityMapModeFromTexture(*c.texture)) << c.what;
}

// Test both accessor forms per format: the channel form reads the asked
// byte of RGB8 and RGBA8 pixels, the grey value of grey formats whatever the
// channel, and guards the float stretch against a flat range and NaN.
TEST(MaterialTextures, BufferAccessorWithChannel) {
  const auto rgb = vrdtest::makeTexture(L"memory:/c", 2, 1, PF::RGB8, {10, 20, 30, 40, 50, 60});
  const auto rgba = vrdtest::makeTexture(L"memory:/c", 1, 1, PF::RGBA8, {10, 20, 30, 40});
  // The two bytes are read with the low one first: 0x7FFF is 32767.
  const auto grey16 = vrdtest::makeTexture(L"memory:/g", 1, 1, PF::GREY16, {0xFF, 0x7F});
  const auto grey8 = vrdtest::makeTexture(L"memory:/g", 1, 1, PF::GREY8, {51});
  // The range is 2 to 4, so the third value, 3, becomes (3 - 2) / (4 - 2) = 0.5.
  const auto range = floats({2.0f, 4.0f, 3.0f});
  const auto flat = floats({7.5f, 7.5f});
  // NaN must stay out of the range: with 0 and 2 as its ends, the last value still becomes 1, and
  // the NaN sample itself reads 0.
  const auto withNan = floats({0.0f, NAN, 2.0f});
  // The offset counts bytes from the start of the buffer to the pixel, and the channel is added to
  // it. For "rgb blue of pixel 1", 3 + 2 = 5 reaches the byte 60. Float pixels are four bytes
  // apart, so offset 8 is the third value.
  const struct {
    const char* what;
    TexturePtr texture;
    int channel;
    uint64_t offset;
    float expected;
  } cases[] = {
      {"rgb green", rgb, 1, 0, 20.0f / 255.0f},
      {"rgb blue of pixel 1", rgb, 2, 3, 60.0f / 255.0f},
      {"rgba green", rgba, 1, 0, 20.0f / 255.0f},
      {"rgba alpha", rgba, 3, 0, 40.0f / 255.0f},
      {"grey8 any channel", grey8, 2, 0, 51.0f / 255.0f},
      {"grey16 any channel", grey16, 1, 0, 32767.0f / 65535.0f},
      {"float minimum", range, 1, 0, 0.0f},
      {"float middle", range, 1, 8, 0.5f},
      {"float maximum", range, 2, 4, 1.0f},
      {"flat float", flat, 1, 4, 0.0f},
      {"nan sample", withNan, 1, 4, 0.0f},
      {"float beside nan", withNan, 1, 8, 1.0f},
  };
  for (const auto& c : cases) {
    const auto t = c.texture;
    EXPECT_FLOAT_EQ(c.expected, common::material::createTextureBufferAccessor(t->getBuffer(), t->getBufferSize(),
                                                                              c.channel, t->getFormat())(c.offset))
        << c.what;
  }
  // The type picks the overload: a uint64_t third argument is a pixel count, an int is a channel.
  // Passing a plain 3 here would ask for channel 3 instead.
  const uint64_t pixels = 3;
  EXPECT_FLOAT_EQ(0.0f, common::material::createTextureBufferAccessor(flat->getBuffer(), flat->getBufferSize(),
                                                                      pixels, PF::FLOAT32)(0));
  EXPECT_FLOAT_EQ(10.0f / 255.0f, common::material::createTextureBufferAccessor(rgb->getBuffer(), 6, pixels,
                                                                                PF::RGB8)(0));
  // RGB8 has channels 0 to 2, so 3 is refused when the accessor is made, before any byte is read.
  EXPECT_THROW(common::material::createTextureBufferAccessor(rgb->getBuffer(), 6, 3, PF::RGB8), std::invalid_argument);
  EXPECT_THROW(common::material::createTextureBufferAccessor(rgb->getBuffer(), 6, -1, PF::RGB8), std::invalid_argument);
}

// Test the material's opacity mode: opacity first, then the mode text
// (exactly), the texture only for "blend".
TEST_F(MaterialTexturesTest, OpacityModeOfMaterial) {
  // 3 of 100 pixels are transparent, so the texture on its own gives "mask". A row that holds it
  // and expects something else shows that the texture was not consulted.
  const TexturePtr maskTexture = rgbaWithAlphas({{97, 255}, {3, 0}});
  // The limit for opacity lies between 0.97, which blends whatever the mode says, and 0.98, which
  // lets the mode decide. "blend" without a usable texture ends as "opaque", and so does "Mask",
  // since the text is compared with its case.
  const struct {
    double opacity;
    const wchar_t* mode;
    TexturePtr texture;
    const wchar_t* expected;
  } cases[] = {
      {0.5, L"opaque", nullptr, L"blend"},
      {0.97, L"mask", nullptr, L"blend"},
      {1.0, L"mask", nullptr, L"mask"},
      {1.0, L"blend", nullptr, L"opaque"},
      {1.0, L"blend", invalidTexture(), L"opaque"},
      {1.0, L"blend", maskTexture, L"mask"},
      {1.0, L"Mask", nullptr, L"opaque"},
      {0.98, L"opaque", maskTexture, L"opaque"},
  };
  for (const auto& c : cases) {
    vrdx::MaterialBuilder builder;
    builder.setFloat(L"opacity", c.opacity);
    builder.setString(L"opacityMap.mode", c.mode);
    // The rows without a texture leave the array unset, which differs from an array that holds a
    // null entry.
    if (c.texture)
      builder.setTextureArray(L"opacityMap", {c.texture}, {L"t"});
    EXPECT_EQ(c.expected, common::getOpacityMapMode(*builder.createShared())) << c.opacity << " " << c.mode;
  }
}

// Test reading the mode from the rule-language form: set, unset, and a longer
// key that only begins with it.
TEST_F(MaterialTexturesTest, OpacityModeString) {
  vrdx::MaterialBuilder builder;
  // The builder starts without a mode, so this call has to come before setString.
  EXPECT_FALSE(common::findOpacityMapModeString(*builder.createShared()).has_value());
  builder.setString(L"opacityMap.mode", L"mask");
  EXPECT_EQ(L"mask", common::findOpacityMapModeString(*builder.createShared()).value_or(L"none"));
  EXPECT_FALSE(common::findOpacityMapModeString({L"opacitymap.modeX", L"blend", L"color", L"#ffffff"}).has_value());
  // The list alternates keys and values. Here the key's text stands in a value's place, so a
  // search that looked at every element would wrongly find it.
  EXPECT_FALSE(common::findOpacityMapModeString({L"color", L"opacitymap.mode"}).has_value());
  EXPECT_EQ(L"opaque", common::findOpacityMapModeString({L"name", L"n", L"opacitymap.mode", L"opaque"}).value());
}

// Only an exact "false" keeps a texture unflipped.
TEST(MaterialTextures, FlipHRequested) {
  // The default is to flip: a missing parameter, an empty value, another parameter's "false" and
  // an upper-case "FALSE" all leave it on. The last row shows that the parameter need not come
  // first.
  const struct {
    const wchar_t* uri;
    bool flip;
  } cases[] = {
      {L"file:/tex/a.png", true},
      {L"file:/tex/a.png?flipH=true", true},
      {L"file:/tex/a.png?flipH=FALSE", true},
      {L"file:/tex/a.png?flipH=", true},
      {L"file:/tex/a.png?other=false", true},
      {L"file:/tex/a.png?flipH=false", false},
      {L"file:/tex/a.png?x=1&flipH=false", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.flip, common::isFlipHRequested(vrdx::URI::create(c.uri))) << c.uri;
}

} // namespace
