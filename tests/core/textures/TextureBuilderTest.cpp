//===- tests/core/textures/TextureBuilderTest.cpp - vrdx::TextureBuilder --===//
#include "core/textures/TextureTestSupport.h"
#include "support/PythonOracle.h"

#include "core/textures/CachedTexture.h"
#include "vrd/CacheObject.h"
#include "vrd/Status.h"
#include "vrdx/StatusException.h"
#include "vrdx/TextureBuilder.h"
#include "vrdx/URI.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>

namespace {

using util::TextureInfoHeader;
using vrdtest::headerOf;
using vrdtest::makeTexture;
using vrdx::Texture;

// Returns header bytes from up to but not including to. The cast to char comes before the
// addition, so both offsets count bytes, and the length argument keeps embedded zeros in the
// string.
std::string headerBytes(const Texture& texture, size_t from, size_t to) {
  return std::string(reinterpret_cast<const char*>(headerOf(texture)) + from, to - from);
}

// Test the stored header byte for byte with Python's struct module: the type-0 blob that the default cache holds
// for a texture made without metadata.
TEST(TextureBuilder, StoredHeaderLayout) {
  VRD_REQUIRE_PYTHON();
  vrdx::TextureBuilder builder;
  // 5 by 3 pixels at 4 bytes each make 60 bytes. Width, height and bytes per pixel all differ, so
  // swapped fields in the header would show.
  const std::string pixels = vrdtest::rampBytes(5 * 3 * 4);
  const auto texture = makeTexture(builder, 5, 3, Texture::RGBA8, pixels, L"layout");
  std::unique_ptr<vrd::CacheObject> cache(vrd::CacheObject::create(vrd::CacheObject::CACHE_TYPE_DEFAULT));
  const std::wstring key = texture->getURI()->wstring();
  vrdtest::insertTextureBlobs(*cache, key, dynamic_cast<const vrdx::TextureImpl&>(*texture));
  size_t size = 0;
  const void* blob = cache->getPersistentBlob(vrd::Cache::PERSISTENT_BLOB_TEXTURE_INFO, key.c_str(), &size);
  ASSERT_EQ(1208u, size);
  // The blob is copied into a string here, while it is still pinned, and the pixels follow from
  // byte 1208, where the script splits its input.
  const std::string input = std::string(static_cast<const char*>(blob), size) + pixels;
  // The release pairs with the getPersistentBlob call above. The two unlocks give back the holds
  // left by inserting the header and pixel blobs.
  cache->releasePersistentBlob(vrd::Cache::PERSISTENT_BLOB_TEXTURE_INFO, key.c_str());
  cache->unlockPersistentBlob(vrd::Cache::PERSISTENT_BLOB_TEXTURE_INFO, key.c_str());
  cache->unlockPersistentBlob(vrd::Cache::PERSISTENT_BLOB_TEXTURE_DATA, key.c_str());

  // The leading '<' means little-endian without padding, so the offsets are plain sums: 4 + 16 + 3
  // * 4 = 32 bytes, then nine doubles up to 104, the 32-byte unit up to 136, six doubles up to 184
  // and 1024 bytes of text up to 1208. The strings are compared only up to their first NUL.
  const std::string verdict =
      vrdtest::runPython("import sys, struct, hashlib\n"
                         "data = sys.stdin.buffer.read()\n"
                         "blob, pixels = data[:1208], data[1208:]\n"
                         "f = struct.unpack('<I16sIIi3d3d3d32s6d1024s', blob)\n"
                         "assert struct.calcsize('<I16sIIi3d3d3d32s6d1024s') == 1208\n"
                         "checks = [f[0] == 3, f[1] == hashlib.md5(pixels).digest(), f[2:5] == (5, 3, 4),\n"
                         "          f[5:8] == (0.0, 0.0, 0.0), f[8:11] == (1.0, 1.0, 1.0),\n"
                         "          f[11:14] == (1.7976931348623157e308,) * 3, f[14].split(b'\\0')[0] == b'',\n"
                         "          f[15:21] == (0.0, 1.0, 0.0, 0.0, 0.0, 1.0), f[21].split(b'\\0')[0] == b'']\n"
                         "print(''.join('1' if c else '0' for c in checks), end='')\n",
                         input);
  // One digit per check in header order, so the position of a 0 names the wrong field: a 0 in
  // third place means width, height or format.
  EXPECT_EQ("111111111", verdict);
}

// Test setString: the unit keeps 31 bytes and the projection reference 1023, with zeros after the NUL; UTF-8
// storage; a character cut at the field's end is dropped on reading; unpaired surrogates are skipped.
TEST(TextureBuilder, SetStringStoresCutUTF8) {
  vrdx::TextureBuilder builder;
  builder.setString(L"unit", std::wstring(40, L'u'));
  builder.setString(L"projectionRef", std::wstring(2000, L'p'));
  auto t = makeTexture(builder, 1, 1, Texture::GREY8, "x");
  EXPECT_EQ(std::wstring(31, L'u'), t->getString(L"unit"));
  EXPECT_EQ(std::wstring(1023, L'p'), t->getString(L"projectionRef"));
  // Byte 135, the last of the 32-byte field, must be zero although 40 characters were given.
  EXPECT_EQ(std::string(31, 'u') + '\0', headerBytes(*t, 104, 136));
  EXPECT_EQ(std::string(1023, 'p') + '\0', headerBytes(*t, 184, 1208));

  builder.setString(L"unit", L"\u00b5m");
  t = makeTexture(builder, 1, 1, Texture::GREY8, "x");
  // The micro sign takes two bytes in UTF-8, so the text fills 3 bytes and 29 zeros remain. The
  // builder held 31 letters here before, so this also shows that a shorter string clears the old
  // tail.
  EXPECT_EQ(std::string("\xC2\xB5m") + std::string(29, '\0'), headerBytes(*t, 104, 136));
  EXPECT_EQ(L"\u00b5m", t->getString(L"unit"));

  // 30 letters and a two-byte character need 32 bytes, one more than the 31 kept. Only the first
  // byte of the last character is stored, and reading must drop it.
  builder.setString(L"unit", std::wstring(30, L'a') + L"\u00e9");
  t = makeTexture(builder, 1, 1, Texture::GREY8, "x");
  EXPECT_EQ(std::wstring(30, L'a'), t->getString(L"unit"));

  builder.setString(L"unit", std::wstring(L"a") + static_cast<wchar_t>(0xD800) + L"b");
  t = makeTexture(builder, 1, 1, Texture::GREY8, "x");
  EXPECT_EQ(L"ab", t->getString(L"unit"));
}

// Test setFloatArray: leading values replaced, later ones kept; at most 3 values (6 for geoTransform) are copied,
// so 5 noDataValue values leave the unit field (bytes 104-135) untouched.
TEST(TextureBuilder, SetFloatArrayReplacesLeadingValues) {
  vrdx::TextureBuilder builder;
  builder.setFloatArray(L"scale", {2});
  // An empty array is accepted and leaves the defaults in place.
  builder.setFloatArray(L"offset", {});
  builder.setFloatArray(L"geoTransform", {10, 20, 30, 40, 50, 60, 70});
  builder.setString(L"unit", L"m");
  // Set after the unit on purpose: noDataValue occupies bytes 80-103, so copying all five doubles
  // would run to byte 119 and overwrite the "m".
  builder.setFloatArray(L"noDataValue", {-1, -2, -3, -4, -5});
  const auto t = makeTexture(builder, 1, 1, Texture::GREY8, "x");
  EXPECT_EQ((std::vector<double>{2, 1, 1}), t->getFloatArray(L"scale"));
  EXPECT_EQ((std::vector<double>{0, 0, 0}), t->getFloatArray(L"offset"));
  EXPECT_EQ((std::vector<double>{-1, -2, -3}), t->getFloatArray(L"noDataValue"));
  EXPECT_EQ((std::vector<double>{10, 20, 30, 40, 50, 60}), t->getFloatArray(L"geoTransform"));
  EXPECT_EQ(std::string("m") + std::string(31, '\0'), headerBytes(*t, 104, 136));
  EXPECT_EQ(L"m", t->getString(L"unit"));
}

// Test that every other setter and key throws status 25 and leaves the builder unchanged.
TEST(TextureBuilder, UnsupportedSettersThrow25) {
  vrdx::TextureBuilder builder;
  builder.setString(L"unit", L"m");
  const auto before = makeTexture(builder, 1, 1, Texture::GREY8, "x");
  // The calls mix supported keys given to a setter of the wrong type, keys that the right setter
  // does not take, and "Scale", which shows that keys are case-sensitive.
  const std::function<void()> calls[] = {
      [&] { builder.setBool(L"unit", 1); },
      [&] { builder.setInt(L"width", 3); },
      [&] { builder.setFloat(L"scale", 2); },
      [&] { builder.setString(L"width", L"3"); },
      [&] { builder.setString(L"format", L"RGB8"); },
      [&] { builder.setBoolArray(L"scale", {1}); },
      [&] { builder.setIntArray(L"offset", {1}); },
      [&] { builder.setFloatArray(L"unit", {1}); },
      [&] { builder.setFloatArray(L"Scale", {1}); },
      [&] { builder.setStringArray(L"unit", {L"m"}); },
      [&] { builder.setBlindData(L"/core/MD5Hash", nullptr); },
  };
  for (size_t i = 0; i < std::size(calls); ++i) {
    try {
      calls[i]();
      // ADD_FAILURE does not leave the loop, so the remaining calls still run and each one that
      // wrongly succeeds is reported by index.
      ADD_FAILURE() << "call " << i;
    } catch (const vrdx::StatusException& e) {
      EXPECT_EQ(vrd::STATUS_KEY_NOT_SUPPORTED, e.getStatus()) << "call " << i;
    }
  }
  const auto after = makeTexture(builder, 1, 1, Texture::GREY8, "x");
  // The comparison starts at the width, after the leading integer and the 16-byte digest, and
  // covers every metadata field up to the end of the header.
  EXPECT_EQ(headerBytes(*before, 20, 1208), headerBytes(*after, 20, 1208));
}

// Test that metadata persists across createTexture and one createTextureAndReset, then is gone.
TEST(TextureBuilder, MetadataPersistsUntilReset) {
  vrdx::TextureBuilder builder;
  builder.setString(L"unit", L"ft");
  EXPECT_EQ(L"ft", makeTexture(builder, 1, 1, Texture::GREY8, "x")->getString(L"unit"));
  EXPECT_EQ(L"ft", makeTexture(builder, 1, 1, Texture::GREY8, "x")->getString(L"unit"));
  const auto reset = builder.createTextureAndReset(vrdx::URI::create(L"memory://r.raw"), 1, 1, Texture::GREY8,
                                                   vrdtest::newPixels("x"));
  // The texture made by the resetting call still carries the unit: the metadata is cleared only
  // after it has gone into that header.
  EXPECT_EQ(L"ft", reset->getString(L"unit"));
  EXPECT_EQ(L"", makeTexture(builder, 1, 1, Texture::GREY8, "x")->getString(L"unit"));
}

// Test the refusals of createTexture, each before any digest and with the buffer freed (ASan): no URI, a byte
// count above 0xFFFFFFFF, a null buffer with a non-zero count, an unknown format. The builder is unchanged.
TEST(TextureBuilder, CreateRefusesBadArguments) {
  vrdx::TextureBuilder builder;
  builder.setString(L"unit", L"m");
  const auto uri = vrdx::URI::create(L"memory://bad.raw");
  // 65536 * 65536 is 4294967296, one above the limit, and would wrap to 0 in 32 bits; 65537 *
  // 65536 would wrap to 65536, a plausible size. Together they require a wider product. The 2 by 2
  // RGB8 case needs 12 bytes but passes no buffer.
  const struct {
    std::shared_ptr<vrdx::URI> uri;
    uint32_t width, height;
    Texture::PixelFormat format;
    bool withPixels;
    const char* what;
  } cases[] = {
      {nullptr, 1, 1, Texture::GREY8, true, "texture URI must be given"},
      {uri, 65536, 65536, Texture::GREY8, true, "invalid texture size"},
      {uri, 65537, 65536, Texture::GREY8, true, "invalid texture size"},
      {uri, 2, 2, Texture::RGB8, false, "invalid texture size"},
      {uri, 1, 1, static_cast<Texture::PixelFormat>(0), true, "invalid pixel format"},
  };
  for (const auto& c : cases) {
    for (bool reset : {false, true}) {
      try {
        // Each call needs its own buffer, because the builder takes ownership and frees it even
        // when it throws. Four bytes are enough for the huge sizes, since the refusal comes before
        // the pixels are read.
        uint8_t* pixels = c.withPixels ? vrdtest::newPixels("abcd") : nullptr;
        if (reset)
          builder.createTextureAndReset(c.uri, c.width, c.height, c.format, pixels);
        else
          builder.createTexture(c.uri, c.width, c.height, c.format, pixels);
        ADD_FAILURE() << c.what;
      } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(c.what, e.what());
      }
    }
  }
  // Half of the refused calls were createTextureAndReset, so the surviving unit shows that a
  // failed call does not reset the metadata.
  EXPECT_EQ(L"m", makeTexture(builder, 1, 1, Texture::GREY8, "x")->getString(L"unit"));
}

} // namespace
