//===- tests/core/assets/BuiltinTexturesTest.cpp - The built-in textures --===//
#include "support/Thrown.h"

#include "core/assets/BuiltinAssets.h"
#include "core/assets/BuiltinImages.h"
#include "core/textures/TextureImpl.h"
#include "vrdx/Texture.h"
#include "vrdx/URI.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <stdexcept>
#include <string>

namespace {

using vrdx::BuiltinAssets;
using vrdx::URI;
using RGB = std::array<uint8_t, 3>;

std::shared_ptr<vrdx::Texture> texture(const std::wstring& text) {
  return BuiltinAssets::getBuiltinTexture(URI::create(text));
}

const std::wstring& storageName(const vrdx::Texture& t) {
  return dynamic_cast<const vrdx::TextureImpl&>(t).getStorage()->getName();
}

RGB pixelAt(const vrdx::Texture& t, uint32_t u, uint32_t row) {
  const uint8_t* p = t.getBuffer() + (size_t(row) * t.getWidth() + u) * 3;
  return {p[0], p[1], p[2]};
}

// Test the row look-up: the whole path, case-sensitive, scheme "builtin"
// only.
TEST(BuiltinTextures, FindsRowsByExactPath) {
  const struct {
    const wchar_t* uri;
    const wchar_t* row; // null: no row
  } cases[] = {
      {L"builtin:default", L"default"},
      {L"builtin:uvtest.png", L"uvtest.png"},
      {L"builtin:unknownasset.png", L"unknownasset.png"},
      {L"builtin:default?x=1", L"default"},
      {L"builtin:Default", nullptr},
      {L"builtin:defaults", nullptr},
      {L"builtin:unknownasset", nullptr},
      {L"file:/default", nullptr},
  };
  for (const auto& c : cases) {
    const vrdx::BuiltinTextureInfo* row = BuiltinAssets::findBuiltinTexture(URI::create(c.uri));
    if (c.row == nullptr) {
      EXPECT_EQ(row, nullptr) << c.uri;
      continue;
    }
    ASSERT_NE(row, nullptr) << c.uri;
    EXPECT_EQ(std::wstring(row->name), c.row);
  }
}

// Test the generated checkerboard: squares of 8 pixels, black first, only
// the bytes 0 and 255.
TEST(BuiltinTextures, DefaultIsCheckerboard) {
  const auto t = texture(L"builtin:default");
  ASSERT_EQ(t->getWidth(), 128u);
  ASSERT_EQ(t->getHeight(), 128u);
  EXPECT_EQ(t->getFormat(), vrdx::Texture::RGB8);
  ASSERT_EQ(t->getBufferSize(), 128u * 128u * 3u);
  const struct {
    uint32_t u, row;
    uint8_t value;
  } probes[] = {{0, 0, 0}, {7, 7, 0}, {8, 0, 255}, {0, 8, 255}, {0, 16, 0}, {8, 8, 0}, {127, 127, 0}, {120, 0, 255}};
  for (const auto& p : probes)
    EXPECT_EQ(pixelAt(*t, p.u, p.row), (RGB{p.value, p.value, p.value})) << p.u << "," << p.row;
  const uint8_t* bytes = t->getBuffer();
  EXPECT_TRUE(std::all_of(bytes, bytes + t->getBufferSize(), [](uint8_t b) { return b == 0 || b == 255; }));
}

// Test the memo: one object per URI text; a query makes another object
// named by its text; a URI without a row throws the truncated text.
TEST(BuiltinTextures, OneObjectPerURIText) {
  const auto a = texture(L"builtin:default");
  EXPECT_EQ(texture(L"builtin:default"), a);
  const auto b = texture(L"builtin:default?x=1");
  EXPECT_NE(b, a);
  EXPECT_EQ(storageName(*b), L"builtin:default?x=1");
  EXPECT_EQ(storageName(*a), L"builtin:default");
  EXPECT_EQ(vrdtest::thrownText<std::runtime_error>([] { texture(L"builtin:nope.png"); }),
            "BuiltinAssets::getBuiltinTexture: illegal URI 'builtin:nope.png'.");
  // Each wide character keeps its low 8 bits (U+0161 becomes 'a').
  EXPECT_EQ(vrdtest::thrownText<std::runtime_error>([] { texture(L"builtin:\u0161"); }),
            "BuiltinAssets::getBuiltinTexture: illegal URI 'builtin:a'.");
}

// Test the stored images: size, the frame colours by quarter (row 0 is the
// bottom of the picture), and only black and white inside the frame of the
// two placeholders.
TEST(BuiltinTextures, StoredImagesFramesAndColours) {
  const RGB lowerLeft{128, 255, 0}, lowerRight{0, 255, 255}, upperLeft{128, 0, 255}, upperRight{255, 0, 0};
  const RGB black{0, 0, 0}, white{255, 255, 255};
  const struct {
    const wchar_t* uri;
    bool colouredFrame;
  } images[] = {
      {L"builtin:unknowntexture.png", true}, {L"builtin:uvtest.png", true}, {L"builtin:unknownasset.png", false}};
  for (const auto& image : images) {
    const auto t = texture(image.uri);
    ASSERT_EQ(t->getWidth(), 256u) << image.uri;
    ASSERT_EQ(t->getHeight(), 256u) << image.uri;
    EXPECT_EQ(t->getFormat(), vrdx::Texture::RGB8);
    ASSERT_EQ(t->getBufferSize(), 196608u);
    EXPECT_EQ(pixelAt(*t, 4, 4), image.colouredFrame ? lowerLeft : black) << image.uri;
    EXPECT_EQ(pixelAt(*t, 251, 4), image.colouredFrame ? lowerRight : black) << image.uri;
    EXPECT_EQ(pixelAt(*t, 4, 251), image.colouredFrame ? upperLeft : black) << image.uri;
    EXPECT_EQ(pixelAt(*t, 251, 251), image.colouredFrame ? upperRight : black) << image.uri;
  }
  for (const wchar_t* uri : {L"builtin:unknowntexture.png", L"builtin:unknownasset.png"}) {
    const auto t = texture(uri);
    std::set<RGB> inside;
    for (uint32_t row = 16; row < 240; ++row)
      for (uint32_t u = 16; u < 240; ++u)
        inside.insert(pixelAt(*t, u, row));
    EXPECT_EQ(inside, (std::set<RGB>{black, white})) << uri;
  }
}

// Test the orientation of the stored rows: in "unknownasset.png" the lower
// word (Asset, five letters) lies in the memory rows below 128 and spans
// fewer columns than the upper word (Unknown, seven letters) above 128.
TEST(BuiltinTextures, StoredRowsRunBottomUp) {
  const auto t = texture(L"builtin:unknownasset.png");
  auto letterColumns = [&](uint32_t firstRow, uint32_t endRow) {
    std::set<uint32_t> columns;
    for (uint32_t row = firstRow; row < endRow; ++row)
      for (uint32_t u = 16; u < 240; ++u)
        if (pixelAt(*t, u, row) == RGB{0, 0, 0})
          columns.insert(u);
    return columns;
  };
  const std::set<uint32_t> below = letterColumns(16, 128);
  const std::set<uint32_t> above = letterColumns(128, 240);
  ASSERT_FALSE(below.empty());
  ASSERT_FALSE(above.empty());
  EXPECT_LT(*below.rbegin() - *below.begin(), *above.rbegin() - *above.begin());
}

// Test the unpacking of the run format, and that broken data is refused
// instead of writing past the buffer.
TEST(BuiltinTextures, CompactImageRuns) {
  using vrdx::detail::CompactImage;
  using vrdx::detail::PaletteColor;
  const PaletteColor palette[] = {{'k', 0, 0, 0}, {'r', 255, 0, 0}};
  uint8_t pixels[4 * 3] = {};
  vrdx::detail::unpackCompactImage(CompactImage{2, 2, palette, 2, "k2rk"}, pixels);
  const uint8_t expected[] = {0, 0, 0, 0, 0, 0, 255, 0, 0, 0, 0, 0};
  EXPECT_TRUE(std::equal(pixels, pixels + 12, expected));
  const struct {
    const char* runs;
    const char* error;
  } broken[] = {
      {"k5", "stored image: runs exceed the image"},
      {"k3", "stored image: runs end before the image"},
      {"k2x2", "stored image: unknown symbol 'x'"},
      {"k99999999999999999999999", "stored image: runs exceed the image"},
  };
  for (const auto& b : broken)
    EXPECT_EQ(vrdtest::thrownText<std::logic_error>([&] {
                vrdx::detail::unpackCompactImage(CompactImage{2, 2, palette, 2, b.runs}, pixels);
              }),
              b.error)
        << b.runs;
}

// Test the placeholder URIs: fixed texts, the same object on every call.
TEST(BuiltinTextures, PlaceholderURIs) {
  EXPECT_EQ(BuiltinAssets::getUnknownTextureURI()->wstring(), L"builtin:unknowntexture.png");
  EXPECT_EQ(BuiltinAssets::getUnknownAssetURI()->wstring(), L"builtin:unknownasset");
  EXPECT_EQ(BuiltinAssets::getUnknownTextureURI(), BuiltinAssets::getUnknownTextureURI());
  EXPECT_EQ(BuiltinAssets::getUnknownAssetURI(), BuiltinAssets::getUnknownAssetURI());
}

} // namespace
